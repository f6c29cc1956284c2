#include "lists/widgets/KVPageView.h"

#include "lists/KVPageCanvas.h"

#include <QMouseEvent>
#include <QPainter>

TKVPageView::TKVPageView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pvSeite"));
    setCursor(Qt::PointingHandCursor);
}

void TKVPageView::setPage(const TKVCanvasPage *page)
{
    m_page = page;
    resize(sizeHint());
    update();
}

void TKVPageView::setZoom(double percent)
{
    m_zoom = percent;
    resize(sizeHint());
    update();
}

double TKVPageView::pixelsPerCm(double percent) const
{
    return percent / 100.0 * logicalDpiX() / 2.54;
}

QSize TKVPageView::sizeHint() const
{
    if (!m_page)
        return {};
    return (m_page->paper * pixelsPerCm(m_zoom)).toSize();
}

void TKVPageView::paintEvent(QPaintEvent *)
{
    if (!m_page)
        return;
    QPainter painter(this);
    PaintCanvasPage(painter, *m_page, pixelsPerCm(m_zoom));
}

void TKVPageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit zoomInClicked();
    else if (event->button() == Qt::RightButton)
        emit zoomOutClicked();
}
