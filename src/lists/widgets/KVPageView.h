#pragma once
// One page of a page canvas shown at a zoom (percent of its real size on the
// screen). A left click asks for a larger zoom, a right click for a smaller one.

#include <QWidget>

struct TKVCanvasPage;

class TKVPageView : public QWidget
{
    Q_OBJECT
public:
    explicit TKVPageView(QWidget *parent = nullptr);

    void setPage(const TKVCanvasPage *page);
    void setZoom(double percent);
    double zoom() const { return m_zoom; }
    // Screen pixels per centimetre at a zoom.
    double pixelsPerCm(double percent) const;
    QSize sizeHint() const override;

signals:
    void zoomInClicked();
    void zoomOutClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    const TKVCanvasPage *m_page = nullptr;
    double m_zoom = 100;
};
