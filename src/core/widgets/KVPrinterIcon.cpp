/*
 * Draws a printer on a 32-unit grid scaled to each pixel size and gathers five sizes into one
 * icon, which is built once. That icon is the fallback for the desktop theme's "document-print"
 * icon.
 */
#include "core/widgets/KVPrinterIcon.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap drawnPrinter(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The scale maps the 32-unit grid onto the pixmap, so at 16 pixels every coordinate is halved.
    painter.scale(size / 32.0, size / 32.0);
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.2));
    painter.setBrush(Qt::white);
    // Drawn before the body, so the body covers the paper's lower part.
    painter.drawRect(QRectF(9, 3, 14, 10));   // the paper going in
    painter.setBrush(QColor(0x8A, 0x93, 0xA6));
    painter.drawRoundedRect(QRectF(3, 11, 26, 12), 2, 2); // the body
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(9, 19, 14, 10));  // the printed page
    painter.drawLine(QPointF(12, 23), QPointF(20, 23));
    painter.drawLine(QPointF(12, 26), QPointF(20, 26));
    painter.setBrush(QColor(0x3C, 0xB0, 0x4A));
    painter.drawEllipse(QRectF(24, 14, 2.5, 2.5)); // the lamp
    return pixmap;
}

} // namespace

QIcon PrinterIcon()
{
    // A function-local static is built once, on the first call.
    static const QIcon drawn = [] {
        QIcon result;
        for (const int size : {16, 24, 32, 48, 64})
            result.addPixmap(drawnPrinter(size));
        return result;
    }();
    // The theme is asked on every call; the drawn icon is used only when the theme has no
    // "document-print".
    return QIcon::fromTheme(QStringLiteral("document-print"), drawn);
}
