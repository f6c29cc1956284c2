#include "lists/KVChartPalette.h"

#include <QImage>
#include <QList>
#include <QPainter>

#include <array>

namespace {

enum class Hatch { None, Diagonal, Horizontal, Cross };

// A tile of the colour with white hatch lines; the lines stay apart in grey
// where the colour's lightness is close to another's.
QBrush hatchedBrush(const QColor &color, Hatch hatch)
{
    if (hatch == Hatch::None)
        return QBrush(color);
    constexpr int kTile = 12;
    QImage tile(kTile, kTile, QImage::Format_RGB32);
    tile.fill(color);
    QPainter painter(&tile);
    painter.setPen(QPen(Qt::white, 2));
    if (hatch == Hatch::Diagonal || hatch == Hatch::Cross) {
        painter.drawLine(0, kTile, kTile, 0);
        painter.drawLine(-kTile / 2, kTile / 2, kTile / 2, -kTile / 2);
        painter.drawLine(kTile / 2, kTile + kTile / 2, kTile + kTile / 2, kTile / 2);
    }
    if (hatch == Hatch::Horizontal || hatch == Hatch::Cross)
        painter.drawLine(0, kTile / 2, kTile, kTile / 2);
    painter.end();
    return QBrush(tile);
}

TKVChartStyle style(const char *fill, Hatch hatch, const char *line, const QList<qreal> &dashes)
{
    QPen pen{QColor(QLatin1String(line)), 2.5, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin};
    if (!dashes.isEmpty())
        pen.setDashPattern(dashes);
    return {hatchedBrush(QColor(QLatin1String(fill)), hatch), pen};
}

} // namespace

const TKVChartStyle &ChartStyle(int index)
{
    // Lightness in grey: blue 87, orange 162, yellow 213 (solid); green 106,
    // sky blue 158 and vermillion 119 are hatched. Yellow lines are drawn in
    // a darker yellow to show on white paper.
    static const std::array<TKVChartStyle, ChartStyleCount> styles{
        style("#0072B2", Hatch::None, "#0072B2", {}),
        style("#E69F00", Hatch::None, "#E69F00", {4, 2}),
        style("#009E73", Hatch::Diagonal, "#009E73", {1, 1.5}),
        style("#56B4E9", Hatch::Horizontal, "#56B4E9", {4, 1.5, 1, 1.5}),
        style("#D55E00", Hatch::Cross, "#D55E00", {8, 2, 1, 2, 1, 2}),
        style("#F0E442", Hatch::None, "#8F8500", {10, 3}),
    };
    return styles[size_t(index % ChartStyleCount)];
}
