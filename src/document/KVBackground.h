#pragma once
// The elements that document variables draw behind and over the text of
// every page:
//   "HG"    picture file;X;Y;width;height  (1/10 mm from the paper edges)
//   "RM"    distance of a frame around the page (1/10 mm)
//   "RM4"   left;top;right;bottom distances of the frame the background
//           dialog stores (1/10 mm), drawn where "RM" is absent
//   "FLZMK" first;second fold mark (cm, defaults 10.5 and 21.0) and the hole mark
//   "ADF"   left;top of the address window (cm, defaults 2.0 and 4.5), screen only, first page
//   "Vorschrift" a regulation note at the foot of the page, screen only

#include "document/KVTextProperty.h"

#include <QImage>
#include <QMarginsF>
#include <QString>

#include <optional>

class KVDocument;
class QPainter;

class KVBackground
{
public:
    explicit KVBackground(const KVDocument &document);

    // Picture, frame and marks; the painter measures in twips from the paper's top-left corner.
    void paintBehindText(QPainter &painter, const QSizeF &paper) const;
    void paintOverText(QPainter &painter, const QSizeF &paper, bool firstPage, KVPaintTarget target) const;

private:
    QImage m_picture;
    QRectF m_pictureRect;
    std::optional<QMarginsF> m_frame;
    bool m_foldMarks = false;
    qreal m_firstFold = 0;
    qreal m_secondFold = 0;
    bool m_addressWindow = false;
    QPointF m_addressWindowAt;
    QString m_regulation;
};
