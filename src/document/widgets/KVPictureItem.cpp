#include "document/widgets/KVPictureItem.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

namespace {

// Handles and the smallest picture, in twips.
constexpr qreal kHandle = 110;
constexpr qreal kMinSide = 140;

} // namespace

KVPictureItem::KVPictureItem(const QImage &image, const QSizeF &size, Changed changed)
    : m_image(image)
    , m_size(size)
    , m_changed(std::move(changed))
{
    setAcceptHoverEvents(true);
    setZValue(1); // over the text, so a click on it takes the picture
}

void KVPictureItem::setPlace(int section, int index)
{
    m_section = section;
    m_index = index;
}

void KVPictureItem::setPicture(const QImage &image, const QSizeF &size)
{
    prepareGeometryChange();
    m_image = image;
    m_size = size;
    update();
}

QRectF KVPictureItem::resized(const QRectF &picture, const QPointF &fixed, const QPointF &dragged)
{
    const qreal scale = qMax(qMax(qAbs(dragged.x() - fixed.x()) / picture.width(), qAbs(dragged.y() - fixed.y()) / picture.height()),
                             kMinSide / qMin(picture.width(), picture.height()));
    const QSizeF size = picture.size() * scale;
    // The picture lies on the side of the fixed corner the point was dragged to.
    const qreal left = dragged.x() < fixed.x() ? fixed.x() - size.width() : fixed.x();
    const qreal top = dragged.y() < fixed.y() ? fixed.y() - size.height() : fixed.y();
    return QRectF(QPointF(left, top), size);
}

QList<QPointF> KVPictureItem::corners() const
{
    const QRectF r(QPointF(0, 0), m_size);
    return {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
}

int KVPictureItem::handleAt(const QPointF &point) const
{
    if (!isSelected())
        return -1;
    const QList<QPointF> points = corners();
    for (int corner = 0; corner < points.size(); ++corner) {
        if (QRectF(points[corner] - QPointF(kHandle, kHandle), QSizeF(2 * kHandle, 2 * kHandle)).contains(point))
            return corner;
    }
    return -1;
}

QRectF KVPictureItem::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_size).adjusted(-kHandle, -kHandle, kHandle, kHandle);
}

void KVPictureItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF picture(QPointF(0, 0), m_size);
    painter->drawImage(picture, m_image);
    if (!isSelected())
        return;
    painter->setPen(QPen(Qt::black, 0, Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(picture);
    painter->setPen(QPen(Qt::black, 0));
    painter->setBrush(Qt::white);
    for (const QPointF &corner : corners())
        painter->drawRect(QRectF(corner - QPointF(kHandle / 2, kHandle / 2), QSizeF(kHandle, kHandle)));
}

void KVPictureItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    const int handle = handleAt(event->pos());
    setCursor(handle < 0 ? Qt::SizeAllCursor : handle % 2 == 0 ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    QGraphicsItem::hoverMoveEvent(event);
}

void KVPictureItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    m_pressed = pictureRect();
    m_handle = handleAt(event->pos());
    QGraphicsItem::mousePressEvent(event);
}

void KVPictureItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_handle < 0) {
        QGraphicsItem::mouseMoveEvent(event);
        return;
    }
    const QList<QPointF> points = {m_pressed.topLeft(), m_pressed.topRight(), m_pressed.bottomRight(), m_pressed.bottomLeft()};
    const QRectF shaped = resized(m_pressed, points[(m_handle + 2) % 4], event->scenePos());
    prepareGeometryChange();
    m_size = shaped.size();
    setPos(shaped.topLeft());
}

void KVPictureItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsItem::mouseReleaseEvent(event);
    m_handle = -1;
    if (pictureRect() != m_pressed && m_changed)
        m_changed(this);
}
