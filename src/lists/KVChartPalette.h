#pragma once
// The colours of every chart: the Okabe–Ito colours, which colour-blind
// readers tell apart. Printed in grey the solid fills differ in lightness
// and the others carry a hatch of their own, so no two series look alike.

#include <QBrush>
#include <QColor>
#include <QPen>

struct TKVChartStyle
{
    QBrush fill; // bars and the legend
    QPen line;   // lines, with a dash pattern of their own
};

// The style of the series `index`; the six styles repeat.
const TKVChartStyle &ChartStyle(int index);
inline constexpr int ChartStyleCount = 6;
