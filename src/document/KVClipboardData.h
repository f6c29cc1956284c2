#pragma once
// What the editors put on the clipboard and take from it, by copying or by
// dragging: the selection as a document of its own in the native format, so
// that fields, check boxes, pictures, tables and page breaks come back as they
// were, plus RTF and plain text for other programs. Pasting takes the native
// fragment, else RTF, else plain text in the formatting at the cursor.

#include <QString>

class QMimeData;
class QTextCursor;

namespace KVClipboardData {

// The MIME type of the native fragment.
QString nativeType();

// The selection in every form offered; the caller owns the result.
QMimeData *fromSelection(const QTextCursor &selection);

bool canInsert(const QMimeData *data);
// Replaces the cursor's selection by the data (one undo step); the cursor ends
// behind what was inserted. False when the data hold nothing insertable.
bool insert(QTextCursor &cursor, const QMimeData *data);

} // namespace KVClipboardData
