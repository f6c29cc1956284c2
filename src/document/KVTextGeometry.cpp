/*
 * Turns a laid-out document into the vertical slices (KVPageAtom) that pagination splits into
 * pages. Each line of a top-level paragraph is one slice, each top-level frame that is not a table
 * is one slice, and each table row is one slice. Rows tied together by a cell spanning them form a
 * group, kept together like the lines of one paragraph. Positions come from the document layout in
 * twips, while table paddings, spacing and borders are Qt pixels converted through
 * KVTwips::fromQtPixels. pageAtoms walks the root frame in order and passes the bottom of the last
 * slice on, so a table never starts above what comes before it.
 */
#include "document/KVTextGeometry.h"

#include "document/KVTextProperty.h"
#include "document/KVTwips.h"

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

// In twips, as the layout measures.
qreal cellPadding(const QTextTableCell &cell, QTextTable *table, int property)
{
    // A padding set on the cell wins over the table-wide padding; either is in Qt pixels and is
    // converted to twips.
    const QTextCharFormat format = cell.format();
    return KVTwips::fromQtPixels(format.hasProperty(property) ? format.doubleProperty(property) : table->format().cellPadding());
}

// The top edge of a cell, from its first line back over margin, padding and border.
qreal cellTop(const QTextTableCell &cell, QTextTable *table)
{
    // The first line of the cell sits below the block's top margin, the top padding and the top
    // border, so each is subtracted. For example, at 15 twips per Qt pixel (96 dpi), a block top
    // of 1000, no margin, 4 px padding and a 1 px border give 1000 - 60 - 15 = 925.
    const QTextBlock first = cell.firstCursorPosition().block();
    return layoutOf(table)->blockBoundingRect(first).top() - KVTwips::fromQtPixels(first.blockFormat().topMargin())
           - cellPadding(cell, table, QTextFormat::TableCellTopPadding)
           - KVTwips::fromQtPixels(cell.format().doubleProperty(QTextFormat::TableCellTopBorder));
}

bool isTopAligned(const QTextTableCell &cell)
{
    // Any alignment other than middle or bottom counts as top, including an unset one. Only such a
    // cell's text starts at its row's top, so only such cells can mark where a row starts.
    const auto alignment = cell.format().verticalAlignment();
    return alignment != QTextCharFormat::AlignMiddle && alignment != QTextCharFormat::AlignBottom;
}


// Qt hides an empty paragraph right before or right after a table: it takes no room.
bool isHiddenBesideTable(QTextFrame::iterator it, QTextFrame *previous)
{
    const QTextBlock block = it.currentBlock();
    // A block of length 1 holds nothing but its paragraph separator, so only an empty paragraph
    // can be hidden.
    if (block.length() != 1)
        return false;
    // previous is set only when the element directly before this block is a frame, so this is the
    // case right after a table.
    if (qobject_cast<QTextTable *>(previous))
        return true;
    // The iterator is a copy, so stepping it ahead to look at the next element leaves the caller's
    // loop untouched. Before a table, a paragraph with a horizontal rule or a background still
    // shows.
    ++it;
    const QTextBlockFormat format = block.blockFormat();
    return !it.atEnd() && qobject_cast<QTextTable *>(it.currentFrame())
           && !format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)
           && !format.hasProperty(QTextFormat::BackgroundBrush);
}

// Where the table's first row starts: above its top-aligned cells by the
// cell spacing and border; never above what precedes the table.
qreal tableTop(QTextTable *table, qreal previousBottom)
{
    // -1 means that no top-aligned cell has been seen yet.
    qreal top = -1;
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(0, column);
        // The check on column skips positions covered by a cell spanning from a column further
        // left, so each cell is measured once.
        if (cell.column() == column && isTopAligned(cell))
            top = top < 0 ? cellTop(cell, table) : qMin(top, cellTop(cell, table));
    }
    const QTextTableFormat format = table->format();
    // Spacing and border are Qt pixels. For example, 2 + 1 px is 45 twips at 96 dpi. When row 0
    // has no top-aligned cell, top is negative here and previousBottom decides.
    top -= KVTwips::fromQtPixels(format.cellSpacing() + format.border());
    return qMax(top, previousBottom);
}

// The rows from `row` on that cells spanning rows tie together.
int joinedRows(QTextTable *table, int row)
{
    // last grows while the scan runs, so rows that a span pulls in are scanned too. For example,
    // from row 2, a cell spanning rows 2 to 4 sets last to 4, and a cell in row 4 spanning to row
    // 5 then sets it to 5.
    int last = row;
    for (int r = row; r <= last; ++r) {
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(r, column);
            // cellAt on a covered position returns the spanning cell, so its span is counted from
            // every row it covers.
            last = qMax(last, cell.row() + cell.rowSpan() - 1);
        }
    }
    // The count is clamped to the table's last row. For example, row 2 with last 4 gives 3 rows.
    return qMin(last, table->rows() - 1) - row + 1;
}

} // namespace

