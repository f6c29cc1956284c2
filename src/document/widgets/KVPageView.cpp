#include "document/widgets/KVPageView.h"

#include "document/KVDocument.h"
#include "document/KVPageLayout.h"
#include "document/KVTwips.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

constexpr int kGap = 12; // around and between the pages, in pixels
const QColor kBackdrop(0x80, 0x80, 0x80);

} // namespace

KVPageView::KVPageView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

KVPageView::~KVPageView() = default;

void KVPageView::setDocument(KVDocument *document)
{
    m_document = document;
    m_layout = document ? std::make_unique<KVPageLayout>(*document) : nullptr;
    arrangePages();
    viewport()->update();
}

void KVPageView::setZoom(Zoom zoom)
{
    m_zoom = zoom;
    arrangePages();
    viewport()->update();
}

int KVPageView::pageCount() const
{
    return m_layout ? m_layout->pageCount() : 0;
}

void KVPageView::scrollToPage(int page)
{
    if (page >= 0 && page < m_pageRects.size())
        verticalScrollBar()->setValue(m_pageRects[page].top() - kGap);
}

void KVPageView::arrangePages()
{
    m_pageRects.clear();
    const int pages = pageCount();
    QSizeF widest; // in twips
    for (int page = 0; page < pages; ++page)
        widest = widest.expandedTo(m_layout->pageSize(page));
    const QSize room = viewport()->size() - QSize(2 * kGap, 2 * kGap);
    if (widest.isEmpty() || room.isEmpty()) {
        m_scale = logicalDpiX() / KVTwips::PerInch;
    } else {
        switch (m_zoom) {
        case Zoom::Percent100:
            m_scale = logicalDpiX() / KVTwips::PerInch;
            break;
        case Zoom::PageWidth:
            m_scale = room.width() / widest.width();
            break;
        case Zoom::WholePage:
            m_scale = qMin(room.width() / widest.width(), room.height() / m_layout->pageSize(0).height());
            break;
        }
    }
    const int contentWidth = qRound(widest.width() * m_scale) + 2 * kGap;
    int top = kGap;
    for (int page = 0; page < pages; ++page) {
        const QSize size = (m_layout->pageSize(page) * m_scale).toSize();
        const int left = qMax(kGap, (qMax(contentWidth, viewport()->width()) - size.width()) / 2);
        m_pageRects.append(QRect(QPoint(left, top), size));
        top += size.height() + kGap;
    }
    m_contentSize = QSize(contentWidth, top);

    horizontalScrollBar()->setRange(0, qMax(0, m_contentSize.width() - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, qMax(0, m_contentSize.height() - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void KVPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    arrangePages();
}

void KVPageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), kBackdrop);
    if (!m_layout)
        return;
    const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRect exposed = event->rect().translated(scrolled);
    painter.translate(-scrolled);
    for (int page = 0; page < m_pageRects.size(); ++page) {
        const QRect &rect = m_pageRects[page];
        if (!rect.intersects(exposed))
            continue;
        painter.fillRect(rect.translated(3, 3), Qt::darkGray);
        painter.fillRect(rect, Qt::white);
        painter.save();
        painter.setClipRect(rect & exposed);
        m_layout->paintPage(painter, page, QRectF(rect), KVPaintTarget::Screen);
        painter.restore();
    }
}
