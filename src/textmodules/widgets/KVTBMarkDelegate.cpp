/*
 * Paints the normal cell first, then, only for cells whose MarkRole data is true, a gold star near
 * the right edge, centred vertically. The star's outline is built from ten points that alternate
 * between an outer and an inner radius.
 */
#include "textmodules/widgets/KVTBMarkDelegate.h"

#include "textmodules/KVTBListModel.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

QPainterPath star(const QPointF &centre, qreal radius)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        // Even points lie on the outer radius and odd ones at 45% of it, which forms the notches.
        const qreal r = i % 2 == 0 ? radius : radius * 0.45;
        // Starting at -90 degrees puts the first tip straight up; ten 36-degree steps go once
        // round the circle.
        const qreal angle = qDegreesToRadians(-90.0 + i * 36.0);
        const QPointF point(centre.x() + r * qCos(angle), centre.y() + r * qSin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

} // namespace

void TKVTBMarkDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.data(TKVTBListModel::MarkRole).toBool())
        return;
    // The radius is capped at 8 and at half the row height minus 1: a 14-pixel row gives a radius
    // of 6.
    const qreal radius = std::min<qreal>(8, option.rect.height() / 2.0 - 1);
    // The centre sits radius plus 3 pixels from the right edge, so the star ends 3 pixels inside
    // the cell.
    const QPointF centre(option.rect.right() - radius - 3, option.rect.center().y());
    // save and restore keep the render hint, pen and brush from leaking into later cells.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(QColor(0xB0, 0x80, 0x00), 1));
    painter->setBrush(QColor(0xFF, 0xD7, 0x00));
    painter->drawPath(star(centre, radius));
    painter->restore();
}
