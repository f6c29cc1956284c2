#include "lists/widgets/KVTransitionChart.h"

#include "lists/KVChartPalette.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QGraphicsLayout>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>

namespace {

constexpr double kBarWidth = 0.8; // of a category
constexpr double kLabelGap = 3;   // between a bar and its text, pixels

QFont chartFont(double points, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// A value on a white plate, readable on dark and hatched fills alike.
QGraphicsItem *plateLabel(const QString &text, QGraphicsItem *parent)
{
    auto *plate = new QGraphicsRectItem(parent);
    auto *label = new QGraphicsSimpleTextItem(text, plate);
    label->setFont(chartFont(7.5));
    plate->setRect(label->boundingRect().adjusted(-2, 0, 2, 0));
    plate->setBrush(Qt::white);
    plate->setPen(Qt::NoPen);
    return plate;
}

// A value above its bar, reading upwards.
QGraphicsItem *risingLabel(const QString &text, QGraphicsItem *parent)
{
    auto *label = new QGraphicsSimpleTextItem(text, parent);
    label->setFont(chartFont(7.5));
    label->setRotation(-90);
    return label;
}

// The top of the value axis before it is rounded: room above the highest
// bar for its text, and at least five, so that the steps are whole pupils.
double axisTop(double highest, double headroom)
{
    return std::max(5.0, highest * headroom);
}

} // namespace

TKVTransitionChart::TKVTransitionChart(const TKVChartData &data)
    : m_data(data)
{
    setTitle(data.title);
    setTitleFont(chartFont(11, true));
    setLocale(QLocale(QLocale::German, QLocale::Germany));
    setLocalizeNumbers(true);
    setBackgroundRoundness(0);
    setDropShadowEnabled(false);
    setMargins(QMargins(4, 4, 4, 4));
    legend()->setAlignment(Qt::AlignBottom);
    legend()->setFont(chartFont(8));

    // Axis labels are rich text: a second line needs a line break of its own.
    auto *categories = new QBarCategoryAxis(this);
    for (const QString &category : data.categories)
        categories->append(category.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    categories->setLabelsFont(chartFont(8));
    addAxis(categories, Qt::AlignBottom);
    auto *values = new QValueAxis(this);
    values->setTitleText(data.valueTitle);
    values->setTitleFont(chartFont(8));
    values->setLabelsFont(chartFont(8));
    values->setLabelFormat(QStringLiteral("%.0f"));
    addAxis(values, Qt::AlignLeft);

    if (data.kind == TKVChartKind::History)
        addLines();
    else
        addBars();
    for (QAbstractSeries *series : this->series()) {
        series->attachAxis(categories);
        series->attachAxis(values);
    }
    connect(this, &QChart::plotAreaChanged, this, &TKVTransitionChart::placeLabels);
}

void TKVTransitionChart::addBars()
{
    const bool stacked = m_data.kind == TKVChartKind::Recommendation;
    QAbstractBarSeries *bars = stacked ? static_cast<QAbstractBarSeries *>(new QStackedBarSeries(this))
                                       : new QBarSeries(this);
    bars->setBarWidth(kBarWidth);
    double highest = 0;
    QList<double> stackHeights(m_data.categories.size(), 0);
    for (const TKVChartSeries &series : m_data.series) {
        auto *set = new QBarSet(series.name, bars);
        set->setBrush(ChartStyle(series.style).fill);
        set->setPen(QPen(Qt::black, 0.5));
        QList<QGraphicsItem *> labels;
        for (int c = 0; c < series.values.size(); ++c) {
            set->append(series.values[c]);
            stackHeights[c] += series.values[c];
            highest = std::max(highest, stacked ? stackHeights[c] : series.values[c]);
            QGraphicsItem *label = nullptr;
            if (!series.labels.value(c).isEmpty()) {
                label = stacked ? plateLabel(series.labels[c], this) : risingLabel(series.labels[c], this);
                label->setZValue(10);
            }
            labels << label;
        }
        m_labels << labels;
        bars->append(set);
    }
    addSeries(bars);
    m_bars = bars;
    // The rotated texts stand above the bars side by side.
    auto *values = static_cast<QValueAxis *>(axes(Qt::Vertical).first());
    values->setRange(0, axisTop(highest, stacked ? 1.1 : 1.5));
    values->applyNiceNumbers();
}

void TKVTransitionChart::addLines()
{
    for (const TKVChartSeries &data : m_data.series) {
        auto *line = new QLineSeries(this);
        line->setName(data.name);
        line->setPen(ChartStyle(data.style).line);
        line->setPointsVisible(true);
        line->setMarkerSize(6);
        for (int c = 0; c < data.values.size(); ++c)
            line->append(c, data.values[c]);
        addSeries(line);
    }
    // The legend shows a piece of each line with its dashes, which tell the lines apart in grey.
    legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    auto *values = static_cast<QValueAxis *>(axes(Qt::Vertical).first());
    values->setRange(0, 100);
    values->setTickCount(11);
}

void TKVTransitionChart::placeLabels()
{
    if (!m_bars)
        return;
    const bool stacked = m_data.kind == TKVChartKind::Recommendation;
    const QRectF area = plotArea();
    const int count = int(m_data.series.size());
    for (int c = 0; c < m_data.categories.size(); ++c) {
        double below = 0; // the stack under the segment
        for (int s = 0; s < count; ++s) {
            const double value = m_data.series[s].values[c];
            QGraphicsItem *label = m_labels[s][c];
            if (label) {
                const QRectF text = label->childrenBoundingRect() | label->boundingRect();
                if (stacked) {
                    const QPointF middle = mapToPosition(QPointF(c, below + value / 2), m_bars);
                    const double height = mapToPosition(QPointF(c, below), m_bars).y()
                                          - mapToPosition(QPointF(c, below + value), m_bars).y();
                    label->setPos(middle - text.center());
                    label->setVisible(height >= text.height());
                } else {
                    const double x = c - kBarWidth / 2 + (s + 0.5) * kBarWidth / count;
                    const QPointF top = mapToPosition(QPointF(x, value), m_bars);
                    // Rotated a quarter turn, the text's height is its width on the page.
                    double y = top.y() - kLabelGap;
                    if (y - text.width() < area.top())
                        y = std::min(area.top() + text.width(), area.bottom());
                    label->setPos(top.x() - text.height() / 2, y);
                }
            }
            below += value;
        }
    }
}

void PaintTransitionChart(QPainter &painter, const QRectF &target, const QSizeF &layout, const TKVChartData &data)
{
    QGraphicsScene scene;
    auto *chart = new TKVTransitionChart(data);
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), layout));
    // Laid out now, not when the event loop comes round.
    chart->layout()->activate();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    scene.render(&painter, target, QRectF(QPointF(0, 0), layout), Qt::IgnoreAspectRatio);
    painter.restore();
}
