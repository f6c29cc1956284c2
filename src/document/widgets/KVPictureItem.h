#pragma once
// A picture floating on a page of the editing view: it is selected with a
// click, moved with the mouse and resized at its corner handles, where it
// keeps its aspect ratio. The item only shows and shapes the picture; when a
// move or resize ends it reports to the editor, which records the change.

#include <QGraphicsItem>
#include <QImage>

#include <functional>

class KVPictureItem : public QGraphicsItem
{
public:
    using Changed = std::function<void(KVPictureItem *)>;

    KVPictureItem(const QImage &image, const QSizeF &size, Changed changed);

    // Which picture of which section it shows.
    void setPlace(int section, int index);
    int section() const { return m_section; }
    int index() const { return m_index; }

    void setPicture(const QImage &image, const QSizeF &size);
    QSizeF size() const { return m_size; }
    // The picture itself in the scene, handles left out.
    QRectF pictureRect() const { return QRectF(pos(), m_size); }

    // Where the picture goes when the corner opposite to a fixed one is
    // dragged to a point: it grows or shrinks with the aspect ratio kept.
    static QRectF resized(const QRectF &picture, const QPointF &fixed, const QPointF &dragged);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    QList<QPointF> corners() const;
    int handleAt(const QPointF &point) const;

    QImage m_image;
    QSizeF m_size;
    Changed m_changed;
    int m_section = 0;
    int m_index = 0;
    int m_handle = -1; // the corner being dragged
    QRectF m_pressed;  // the picture when the mouse went down
};
