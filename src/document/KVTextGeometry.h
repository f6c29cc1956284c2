#pragma once
// Positions in a laid-out text, in the text's coordinates (twips): the atoms
// the pagination works on, the rows of tables, and the contents of cells.

#include "document/KVPagination.h"

#include <QList>
#include <QRectF>

class QTextDocument;
class QTextTable;
class QTextTableCell;

namespace KVTextGeometry {

// The lines of the top-level paragraphs and the rows of the top-level tables.
QList<KVPageAtom> pageAtoms(QTextDocument &text);
// Where each row of a table starts, the first at top; one more entry for the table's end.
QList<qreal> rowEdges(QTextTable *table, qreal top);
// The height the contents of a cell take, paddings not included.
qreal contentHeight(const QTextTableCell &cell, QTextTable *table);

} // namespace KVTextGeometry
