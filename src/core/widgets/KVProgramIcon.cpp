/*
 * Paints the program icon once at five sizes and caches it in a static. Each size is a rounded
 * square whose corner radius is a sixth of its side, with bold white letters at 45 percent of the
 * side.
 */
#include "core/widgets/KVProgramIcon.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QIcon ProgramIcon()
{
    static const QIcon icon = [] {
        QIcon result;
        for (const int size : {16, 32, 48, 64, 128}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath square;
            // The half-pixel inset keeps the antialiased edge inside the pixmap.
            square.addRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), size / 6.0, size / 6.0);
            painter.fillPath(square, QColor(0xB0, 0x1C, 0x1C));
            QFont font(QStringLiteral("Liberation Sans"));
            font.setBold(true);
            // Integer arithmetic: 16 gives 7 pixels and 128 gives 57.
            font.setPixelSize(size * 45 / 100);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("LE"));
            // Painting is ended before the pixmap is added to the icon.
            painter.end();
            result.addPixmap(pixmap);
        }
        return result;
    }();
    return icon;
}
