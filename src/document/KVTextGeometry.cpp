#include "document/KVTextGeometry.h"

#include "document/KVTextProperty.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

namespace {

QAbstractTextDocumentLayout *layoutOf(QTextTable *table)
{
    return table->document()->documentLayout();
}

qreal cellPadding(const QTextTableCell &cell, QTextTable *table, int property)
{
    const QTextCharFormat format = cell.format();
    return format.hasProperty(property) ? format.doubleProperty(property) : table->format().cellPadding();
}

// The top edge of a cell, from its first line back over margin, padding and border.
qreal cellTop(const QTextTableCell &cell, QTextTable *table)
{
    const QTextBlock first = cell.firstCursorPosition().block();
    return layoutOf(table)->blockBoundingRect(first).top() - first.blockFormat().topMargin()
           - cellPadding(cell, table, QTextFormat::TableCellTopPadding)
           - cell.format().doubleProperty(QTextFormat::TableCellTopBorder);
}

bool isTopAligned(const QTextTableCell &cell)
{
    const auto alignment = cell.format().verticalAlignment();
    return alignment != QTextCharFormat::AlignMiddle && alignment != QTextCharFormat::AlignBottom;
}

} // namespace

namespace KVTextGeometry {

QList<KVPageAtom> pageAtoms(QTextDocument &text)
{
    QAbstractTextDocumentLayout *layout = text.documentLayout();
    QList<KVPageAtom> atoms;
    int paragraph = 0;
    for (auto it = text.rootFrame()->begin(); !it.atEnd(); ++it, ++paragraph) {
        if (QTextFrame *frame = it.currentFrame()) {
            auto *table = qobject_cast<QTextTable *>(frame);
            if (!table) {
                const QRectF rect = layout->frameBoundingRect(frame);
                atoms.append({rect.top(), rect.bottom(), paragraph, 0, 1});
                continue;
            }
            const QList<qreal> edges = rowEdges(table);
            for (int row = 0; row + 1 < edges.size(); ++row, ++paragraph)
                atoms.append({edges[row], edges[row + 1], paragraph, 0, 1});
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const QTextLayout *lines = block.layout();
        const QTextBlockFormat format = block.blockFormat();
        const bool keepTogether = format.boolProperty(KVTextProperty::KeepTogether);
        const bool keepWithNext = format.boolProperty(KVTextProperty::KeepWithNext);
        const bool breakBefore = format.boolProperty(KVTextProperty::PageBreakBefore);
        const QRectF rect = layout->blockBoundingRect(block);
        const int count = lines->lineCount();
        if (count == 0) {
            atoms.append({rect.top(), rect.bottom(), paragraph, 0, 1, keepTogether, keepWithNext, breakBefore});
            continue;
        }
        const qreal origin = rect.top() - lines->boundingRect().top();
        for (int i = 0; i < count; ++i) {
            const QTextLine line = lines->lineAt(i);
            atoms.append({origin + line.y(), origin + line.y() + line.height(), paragraph, i, count, keepTogether,
                          keepWithNext, breakBefore && i == 0});
        }
    }
    return atoms;
}

QList<qreal> rowEdges(QTextTable *table)
{
    const QRectF frame = layoutOf(table)->frameBoundingRect(table);
    QList<qreal> edges{frame.top()};
    qreal previousBottom = frame.top();
    for (int row = 1; row < table->rows(); ++row) {
        // Where a top-aligned cell starts, the row starts; otherwise the row
        // above ends where its lowest contents end.
        qreal top = -1;
        qreal bottomAbove = previousBottom;
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.row() == row && cell.column() == column && isTopAligned(cell))
                top = top < 0 ? cellTop(cell, table) : qMin(top, cellTop(cell, table));
            const QTextTableCell above = table->cellAt(row - 1, column);
            if (above.row() + above.rowSpan() == row) {
                const QTextBlock last = above.lastCursorPosition().block();
                bottomAbove = qMax(bottomAbove, layoutOf(table)->blockBoundingRect(last).bottom()
                                                    + cellPadding(above, table, QTextFormat::TableCellBottomPadding));
            }
        }
        const qreal edge = top >= 0 ? top : bottomAbove;
        edges.append(qMax(edge, edges.last()));
        previousBottom = edges.last();
    }
    edges.append(qMax(frame.bottom(), edges.last()));
    return edges;
}

qreal contentHeight(const QTextTableCell &cell, QTextTable *table)
{
    QAbstractTextDocumentLayout *layout = layoutOf(table);
    const QTextBlock first = cell.firstCursorPosition().block();
    const QTextBlock last = cell.lastCursorPosition().block();
    return layout->blockBoundingRect(last).bottom() + last.blockFormat().bottomMargin()
           - (layout->blockBoundingRect(first).top() - first.blockFormat().topMargin());
}

} // namespace KVTextGeometry
