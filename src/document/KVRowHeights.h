#pragma once
// Table rows with a height: Qt's tables have no row heights, so a row that
// its contents leave lower gets the missing height as cell padding (above,
// below or both, by the cell's vertical alignment). The padding added is
// kept beside the cell's own, so files never store it.
//
// An exact height is honoured as a minimum: contents taller than the row
// are shown, not cut off.

class QTextDocument;
class QTextTableCellFormat;

#include <QtGlobal>

namespace KVRowHeights {

// Adjusts the rows of every table of a laid-out text; true when something changed.
bool fit(QTextDocument &text);
// The cell's format as the file has it: the padding that fit() added is taken
// off again (a side left with the table's padding has none of its own).
QTextTableCellFormat declaredFormat(QTextTableCellFormat format, qreal tablePadding);

} // namespace KVRowHeights
