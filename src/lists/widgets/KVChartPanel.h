#pragma once
// The charts of the statistics window, a tab each, with what can be done
// with the chart shown: copied as a picture, saved as PNG or SVG, printed
// through the list preview.

#include "lists/KVTransitionCharts.h"

#include <QList>
#include <QWidget>

class QChartView;
class QTabWidget;

class TKVChartPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TKVChartPanel(QWidget *parent = nullptr);

    void SetCharts(const TKVTransitionCharts &charts);
    // The chart of the tab shown.
    TKVChartData CurrentChart() const;
    QChartView *CurrentView() const;

    void CopyChart();
    void SaveChart();
    void PrintChart();

private:
    QTabWidget *m_tabs = nullptr;
    QList<QChartView *> m_views;
};
