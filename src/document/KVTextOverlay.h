#pragma once
// What the program paints over a laid-out text because Qt's layout does not:
// the list markers it leaves out and the fill characters of tab stops. The
// editor and the pages (preview, printer, PDF) paint them through this call.

class QPainter;
class QRectF;
class QTextDocument;

namespace KVTextOverlay {

// In the text's layout units from its top-left corner; only what reaches into clip.
void paint(QPainter &painter, const QTextDocument &text, const QRectF &clip);

} // namespace KVTextOverlay
