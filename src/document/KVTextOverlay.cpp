/*
 * Paints over an already drawn text what its layout leaves out. paint hands the list markers and
 * the tab leaders to their own painters, and paintParagraphRules draws the rule below each
 * top-level paragraph that has a bottom border width.
 */
#include "document/KVTextOverlay.h"

#include "document/KVListMarkers.h"
#include "document/KVTabLeaders.h"
#include "document/KVTextProperty.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

namespace KVTextOverlay {

void paint(QPainter &painter, const QTextDocument &text, const QRectF &clip)
{
    KVListMarkers::paint(painter, &text, clip);
    KVTabLeaders::paint(painter, text, clip);
}

void paintParagraphRules(QPainter &painter, const QTextDocument &text, const QRectF &clip)
{
    for (auto it = text.rootFrame()->begin(); !it.atEnd(); ++it) {
        const QTextBlock block = it.currentBlock();
        const qreal width = block.blockFormat().doubleProperty(KVTextProperty::BorderBottom);
        // Elements of the root frame that are frames yield an invalid block and are skipped.
        if (!block.isValid() || width <= 0)
            continue;
        const qreal bottom = text.documentLayout()->blockBoundingRect(block).bottom();
        // A bottom up to half a unit past the clip still counts; any bottom lower than that is
        // left out.
        if (bottom <= clip.top() || bottom > clip.bottom() + 0.5)
            continue;
        // Moving down by half the pen width puts the whole rule below the paragraph.
        const qreal y = bottom + width / 2;
        const QTextBlockFormat format = block.blockFormat();
        painter.save();
        // Flat caps make the rule end exactly at the paragraph's margins.
        painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(format.leftMargin(), y), QPointF(text.textWidth() - format.rightMargin(), y));
        painter.restore();
    }
}

} // namespace KVTextOverlay
