#pragma once
// The table operations of the editor on the table at a cursor: each is one
// undo step and does nothing (false) where there is no table or nothing to do.

#include <QList>

class QTextCursor;
class QTextTableCell;

namespace KVTableCommands {

// A table of rows × columns across the text width, thin borders.
bool insertTable(QTextCursor &cursor, int rows, int columns);
// The rows or columns the selection touches (the cursor's without one).
bool deleteRows(QTextCursor &cursor);
bool deleteColumns(QTextCursor &cursor);
// Joins the selected cells into one.
bool mergeCells(QTextCursor &cursor);
// Joins the selected cells of each column into one, from the top row of the
// selection down; cells spanning columns stay as wide as they are.
bool mergeCellsVertically(QTextCursor &cursor);
// Gives a joined cell its single cells back.
bool splitCell(QTextCursor &cursor);

// The cells the selection covers, each once, or the cursor's cell; none outside a table.
QList<QTextTableCell> selectedCells(const QTextCursor &cursor);

} // namespace KVTableCommands
