/*
 * Reads the table, row and cell properties at a cursor for the properties dialog and writes back
 * only what the user changed. Table and column widths come from the table format's fixed lengths.
 * Row height and its exact flag are custom properties on the cells that start in a row, and
 * vertical alignment sits in the cell's char format. Values are converted between Qt pixels, twips
 * and centimetres rounded to two decimals. apply compares shown against wanted with the same
 * rounding, then changes the table format, the selected cells and the cursor's row inside one edit
 * block.
 */
#include "document/KVTableProperties.h"

#include "document/KVTableCommands.h"
#include "document/KVTextProperty.h"
#include "document/KVTwips.h"

#include <QTextCursor>
#include <QTextTable>

#include <cmath>

namespace {

// What a spin box with two decimals shows for a length in twips.
double shownCm(double twips)
{
    // Rounds to hundredths: 567 twips is about 1.0001 cm and shows as 1.00.
    return std::round(KVTwips::toCm(twips) * 100) / 100;
}

bool sameCm(std::optional<double> a, std::optional<double> b)
{
    // Values match when both are missing, or when both are present and equal to the hundredth;
    // 1.004 and 0.996 both round to 100 and so match.
    return a.has_value() == b.has_value() && (!a || std::lround(*a * 100) == std::lround(*b * 100));
}

double twipsFromCm(double cm)
{
    // Whole twips only, so stored lengths carry no fractions.
    return std::round(KVTwips::fromCm(cm));
}

QList<QTextLength> columnWidths(const QTextTable *table)
{
    QList<QTextLength> widths = table->format().columnWidthConstraints();
    // resize pads missing constraints with default lengths or cuts extra ones, so any column index
    // of the table is in range.
    widths.resize(table->columns());
    return widths;
}

// A cell has a width where all the columns it covers have one.
double cellWidthTwips(const QTextTableCell &cell, const QList<QTextLength> &widths)
{
    double twips = 0;
    for (int column = cell.column(); column < cell.column() + cell.columnSpan(); ++column) {
        // Any covered column without a fixed width makes the cell's width unknown, returned as 0.
        if (widths[column].type() != QTextLength::FixedLength)
            return 0;
        twips += KVTwips::fromQtPixels(widths[column].rawValue());
    }
    return twips;
}

// A cell across several columns shares its width among them as they shared it before.
void setCellWidth(const QTextTableCell &cell, double twips, QList<QTextLength> &widths)
{
    const double before = cellWidthTwips(cell, widths);
    for (int column = cell.column(); column < cell.column() + cell.columnSpan(); ++column) {
        // Zero or a negative width clears each covered column's constraint.
        if (twips <= 0) {
            widths[column] = QTextLength();
            continue;
        }
        // The new width is split in the old proportions. A cell over columns of 600 and 1800 twips
        // set to 1200 gives 300 and 900; with an unknown old width each column gets an equal part.
        const double share = before > 0 ? KVTwips::fromQtPixels(widths[column].rawValue()) / before : 1.0 / cell.columnSpan();
        widths[column] = QTextLength(QTextLength::FixedLength, KVTwips::toQtPixels(twips * share));
    }
}

int alignmentOf(const QTextTableCell &cell)
{
    // Anything other than middle or bottom, including no alignment set, reads as Top.
    switch (cell.format().verticalAlignment()) {
    case QTextCharFormat::AlignMiddle:
        return KVTableProperties::Centre;
    case QTextCharFormat::AlignBottom:
        return KVTableProperties::Bottom;
    default:
        return KVTableProperties::Top;
    }
}

void setAlignment(QTextTableCell cell, int alignment)
{
    QTextCharFormat format = cell.format();
    if (alignment == KVTableProperties::Centre)
        format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    else if (alignment == KVTableProperties::Bottom)
        format.setVerticalAlignment(QTextCharFormat::AlignBottom);
    else
        format.clearProperty(QTextFormat::TextVerticalAlignment);
    cell.setFormat(format);
}

// A row's height is kept on every cell that starts in it. Without a new
// height the stored one stays and only its kind changes.
void setRowHeight(QTextTable *table, int row, std::optional<double> newTwips, bool exact)
{
    for (int column = 0; column < table->columns(); ++column) {
        QTextTableCell cell = table->cellAt(row, column);
        // Positions covered by a cell that begins in an earlier row or column are skipped. Each
        // cell is written once, and cells reaching down from rows above are left alone.
        if (cell.row() != row || cell.column() != column)
            continue;
        QTextCharFormat format = cell.format();
        // Without a new height each cell keeps its own stored height; a missing one reads as 0.
        const double twips = newTwips.value_or(format.doubleProperty(KVTextProperty::RowHeight));
        if (twips > 0)
            format.setProperty(KVTextProperty::RowHeight, twips);
        else
            format.clearProperty(KVTextProperty::RowHeight);
        // The exact flag is kept only together with a positive height, so clearing the height
        // clears it too.
        if (twips > 0 && exact)
            format.setProperty(KVTextProperty::RowHeightExact, true);
        else
            format.clearProperty(KVTextProperty::RowHeightExact);
        cell.setFormat(format);
    }
}

QTextTableCell rowHeightCell(QTextTable *table, int row)
{
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        // The first cell whose top row is this row. An invalid cell is returned when every column
        // is covered from above.
        if (cell.row() == row)
            return cell;
    }
    return {};
}

} // namespace

