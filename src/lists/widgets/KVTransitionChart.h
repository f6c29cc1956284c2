#pragma once
// A chart of the transition figures drawn with Qt Charts: bars side by side
// or stacked, or lines over the school years, in the palette's styles and
// with German numbers. The texts of the series (counts and shares) are
// written on the bars, where Qt Charts would only write the value.

#include "lists/KVTransitionCharts.h"

#include <QChart>
#include <QList>

class QAbstractSeries;
class QGraphicsItem;

class TKVTransitionChart : public QChart
{
    Q_OBJECT
public:
    explicit TKVTransitionChart(const TKVChartData &data);

    const TKVChartData &Data() const { return m_data; }

private:
    void addBars();
    void addLines();
    void placeLabels();

    TKVChartData m_data;
    QAbstractSeries *m_bars = nullptr;
    QList<QList<QGraphicsItem *>> m_labels; // per series and category; null for none
};

// Lays the chart out at `layout` pixels and paints it scaled into `target`:
// the painter of the charts on pages, in pictures and PDF files.
void PaintTransitionChart(QPainter &painter, const QRectF &target, const QSizeF &layout, const TKVChartData &data);
