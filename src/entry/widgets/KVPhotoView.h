#pragma once
// The pupil's photo, scaled to fit the view with its proportions kept. A
// left click asks for a picture (clicked); the owner adds the context menu.

#include <QByteArray>
#include <QImage>
#include <QLabel>

class TKVPhotoView : public QLabel
{
    Q_OBJECT
public:
    explicit TKVPhotoView(QWidget *parent = nullptr);

    // A stored picture; empty for none.
    void setPhoto(const QByteArray &stored);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showScaled();

    QImage m_photo;
};
