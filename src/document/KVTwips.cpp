#include "document/KVTwips.h"

#include <QGuiApplication>
#include <QScreen>

namespace KVTwips {

double perQtPixel()
{
    // The resolution Qt's text layout takes as its unit for these lengths.
    int dpi = 100;
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        dpi = 96;
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        dpi = qRound(screen->logicalDotsPerInchY());
    return PerInch / dpi;
}

} // namespace KVTwips