namespace KVTextGeometry {

QList<KVPageAtom> pageAtoms(QTextDocument &text)
{
    QAbstractTextDocumentLayout *layout = text.documentLayout();
    QList<KVPageAtom> atoms;
    // Every element of the root frame, and every row group of a table, takes its own number.
    // Hidden paragraphs and tables leave gaps, so numbers differ between paragraphs but do not run
    // on without gaps.
    int paragraph = 0;
    QTextFrame *previous = nullptr;
    for (auto it = text.rootFrame()->begin(); !it.atEnd(); ++it, ++paragraph) {
        // The first slice may start at 0, and a table is never placed above the slice before it.
        const qreal previousBottom = atoms.isEmpty() ? 0 : atoms.last().bottom;
        if (QTextFrame *frame = it.currentFrame()) {
            previous = frame;
            const QRectF rect = layout->frameBoundingRect(frame);
            auto *table = qobject_cast<QTextTable *>(frame);
            if (!table) {
                // A frame that is not a table is one line of one, never split.
                atoms.append({rect.top(), rect.bottom(), paragraph, 0, 1});
                continue;
            }
            const QList<qreal> edges = rowEdges(table, tableTop(table, previousBottom));
            // Rows joined by a cell spanning them stay on one page, as the lines of a paragraph kept together.
            for (int row = 0; row + 1 < edges.size(); ++paragraph) {
                const int rows = joinedRows(table, row);
                for (int line = 0; line < rows; ++line)
                    atoms.append({edges[row + line], edges[row + line + 1], paragraph, line, rows, rows > 1});
                row += rows;
            }
            continue;
        }
        // This must run before previous is reset, since it needs the frame just before this block.
        const bool hidden = isHiddenBesideTable(it, previous);
        previous = nullptr;
        if (hidden)
            continue;
        const QTextBlock block = it.currentBlock();
        const QTextLayout *lines = block.layout();
        const QTextBlockFormat format = block.blockFormat();
        const bool keepTogether = format.boolProperty(KVTextProperty::KeepTogether);
        const bool keepWithNext = format.boolProperty(KVTextProperty::KeepWithNext);
        const bool breakBefore = format.boolProperty(KVTextProperty::PageBreakBefore);
        const QRectF rect = layout->blockBoundingRect(block);
        const int count = lines->lineCount();
        // A block without lines becomes a single slice covering its whole rectangle.
        if (count == 0) {
            atoms.append({rect.top(), rect.bottom(), paragraph, 0, 1, keepTogether, keepWithNext, breakBefore});
            continue;
        }
        // Line positions are relative to the block's own layout. origin moves them into document
        // coordinates: for a block top of 5000, a layout top of 100 and a line y of 340, the slice
        // starts at 5240.
        const qreal origin = rect.top() - lines->boundingRect().top();
        for (int i = 0; i < count; ++i) {
            const QTextLine line = lines->lineAt(i);
            // A page break before the paragraph applies only to its first line.
            atoms.append({origin + line.y(), origin + line.y() + line.height(), paragraph, i, count, keepTogether,
                          keepWithNext, breakBefore && i == 0});
        }
    }
    return atoms;
}

QList<qreal> rowEdges(QTextTable *table, qreal top)
{
    // The first edge is the given top, each later row adds one edge, and the table's end adds the
    // last.
    QList<qreal> edges{top};
    for (int row = 1; row < table->rows(); ++row) {
        // Where a top-aligned cell starts, the row starts; otherwise the row
        // above ends where its lowest contents end.
        qreal rowTop = -1;
        // Starting from the previous edge keeps the bottom of the row above from falling above
        // that row's own start.
        qreal bottomAbove = edges.last();
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.row() == row && cell.column() == column && isTopAligned(cell))
                rowTop = rowTop < 0 ? cellTop(cell, table) : qMin(rowTop, cellTop(cell, table));
            const QTextTableCell above = table->cellAt(row - 1, column);
            // Only a cell that ends right above this row marks where the row above ends. A cell
            // spanning on into this row is skipped.
            if (above.row() + above.rowSpan() == row) {
                const QTextBlock last = above.lastCursorPosition().block();
                bottomAbove = qMax(bottomAbove, layoutOf(table)->blockBoundingRect(last).bottom()
                                                    + cellPadding(above, table, QTextFormat::TableCellBottomPadding));
            }
        }
        // A top-aligned cell's start is preferred. The qMax keeps edges from ever decreasing, even
        // where layout positions disagree.
        edges.append(qMax(rowTop >= 0 ? rowTop : bottomAbove, edges.last()));
    }
    // The table's size is right even where Qt misplaces its rectangle.
    edges.append(qMax(top + layoutOf(table)->frameBoundingRect(table).height(), edges.last()));
    return edges;
}

qreal contentHeight(const QTextTableCell &cell, QTextTable *table)
{
    // Measures from above the first block's top margin to below the last block's bottom margin.
    // Paddings are outside this range.
    QAbstractTextDocumentLayout *layout = layoutOf(table);
    const QTextBlock first = cell.firstCursorPosition().block();
    const QTextBlock last = cell.lastCursorPosition().block();
    return layout->blockBoundingRect(last).bottom() + KVTwips::fromQtPixels(last.blockFormat().bottomMargin())
           - (layout->blockBoundingRect(first).top() - KVTwips::fromQtPixels(first.blockFormat().topMargin()));
}

} // namespace KVTextGeometry
