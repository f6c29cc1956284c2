#pragma once
// The list markers Qt's layout cannot paint: dashes, and numbers of lists
// that do not start at 1. Painted where Qt would put them, after the text.

#include <QRectF>

class QPainter;
class QTextDocument;

namespace KVListMarkers {

// Paints the markers of the paragraphs whose first line reaches into the
// clip, in the text's layout coordinates.
void paint(QPainter &painter, const QTextDocument *text, const QRectF &clip);

} // namespace KVListMarkers
