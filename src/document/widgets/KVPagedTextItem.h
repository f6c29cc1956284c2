#pragma once
// A text shown in slices, one per page, with the gaps between the pages left
// out of the text: the text keeps its one continuous layout (typing lays out
// only what changed, the cursor moves freely from page to page) while each
// slice is painted where its page shows it. Points and rectangles are mapped
// between the item's coordinates (as shown) and the text's (as laid out), so
// clicks, selections, updates and the cursor's visibility pass the gaps.
//
// Without slices the item shows the text in one piece, like its base class.

#include "document/widgets/KVEditingMarks.h"

#include <QGraphicsTextItem>
#include <QList>

class KVPagedTextItem : public QGraphicsTextItem
{
    Q_OBJECT

public:
    struct Slice
    {
        qreal from = 0; // part of the text, in its coordinates
        qreal to = 0;
        qreal top = 0; // where it is shown, in the item's coordinates
    };

    explicit KVPagedTextItem(QTextDocument *text);

    void setSlices(const QList<Slice> &slices);
    // What is shown over the text while editing (see KVEditingMarks).
    void setEditingMarks(const KVEditingMarks &marks);
    const QList<Slice> &slices() const { return m_slices; }

    // A point as shown to the point of the text; a point in a gap goes to the nearer page.
    QPointF toText(const QPointF &shown) const;
    // A rectangle of the text as shown: the union of its parts on the pages it reaches.
    QRectF fromText(const QRectF &rect) const;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    bool contains(const QPointF &point) const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;

private slots:
    void textUpdated(const QRectF &rect);
    void visibilityRequested(const QRectF &rect);

private:
    int sliceAt(qreal shownY) const;
    template<typename Event, typename Handler>
    void mapped(Event *event, Handler handler);

    void paintEditingMarks(QPainter *painter, const QRectF &clip) const;

    QList<Slice> m_slices;
    KVEditingMarks m_marks;
};
