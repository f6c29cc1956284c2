#pragma once
// Replacing the text between a field's markers. The paragraphs a new text
// creates take over the paragraph attributes of the field's paragraph; a rich
// text keeps its character formatting and its alignment.

#include "document/KVDataFieldResolver.h"

#include <memory>

class KVDocument;
class QTextCursor;
class QTextDocumentFragment;
struct KVFieldRange;

namespace KVFieldContent {

// Plain text in the formatting of the field's text.
void setPlain(const KVFieldRange &field, const QString &text);
// The body of another document, which is used up; fields inside it lose their markers.
void setRich(const KVFieldRange &field, std::unique_ptr<KVDocument> content);
// The body of another document (used up) at the cursor, taking the cursor
// paragraph's attributes and, where the text sets none, the cursor's font and
// size, as a field's content does.
void insertRich(QTextCursor &cursor, std::unique_ptr<KVDocument> content);
// A copied piece of text, exactly as it was.
void setFragment(const KVFieldRange &field, const QTextDocumentFragment &fragment);
// Plain or rich as the answer says; false for an unknown field (nothing changes).
bool setAnswer(const KVFieldRange &field, const KVFieldAnswer &answer);

} // namespace KVFieldContent
