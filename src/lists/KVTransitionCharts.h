#pragma once
// The transition figures as charts, without widgets: which bars and lines a
// chart has, their values and the texts written on them. The statistics
// window, the list page and the command line all draw from here, so what
// they show is the figures of ComputeTransitionFigures.
//
//   Stages:         the four stages TK, EW, SE and ÜG per school form, each
//                   bar with its count and its share of the stage's total;
//   Recommendation: per recommendation the decisions taken, stacked;
//   History:        the share of each school form in the ÜG over the stored
//                   school years, with each year's number of pupils.

#include "lists/KVTransitionFigures.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;
class QRectF;
class QSize;
class QSizeF;
class TKVDatabase;
class TKVPageCanvas;

enum class TKVChartKind { Stages, Recommendation, History };

struct TKVChartSeries
{
    QString name;
    int style = 0;        // of ChartStyle
    QList<double> values; // one per category
    QStringList labels;   // written on the bar, one per category; empty for none
};

struct TKVChartData
{
    TKVChartKind kind = TKVChartKind::Stages;
    QString title;
    QString valueTitle;     // of the value axis
    QStringList categories; // a second line after "\n"
    QList<TKVChartSeries> series;
};

// One stored school year with its figures and its pupils (with a name).
struct TKVYearFigures
{
    QString schoolYear;
    TKVTransitionFigures figures;
    int pupils = 0;
};

class TKVTransitionCharts
{
public:
    // The figures of `schoolYear` and the history, both of all or of the foreign pupils only.
    TKVTransitionCharts(const TKVTransitionFigures &figures, const QList<TKVYearFigures> &history,
                        const QString &schoolYear, bool foreignOnly);

    // The figures of the school year ("<alle>" too) and the history. Throws TKVDbError.
    static TKVTransitionCharts Load(const TKVDatabase &db, const QString &schoolYear, bool foreignOnly);
    // Every stored school year in order, each counted once. Throws TKVDbError.
    static QList<TKVYearFigures> LoadHistory(const TKVDatabase &db, bool foreignOnly);

    TKVChartData Chart(TKVChartKind kind) const;

private:
    TKVChartData stages() const;
    TKVChartData recommendation() const;
    TKVChartData history() const;
    // The chart's title with the school year (when it has one) and the pupils counted.
    QString title(const QString &name, bool withYear) const;

    TKVTransitionFigures m_figures;
    QList<TKVYearFigures> m_history;
    QString m_schoolYear;
    bool m_foreignOnly;
};

// The charts are drawn with the program's chart library, which lives among
// the windows; it installs its painter here at start. The painter lays the
// chart out at `layout` (pixels of a screen) and paints it scaled into `target`.
using TKVChartPainter =
    std::function<void(QPainter &painter, const QRectF &target, const QSizeF &layout, const TKVChartData &chart)>;
void SetChartPainter(TKVChartPainter painter);
// False when no painter is installed.
bool PaintChart(QPainter &painter, const QRectF &target, const QSizeF &layout, const TKVChartData &chart);

// A page of its own (A4 landscape) with the chart laid out at `layout`,
// scaled to the page within its margins.
void AddChartPage(TKVPageCanvas &canvas, const TKVChartData &chart, const QSizeF &layout);

// Writes the chart into a PNG or SVG picture of `size` pixels or a PDF page
// (A4 landscape), by the file's extension; through the output check. False
// with the German message in `error`.
bool WriteChartFile(const TKVChartData &chart, const QString &fileName, const QSize &size, const QString &producer,
                    QString &error);
