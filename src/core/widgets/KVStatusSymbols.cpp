/*
 * A 40-pixel-wide strip that paints up to two symbols centred vertically: a padlock on the left
 * when read-only and a funnel further right when filtered. setSymbols repaints only when a flag
 * changes.
 */
#include "core/widgets/KVStatusSymbols.h"

#include <QPainter>
#include <QPainterPath>

TKVStatusSymbols::TKVStatusSymbols(QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(40);
}

void TKVStatusSymbols::setSymbols(bool readOnly, bool filtered)
{
    // Unchanged flags cause no repaint.
    if (readOnly == m_readOnly && filtered == m_filtered)
        return;
    m_readOnly = readOnly;
    m_filtered = filtered;
    update();
}

void TKVStatusSymbols::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The background is filled first so that a cleared symbol disappears on repaint.
    painter.fillRect(rect(), palette().window());
    painter.setRenderHint(QPainter::Antialiasing);
    const int middle = height() / 2;
    if (m_readOnly) {
        // A padlock.
        painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.5));
        // Angles are in sixteenths of a degree, so 0 to 180*16 draws the upper half-ellipse as the
        // shackle; the body drawn next covers its ends.
        painter.drawArc(QRectF(4.5, middle - 8, 8, 9), 0, 180 * 16);
        painter.fillRect(QRectF(3, middle - 3, 11, 9), QColor(0xC0, 0x90, 0x20));
    }
    if (m_filtered) {
        // A funnel, 18 pixels further right.
        QPainterPath funnel;
        // The funnel's top edge runs from x 20 to 34; it narrows to a spout between x 25 and 29.
        funnel.moveTo(20, middle - 6);
        funnel.lineTo(34, middle - 6);
        funnel.lineTo(29, middle);
        funnel.lineTo(29, middle + 6);
        funnel.lineTo(25, middle + 4);
        funnel.lineTo(25, middle);
        funnel.closeSubpath();
        painter.fillPath(funnel, QColor(0xC0, 0x00, 0x00));
    }
}
