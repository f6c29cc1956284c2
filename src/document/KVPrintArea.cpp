/*
 * Works out and paints the frame of a page that a printer can reach, in twips from the paper's
 * top-left corner. frame() gives a rectangle only when the footer reaches into the printer's
 * bottom strip. paint() draws that rectangle and a label naming the printer, leaving the painter's
 * state as it found it.
 */
#include "document/KVPrintArea.h"

#include "document/KVTwips.h"

#include <QPainter>

namespace KVPrintArea {

std::optional<QRectF> frame(const KVPageSetup &setup, const KVPrinterMargins &margins)
{
    // The strips are in cm and the footer distance is in twips. With a footer distance of 1.0 cm,
    // a bottom strip of 0.8 cm gives 0.9 < 1.0 and no frame, while 0.95 cm gives 1.05 and a frame.
    if (margins.bottom + 0.1 < KVTwips::toCm(setup.footerDistance))
        return std::nullopt;
    const QSizeF paper = setup.paperSize();
    const auto cm = [](double value) { return KVTwips::fromCm(value); };
    // In landscape the printer's top strip lies along the page's left edge, its right strip along
    // the top, its bottom strip along the right and its left strip along the bottom.
    if (setup.isLandscape())
        return QRectF(QPointF(cm(margins.top), cm(margins.right)),
                      QPointF(paper.width() - cm(margins.bottom), paper.height() - cm(margins.left)));
    return QRectF(QPointF(cm(margins.left), cm(margins.top)),
                  QPointF(paper.width() - cm(margins.right), paper.height() - cm(margins.bottom)));
}

void paint(QPainter &painter, const QRectF &frame, const QString &printerName)
{
    painter.save();
    painter.setPen(QPen(Qt::gray, 0, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    QFont font(QStringLiteral("Arial"));
    // The painter measures in twips, so this pixel size makes the label 0.2 cm tall.
    font.setPixelSize(qRound(KVTwips::fromCm(0.2)));
    const QString label = QStringLiteral("Druckbereich: ") + printerName;
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    // A yellow box the size of the label's advance and line height sits behind the red text at the
    // page's top-left corner.
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(metrics.horizontalAdvance(label), metrics.height())), Qt::yellow);
    painter.setPen(Qt::red);
    painter.drawText(QPointF(0, metrics.ascent()), label);
    painter.restore();
}

} // namespace KVPrintArea
