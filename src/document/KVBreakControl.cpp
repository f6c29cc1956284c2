#include "document/KVBreakControl.h"

#include "document/KVDocument.h"
#include "document/KVTextProperty.h"

#include <QTextCursor>

KVBreakControl KVBreakControl::read(const KVDocument &document, const QTextCursor &cursor)
{
    QTextCursor at(cursor);
    at.clearSelection();
    const QTextBlockFormat format = at.blockFormat();
    return {document.widowOrphanControl(), format.boolProperty(KVTextProperty::KeepWithNext),
            format.boolProperty(KVTextProperty::KeepTogether)};
}

void KVBreakControl::apply(KVDocument &document, const QTextCursor &cursor, const KVBreakControl &control)
{
    document.setWidowOrphanControl(control.widowOrphanControl);
    QTextBlockFormat format;
    format.setProperty(KVTextProperty::KeepWithNext, control.keepWithNext);
    format.setProperty(KVTextProperty::KeepTogether, control.keepTogether);
    QTextCursor paragraphs(cursor);
    paragraphs.mergeBlockFormat(format); // every paragraph the selection touches
}

void KVBreakControl::insertPageBreak(QTextCursor &cursor)
{
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    cursor.insertBlock();
    QTextBlockFormat format;
    format.setProperty(KVTextProperty::PageBreakBefore, true);
    cursor.mergeBlockFormat(format);
    cursor.endEditBlock();
}
