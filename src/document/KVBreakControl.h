#pragma once
// Where pages may break: the document's widow and orphan control, and whether
// a paragraph keeps with the next one or stays in one piece.

class KVDocument;
class QTextCursor;

struct KVBreakControl
{
    bool widowOrphanControl = true;
    bool keepWithNext = false;
    bool keepTogether = false;

    // The document's switch and the paragraph at the cursor's position.
    static KVBreakControl read(const KVDocument &document, const QTextCursor &cursor);
    // The switch to the document; both paragraph options to the selected
    // paragraphs, or to the cursor's paragraph (one undo step).
    static void apply(KVDocument &document, const QTextCursor &cursor, const KVBreakControl &control);
    // A page break: what follows the cursor becomes a paragraph that starts a
    // new page (one undo step); a selection is replaced.
    static void insertPageBreak(QTextCursor &cursor);
};
