/*
 * A framed label that keeps the decoded photo at full size and scales it anew to the contents
 * rectangle whenever the photo or the label's size changes. A left-button release inside the label
 * is reported as clicked.
 */
#include "entry/widgets/KVPhotoView.h"

#include <QMouseEvent>
#include <QPixmap>

TKVPhotoView::TKVPhotoView(QWidget *parent)
    : QLabel(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
}

void TKVPhotoView::setPhoto(const QByteArray &stored)
{
    // Empty or undecodable data gives a null image, which leaves the label empty.
    m_photo = QImage::fromData(stored);
    showScaled();
}

void TKVPhotoView::mouseReleaseEvent(QMouseEvent *event)
{
    // A release after dragging off the label emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void TKVPhotoView::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    showScaled();
}

void TKVPhotoView::showScaled()
{
    if (m_photo.isNull()) {
        clear();
        return;
    }
    // Scaling always starts from the stored original, so shrinking and then growing the view loses
    // no detail.
    setPixmap(QPixmap::fromImage(m_photo.scaled(contentsRect().size() * devicePixelRatioF(), Qt::KeepAspectRatio,
                                                Qt::SmoothTransformation)));
}
