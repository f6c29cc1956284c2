/*
 * Paints the list markers of paragraphs whose list style Qt leaves undrawn. Each marker is laid
 * out as a one-line QTextLayout on the text's paint device. It is placed right-aligned one space
 * before the paragraph's first line, with the two baselines level.
 */
#include "document/KVListMarkers.h"

#include "document/KVListStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>

namespace KVListMarkers {

void paint(QPainter &painter, const QTextDocument *text, const QRectF &clip)
{
    QAbstractTextDocumentLayout *layout = text->documentLayout();
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        const QTextList *list = block.textList();
        // A paragraph that is not laid out, or has no lines, has no first line to align to and is
        // skipped.
        if (!list || KVListStyle::paintedByQt(list->format()) || !block.layout() || block.layout()->lineCount() == 0)
            continue;
        const QString marker = KVListStyle::markerText(block);
        const QTextLine first = block.layout()->lineAt(0);
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        const QRectF line = first.naturalTextRect().translated(origin);
        // The clip test comes before the marker is laid out, so markers outside the clip cost no
        // layout work.
        if (marker.isEmpty() || !line.intersects(clip))
            continue;
        // As Qt does for its own markers: the paragraph's font, a space before the
        // text. Laid out for the text's device, so that it scales with the text.
        const QFont font(block.charFormat().font(), layout->paintDevice());
        QTextLayout markerLayout(marker, font, layout->paintDevice());
        markerLayout.beginLayout();
        const QTextLine markerLine = markerLayout.createLine();
        markerLayout.endLayout();
        const qreal space = QFontMetricsF(font, layout->paintDevice()).horizontalAdvance(QLatin1Char(' '));
        // The marker's right edge sits one space left of the line. Its top is offset so that its
        // ascent meets the first line's ascent, putting both on one baseline.
        const QPointF position(line.left() - space - markerLine.naturalTextWidth(),
                               origin.y() + first.y() + first.ascent() - markerLine.ascent());
        painter.save();
        // Without an explicit foreground, the marker is black.
        painter.setPen(block.charFormat().hasProperty(QTextFormat::ForegroundBrush) ? block.charFormat().foreground().color()
                                                                                  : QColor(Qt::black));
        markerLayout.draw(&painter, position);
        painter.restore();
    }
}

} // namespace KVListMarkers
