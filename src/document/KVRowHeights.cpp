/*
 * Gives table rows their heights in a laid-out QTextDocument by adding padding to the cells. fit()
 * walks every frame, depth first. For each row it takes the largest RowHeight of the cells that
 * start in that row and span one row, and the largest natural height of those cells, meaning their
 * content plus the padding they declare. It spreads the shortfall over each cell's top and bottom
 * padding according to the cell's vertical alignment. What was added is also kept in
 * RowHeightExtraTop and RowHeightExtraBottom, so declared() can subtract it before the next
 * fitting and declaredFormat() can give the format without it.
 */
#include "document/KVRowHeights.h"

#include "document/KVTextGeometry.h"
#include "document/KVTextProperty.h"
#include "document/KVTwips.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

// Pairs Qt's padding property for one side with the property that records how much of that padding
// fit() added.
struct Padding
{
    int padding;
    int extra;
};

const Padding kTop{QTextFormat::TableCellTopPadding, KVTextProperty::RowHeightExtraTop};
const Padding kBottom{QTextFormat::TableCellBottomPadding, KVTextProperty::RowHeightExtraBottom};

// The padding the cell was given, without what an earlier fitting added.
qreal declared(const QTextCharFormat &format, const Padding &side, qreal tablePadding)
{
    // A cell without its own padding has the table's. With a table padding of 2, a cell padding of
    // 5 and a recorded extra of 3, the declared padding is 2.
    const qreal padding = format.hasProperty(side.padding) ? format.doubleProperty(side.padding) : tablePadding;
    return padding - format.doubleProperty(side.extra);
}

bool setExtra(QTextCharFormat &format, const Padding &side, qreal tablePadding, qreal extra)
{
    // The +1 keeps qFuzzyCompare usable near zero. An unchanged extra returns false, so the cell
    // is not rewritten and fit() can report that nothing changed.
    if (qFuzzyCompare(format.doubleProperty(side.extra) + 1, extra + 1))
        return false;
    const qreal base = declared(format, side, tablePadding);
    format.setProperty(side.padding, base + extra);
    // An extra of zero removes the record, so a cell that needs no fitting carries no trace of it.
    if (extra > 0)
        format.setProperty(side.extra, extra);
    else
        format.clearProperty(side.extra);
    return true;
}

// The height RowHeight asks for and contentHeight are in twips. Paddings are in Qt's pixels.
bool fitTable(QTextTable *table)
{
    const qreal tablePadding = table->format().cellPadding();
    bool changed = false;
    for (int row = 0; row < table->rows(); ++row) {
        qreal height = 0;
        qreal natural = 0;
        QList<QTextTableCell> cells;
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            // cellAt gives the spanning cell for positions that a span covers. Those positions,
            // and cells that span several rows, are skipped, because their height is not this
            // row's alone.
            if (cell.row() != row || cell.column() != column || cell.rowSpan() != 1)
                continue;
            const QTextCharFormat format = cell.format();
            // A row where no cell has a RowHeight keeps a height of 0. Then nothing is missing,
            // and any extras from an earlier fitting are taken back off.
            height = qMax(height, format.doubleProperty(KVTextProperty::RowHeight));
            natural = qMax(natural, KVTextGeometry::contentHeight(cell, table)
                                        + KVTwips::fromQtPixels(declared(format, kTop, tablePadding)
                                                                + declared(format, kBottom, tablePadding)));
            cells.append(cell);
        }
        // Paddings are in Qt's pixels, row heights and the layout in twips.
        const qreal missing = KVTwips::toQtPixels(qMax<qreal>(0, height - natural));
        // Example: a row height of 600 twips and contents of 450 give 150 twips, converted to
        // pixels. With middle alignment half of it goes above the text and half below.
        for (QTextTableCell cell : cells) {
            QTextCharFormat format = cell.format();
            qreal above = 0;
            // Top alignment, and any other value, puts all of the missing height below the text.
            if (format.verticalAlignment() == QTextCharFormat::AlignBottom)
                above = missing;
            else if (format.verticalAlignment() == QTextCharFormat::AlignMiddle)
                above = missing / 2;
            // Both sides are set before they are tested, so the bottom is updated even when the
            // top changed.
            const bool top = setExtra(format, kTop, tablePadding, above);
            const bool bottom = setExtra(format, kBottom, tablePadding, missing - above);
            if (top || bottom) {
                cell.setFormat(format);
                changed = true;
            }
        }
    }
    return changed;
}

bool fitFrame(QTextFrame *frame)
{
    bool changed = false;
    for (QTextFrame *child : frame->childFrames()) {
        // The call comes first in each ||, so every child is fitted even after something has
        // changed. Nested tables are fitted before the table that holds them.
        changed = fitFrame(child) || changed;
        if (auto *table = qobject_cast<QTextTable *>(child))
            changed = fitTable(table) || changed;
    }
    return changed;
}

} // namespace

namespace KVRowHeights {

bool fit(QTextDocument &text)
{
    return fitFrame(text.rootFrame());
}

// Works on a copy of the format and returns it. Sides with no recorded extra are left as they are.
QTextTableCellFormat declaredFormat(QTextTableCellFormat format, qreal tablePadding)
{
    for (const Padding &side : {kTop, kBottom}) {
        if (!format.hasProperty(side.extra))
            continue;
        const qreal own = declared(format, side, tablePadding);
        // When the cell's own padding equals the table's, the property is dropped so the cell
        // follows the table's padding again.
        if (qFuzzyCompare(own + 1, tablePadding + 1))
            format.clearProperty(side.padding);
        else
            format.setProperty(side.padding, own);
        format.clearProperty(side.extra);
    }
    return format;
}

} // namespace KVRowHeights