KVTableProperties KVTableProperties::read(const QTextCursor &cursor)
{
    KVTableProperties properties;
    QTextTable *table = cursor.currentTable();
    if (!table)
        return properties;
    const QTextTableFormat format = table->format();
    // Only a fixed table width is shown; a percentage or unset width shows 0.
    properties.tableWidth = format.width().type() == QTextLength::FixedLength
                                ? shownCm(KVTwips::fromQtPixels(format.width().rawValue()))
                                : 0.0;
    // Without a cell at the position only the table width is filled in; the other values stay
    // missing.
    const QTextTableCell cell = table->cellAt(cursor.position());
    if (!cell.isValid())
        return properties;
    properties.cellWidth = shownCm(cellWidthTwips(cell, columnWidths(table)));
    properties.verticalAlignment = alignmentOf(cell);
    const QTextTableCell inRow = rowHeightCell(table, cell.row());
    // When no cell begins in the row, the cursor's own cell is read instead.
    const QTextCharFormat row = inRow.isValid() ? inRow.format() : cell.format();
    properties.rowHeight = shownCm(row.doubleProperty(KVTextProperty::RowHeight));
    properties.rowHeightExact = row.boolProperty(KVTextProperty::RowHeightExact);
    return properties;
}

bool KVTableProperties::apply(const QTextCursor &cursor, const KVTableProperties &shown, const KVTableProperties &wanted)
{
    QTextTable *table = cursor.currentTable();
    // A null table gives an invalid cell, so one check covers both cases.
    const QTextTableCell current = table ? table->cellAt(cursor.position()) : QTextTableCell();
    if (!current.isValid())
        return false;
    // A value counts only when wanted has it and it differs at two decimals from the shown one.
    // Wanted 2.50 against shown 2.50 leaves stored twips that are not exactly 2.5 cm untouched.
    const bool cellWidth = wanted.cellWidth && !sameCm(shown.cellWidth, wanted.cellWidth);
    const bool alignment = wanted.verticalAlignment && shown.verticalAlignment != wanted.verticalAlignment;
    // A change of the exact flag alone also counts as a row-height change.
    const bool rowHeight = wanted.rowHeight
                           && (!sameCm(shown.rowHeight, wanted.rowHeight) || shown.rowHeightExact != wanted.rowHeightExact);
    const bool tableWidth = wanted.tableWidth && !sameCm(shown.tableWidth, wanted.tableWidth);
    if (!cellWidth && !alignment && !rowHeight && !tableWidth)
        return false;

    QTextCursor edit(cursor);
    // The copy lets the edit block run without altering the caller's const cursor; everything
    // until endEditBlock is one undo step.
    edit.beginEditBlock();
    QTextTableFormat format = table->format();
    if (cellWidth) {
        QList<QTextLength> widths = columnWidths(table);
        // selectedCells lists each merged cell once, so a cell over several columns is resized
        // once and setCellWidth splits its width.
        for (const QTextTableCell &cell : KVTableCommands::selectedCells(cursor))
            setCellWidth(cell, twipsFromCm(*wanted.cellWidth), widths);
        format.setColumnWidthConstraints(widths);
    }
    if (tableWidth) {
        if (*wanted.tableWidth > 0)
            format.setWidth(QTextLength(QTextLength::FixedLength, KVTwips::toQtPixels(twipsFromCm(*wanted.tableWidth))));
        else
            format.clearProperty(QTextFormat::FrameWidth);
    }
    // The table format is written once for both width changes.
    if (cellWidth || tableWidth)
        table->setFormat(format);
    if (alignment) {
        for (const QTextTableCell &cell : KVTableCommands::selectedCells(cursor))
            setAlignment(cell, *wanted.verticalAlignment);
    }
    if (rowHeight) {
        // When only the exact flag changed, nullopt keeps each cell's stored height. A negative
        // typed height becomes 0, which clears it.
        const bool newHeight = !sameCm(shown.rowHeight, wanted.rowHeight);
        setRowHeight(table, current.row(), newHeight ? std::optional(qMax(0.0, twipsFromCm(*wanted.rowHeight))) : std::nullopt,
                     wanted.rowHeightExact);
    }
    edit.endEditBlock();
    return true;
}
