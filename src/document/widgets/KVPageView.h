#pragma once
// The pages of a document one below the other, as they go on paper, at
// 100 %, at the page width or as whole pages. Only the pages in sight are
// painted, for the screen: field markers, the address window and the
// regulation note show here and nowhere else.
//
// The view lays the document out when it is given one; after the document
// changed (a merge, markers switched) give it again.

#include <QAbstractScrollArea>
#include <QList>

#include <memory>

class KVDocument;
class KVPageLayout;

class KVPageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class Zoom { Percent100, PageWidth, WholePage };

    explicit KVPageView(QWidget *parent = nullptr);
    ~KVPageView() override;

    // nullptr shows no pages.
    void setDocument(KVDocument *document);
    KVDocument *document() const { return m_document; }

    void setZoom(Zoom zoom);
    Zoom zoom() const { return m_zoom; }
    // Screen pixels per twip at the current zoom.
    qreal scale() const { return m_scale; }

    int pageCount() const;
    // Where a page lies in the scrolled content, in pixels.
    QRect pageRect(int page) const { return m_pageRects.value(page); }
    void scrollToPage(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrangePages();

    KVDocument *m_document = nullptr;
    std::unique_ptr<KVPageLayout> m_layout;
    Zoom m_zoom = Zoom::PageWidth;
    qreal m_scale = 1;
    QList<QRect> m_pageRects;
    QSize m_contentSize;
};
