/*
 * Editor table operations on the table that holds a cursor. Span turns the cursor's cell
 * selection, or its single cell, into a rectangle of rows and columns, and the delete, vertical
 * merge and cell-listing commands work from that rectangle. Each command returns false without
 * touching the text when the cursor is outside a table or the request has nothing to act on.
 * mergeCellsVertically wraps its several merges in one edit block.
 */
#include "document/KVTableCommands.h"

#include "document/KVTwips.h"

#include <QTextCursor>
#include <QTextTable>

namespace KVTableCommands {

namespace {

// A rectangle of cells: first row and column and how many of each. The defaults describe one cell.
struct Span
{
    int firstRow = 0;
    int rows = 1;
    int firstColumn = 0;
    int columns = 1;
};

// The cells the selection covers, or the cursor's cell.
Span spanAt(const QTextCursor &cursor, QTextTable *table)
{
    Span span;
    // With a cell selection, selectedTableCells fills all four fields. Without one, the cursor's
    // cell is used with a 1×1 span, starting at its top-left position even when it is merged over
    // more.
    if (cursor.hasComplexSelection()) {
        cursor.selectedTableCells(&span.firstRow, &span.rows, &span.firstColumn, &span.columns);
        return span;
    }
    const QTextTableCell cell = table->cellAt(cursor);
    span.firstRow = cell.row();
    span.firstColumn = cell.column();
    return span;
}

} // namespace

bool insertTable(QTextCursor &cursor, int rows, int columns)
{
    if (rows < 1 || columns < 1)
        return false;
    QTextTableFormat format;
    // A width of 100 percent makes the table as wide as the text. Border (10 twips) and padding
    // (60 twips) go through Qt pixels, and collapse with zero spacing draws a single shared line
    // between cells.
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setBorder(KVTwips::toQtPixels(10));
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellPadding(KVTwips::toQtPixels(60));
    format.setCellSpacing(0);
    cursor.insertTable(rows, columns, format);
    return true;
}

bool deleteRows(QTextCursor &cursor)
{
    QTextTable *table = cursor.currentTable();
    if (!table)
        return false;
    const Span span = spanAt(cursor, table);
    table->removeRows(span.firstRow, span.rows); // all rows take the table with them
    return true;
}

bool deleteColumns(QTextCursor &cursor)
{
    QTextTable *table = cursor.currentTable();
    if (!table)
        return false;
    const Span span = spanAt(cursor, table);
    table->removeColumns(span.firstColumn, qMin(span.columns, table->columns()));
    return true;
}

bool mergeCells(QTextCursor &cursor)
{
    QTextTable *table = cursor.currentTable();
    if (!table || !cursor.hasComplexSelection())
        return false;
    table->mergeCells(cursor);
    return true;
}

bool mergeCellsVertically(QTextCursor &cursor)
{
    QTextTable *table = cursor.currentTable();
    if (!table || !cursor.hasComplexSelection())
        return false;
    const Span span = spanAt(cursor, table);
    if (span.rows < 2)
        return false;
    cursor.beginEditBlock();
    // The loop steps by the width of the top-row cell. If column 2 holds a cell covering columns
    // 2–3, one merge two columns wide is done and the next pass starts at column 4.
    for (int column = span.firstColumn; column < span.firstColumn + span.columns;) {
        const QTextTableCell top = table->cellAt(span.firstRow, column);
        // Merges span.rows rows down from the selection's top row, as wide as that top cell and
        // starting at its first column.
        table->mergeCells(span.firstRow, top.column(), span.rows, top.columnSpan());
        column = top.column() + top.columnSpan();
    }
    cursor.endEditBlock();
    return true;
}

bool splitCell(QTextCursor &cursor)
{
    QTextTable *table = cursor.currentTable();
    if (!table)
        return false;
    const QTextTableCell cell = table->cellAt(cursor);
    // A cell that covers one position has nothing to split.
    if (cell.rowSpan() == 1 && cell.columnSpan() == 1)
        return false;
    // Splitting down to 1×1 gives every covered position its own cell again.
    table->splitCell(cell.row(), cell.column(), 1, 1);
    return true;
}

QList<QTextTableCell> selectedCells(const QTextCursor &cursor)
{
    QTextTable *table = cursor.currentTable();
    if (!table)
        return {};
    const Span span = spanAt(cursor, table);
    QList<QTextTableCell> cells;
    for (int row = span.firstRow; row < span.firstRow + span.rows; ++row) {
        for (int column = span.firstColumn; column < span.firstColumn + span.columns; ++column) {
            // cellAt returns a merged cell for every position it covers; contains keeps it once,
            // in the row-major order in which its positions are first met.
            const QTextTableCell cell = table->cellAt(row, column);
            if (!cells.contains(cell))
                cells.append(cell);
        }
    }
    return cells;
}

} // namespace KVTableCommands
