#pragma once
// Qt lays out tab stops but paints nothing in the room a tab leaves. This
// fills that room with the stop's fill character (KVTabStop::leader), from
// the text before the tab to the text after it: forms use dotted lines for
// what is filled in by hand, so editor, printer and PDF paint them alike.

class QPainter;
class QRectF;
class QTextDocument;

namespace KVTabLeaders {

// Paints the fill characters of the text's tabs whose lines reach into clip;
// the painter and clip measure in the text's layout units from its top-left corner.
void paint(QPainter &painter, const QTextDocument &text, const QRectF &clip);

} // namespace KVTabLeaders
