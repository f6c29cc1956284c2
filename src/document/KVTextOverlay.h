#pragma once
// What the program paints over a laid-out text because Qt's layout does not:
// the list markers it leaves out, the fill characters of tab stops and the
// rules under paragraphs. The editor and the pages (preview, printer, PDF)
// paint them through these calls.

class QPainter;
class QRectF;
class QTextDocument;

namespace KVTextOverlay {

// In the text's layout units from its top-left corner; only what reaches into clip.
void paint(QPainter &painter, const QTextDocument &text, const QRectF &clip);
// The rule under each paragraph that has one and ends inside clip; a rule
// reaches below its paragraph, so the painter should not cut at clip.
void paintParagraphRules(QPainter &painter, const QTextDocument &text, const QRectF &clip);

} // namespace KVTextOverlay
