#include "document/widgets/KVPagedTextItem.h"

#include "document/KVTextOverlay.h"

#include <QAbstractTextDocumentLayout>
#include <QGraphicsSceneEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The item's text control sends the rectangles that changed and those to
// show in the text's coordinates; the item must map them itself.
QObject *textControlOf(QGraphicsTextItem *item)
{
    for (QObject *child : item->children()) {
        if (child->metaObject()->indexOfSignal("visibilityRequest(QRectF)") >= 0)
            return child;
    }
    return nullptr;
}

} // namespace

KVPagedTextItem::KVPagedTextItem(QTextDocument *text)
{
    setDocument(text);
    setFlag(ItemUsesExtendedStyleOption);
    if (QObject *control = textControlOf(this)) {
        QObject::disconnect(control, SIGNAL(updateRequest(QRectF)), this, nullptr);
        QObject::disconnect(control, SIGNAL(visibilityRequest(QRectF)), this, nullptr);
        QObject::connect(control, SIGNAL(updateRequest(QRectF)), this, SLOT(textUpdated(QRectF)));
        QObject::connect(control, SIGNAL(visibilityRequest(QRectF)), this, SLOT(visibilityRequested(QRectF)));
    }
}

void KVPagedTextItem::setSlices(const QList<Slice> &slices)
{
    if (slices.size() == m_slices.size()
        && std::equal(slices.begin(), slices.end(), m_slices.begin(), [](const Slice &a, const Slice &b) {
               return a.from == b.from && a.to == b.to && a.top == b.top;
           }))
        return;
    prepareGeometryChange();
    m_slices = slices;
    update();
}

int KVPagedTextItem::sliceAt(qreal shownY) const
{
    int index = 0;
    while (index + 1 < m_slices.size() && shownY >= (m_slices[index].top + m_slices[index].to - m_slices[index].from + m_slices[index + 1].top) / 2)
        ++index;
    return index;
}

QPointF KVPagedTextItem::toText(const QPointF &shown) const
{
    if (m_slices.isEmpty())
        return shown;
    const Slice &slice = m_slices[sliceAt(shown.y())];
    // A point beside the page's slice is taken to its first or last line.
    const qreal y = qBound(slice.from, shown.y() - slice.top + slice.from, qMax(slice.from, slice.to - 1));
    return QPointF(shown.x(), y);
}

QRectF KVPagedTextItem::fromText(const QRectF &rect) const
{
    if (m_slices.isEmpty())
        return rect;
    QRectF shown;
    for (const Slice &slice : m_slices) {
        if (rect.bottom() < slice.from || rect.top() >= slice.to)
            continue;
        const qreal top = qMax(rect.top(), slice.from);
        const qreal bottom = qMin(rect.bottom(), slice.to);
        shown |= QRectF(rect.left(), top - slice.from + slice.top, rect.width(), qMax<qreal>(bottom - top, 1));
    }
    if (shown.isNull()) {
        // Beyond the last slice (the text's end): on the last page.
        const Slice &last = rect.top() < m_slices.first().from ? m_slices.first() : m_slices.last();
        return rect.translated(0, last.top - last.from);
    }
    return shown;
}

QRectF KVPagedTextItem::boundingRect() const
{
    const QRectF text = QGraphicsTextItem::boundingRect();
    if (m_slices.isEmpty())
        return text;
    const Slice &last = m_slices.last();
    return QRectF(text.left(), 0, text.width(), last.top + last.to - last.from);
}

QPainterPath KVPagedTextItem::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

bool KVPagedTextItem::contains(const QPointF &point) const
{
    return boundingRect().contains(point);
}

void KVPagedTextItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    if (m_slices.isEmpty()) {
        QGraphicsTextItem::paint(painter, option, widget);
        KVTextOverlay::paint(*painter, *document(), option->exposedRect);
        KVTextOverlay::paintParagraphRules(*painter, *document(), option->exposedRect);
        paintEditingMarks(painter, option->exposedRect);
        return;
    }
    QStyleOptionGraphicsItem part(*option);
    part.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus); // no frame around a text that runs over pages
    for (const Slice &slice : std::as_const(m_slices)) {
        const qreal offset = slice.top - slice.from;
        // The line that ends where a page begins is the previous page's.
        const QRectF inText = option->exposedRect.translated(0, -offset)
                                  .intersected(QRectF(option->exposedRect.left(), slice.from + 1,
                                                      option->exposedRect.width(), slice.to - slice.from - 2));
        if (inText.isEmpty())
            continue;
        part.exposedRect = inText;
        painter->save();
        painter->translate(0, offset);
        QGraphicsTextItem::paint(painter, &part, widget);
        // A rule belongs to the page its paragraph ends on, also where that is the page's last line.
        KVTextOverlay::paintParagraphRules(*painter, *document(),
                                           QRectF(inText.left(), slice.from, inText.width(), slice.to - slice.from));
        painter->setClipRect(inText, Qt::IntersectClip);
        KVTextOverlay::paint(*painter, *document(), inText);
        paintEditingMarks(painter, inText);
        painter->restore();
    }
}

void KVPagedTextItem::setEditingMarks(const KVEditingMarks &marks)
{
    m_marks = marks;
    update();
}

void KVPagedTextItem::paintEditingMarks(QPainter *painter, const QRectF &clip) const
{
    KVEditingMarks marks = m_marks;
    const QTextCursor cursor = textCursor();
    marks.selectionStart = cursor.selectionStart();
    marks.selectionEnd = cursor.selectionEnd();
    marks.paint(*painter, *document(), clip);
}

QVariant KVPagedTextItem::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const QVariant value = QGraphicsTextItem::inputMethodQuery(query);
    return value.userType() == QMetaType::QRectF ? QVariant(fromText(value.toRectF())) : value;
}

void KVPagedTextItem::textUpdated(const QRectF &rect)
{
    if (rect.isValid())
        update(fromText(rect));
    else
        update();
}

void KVPagedTextItem::visibilityRequested(const QRectF &rect)
{
    if (hasFocus())
        ensureVisible(fromText(rect), 0, 0);
}

template<typename Event, typename Handler>
void KVPagedTextItem::mapped(Event *event, Handler handler)
{
    const QPointF shown = event->pos();
    event->setPos(toText(shown));
    handler(event);
    event->setPos(shown);
}

void KVPagedTextItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    mapped(event, [this](auto *e) { QGraphicsTextItem::mousePressEvent(e); });
}

void KVPagedTextItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    mapped(event, [this](auto *e) { QGraphicsTextItem::mouseMoveEvent(e); });
}

void KVPagedTextItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    mapped(event, [this](auto *e) { QGraphicsTextItem::mouseReleaseEvent(e); });
}

void KVPagedTextItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    mapped(event, [this](auto *e) { QGraphicsTextItem::mouseDoubleClickEvent(e); });
}

void KVPagedTextItem::dragMoveEvent(QGraphicsSceneDragDropEvent *event)
{
    mapped(event, [this](auto *e) { QGraphicsTextItem::dragMoveEvent(e); });
}

void KVPagedTextItem::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    mapped(event, [this](auto *e) { QGraphicsTextItem::dropEvent(e); });
}
