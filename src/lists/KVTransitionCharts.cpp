#include "lists/KVTransitionCharts.h"

#include "core/KVGermanLanguage.h"
#include "core/KVOutputGuard.h"
#include "core/KVPrompt.h"
#include "core/db/KVDatabase.h"
#include "lists/KVListQuery.h"
#include "lists/KVPageCanvas.h"
#include "lists/TKVGmPrint.h"
#include "model/KVAktuell.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSvgGenerator>

namespace {

// The school forms of the charts; "sonstige" is what each stage has beside
// them: the undecided proposals, no recommendation, the repeaters.
const QStringList kForms{QStringLiteral("HS"), QStringLiteral("RS"), QStringLiteral("OS"), QStringLiteral("GY"),
                         QStringLiteral("GE")};
const QString kOther = QStringLiteral("sonstige");

struct Stage
{
    QString name;
    QString prefix;
    QString other; // figure under "sonstige", empty for none
    int (TKVTransitionFigures::*total)() const;
};

const QList<Stage> kStages{
    {QStringLiteral("Trendkonferenz (TK)"), QStringLiteral("HJ_"), QStringLiteral("HJ_UK"), &TKVTransitionFigures::TKTotal},
    {QStringLiteral("Elternwunsch (EW)"), QStringLiteral("EW_"), QString(), &TKVTransitionFigures::EWTotal},
    {QStringLiteral("Schulempfehlung (SE)"), QStringLiteral("EM_"), QStringLiteral("EM_OE"), &TKVTransitionFigures::SETotal},
    {QStringLiteral("Übergang (ÜG)"), QStringLiteral("AM_"), QStringLiteral("AM_WH"), &TKVTransitionFigures::UGTotal},
};

// The figures of a stage under HS … GE and "sonstige".
QList<int> stageCounts(const TKVTransitionFigures &figures, const Stage &stage)
{
    QList<int> counts;
    for (const QString &form : kForms)
        counts << figures.Value(stage.prefix + form);
    counts << (stage.other.isEmpty() ? 0 : figures.Value(stage.other));
    return counts;
}

const QList<std::pair<QChar, QString>> kRecommendations{{QLatin1Char('H'), QStringLiteral("HS")},
                                                        {QLatin1Char('R'), QStringLiteral("RS")},
                                                        {QLatin1Char('G'), QStringLiteral("GY")},
                                                        {QLatin1Char('O'), QString()}};

QString pupils(int count)
{
    return CountedNoun(count, QStringLiteral("Schüler"), QStringLiteral("Schüler"));
}

TKVChartPainter &chartPainter()
{
    static TKVChartPainter painter;
    return painter;
}

bool writeImage(const TKVChartData &chart, const QString &fileName, const QSize &size, QString &error)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintChart(painter, QRectF(QPointF(0, 0), size), size, chart);
    painter.end();
    TKVOutputFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        error = WithReason(QStringLiteral("Das Bild kann nicht geschrieben werden."), file.errorString());
        return false;
    }
    return true;
}

bool writeSvg(const TKVChartData &chart, const QString &fileName, const QSize &size, const QString &producer,
              QString &error)
{
    TKVOutputFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        error = WithReason(QStringLiteral("Das Bild kann nicht geschrieben werden."), file.errorString());
        return false;
    }
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(chart.title);
    svg.setDescription(producer);
    QPainter painter(&svg);
    PaintChart(painter, QRectF(QPointF(0, 0), size), size, chart);
    painter.end();
    if (!file.commit()) {
        error = WithReason(QStringLiteral("Das Bild kann nicht geschrieben werden."), file.errorString());
        return false;
    }
    return true;
}

bool writePdf(const TKVChartData &chart, const QString &fileName, const QSize &size, const QString &producer,
              QString &error)
{
    TKVPageCanvas canvas;
    AddChartPage(canvas, chart, size);
    return TKVGmPrint::WriteCanvasPdf(canvas, fileName, producer, error);
}

} // namespace

TKVTransitionCharts::TKVTransitionCharts(const TKVTransitionFigures &figures, const QList<TKVYearFigures> &history,
                                         const QString &schoolYear, bool foreignOnly)
    : m_figures(figures)
    , m_history(history)
    , m_schoolYear(schoolYear)
    , m_foreignOnly(foreignOnly)
{
}

TKVTransitionCharts TKVTransitionCharts::Load(const TKVDatabase &db, const QString &schoolYear, bool foreignOnly)
{
    QList<TKVYearFigures> history = LoadHistory(db, foreignOnly);
    for (const TKVYearFigures &year : history)
        if (year.schoolYear == schoolYear)
            return TKVTransitionCharts(year.figures, history, schoolYear, foreignOnly);
    return TKVTransitionCharts(ComputeTransitionFigures(db, schoolYear, foreignOnly), history, schoolYear, foreignOnly);
}

QList<TKVYearFigures> TKVTransitionCharts::LoadHistory(const TKVDatabase &db, bool foreignOnly)
{
    // Years without a foreign pupil stay in the history, with none.
    const QString counted = foreignOnly ? QStringLiteral("CASE WHEN Staat <> '' AND Staat <> 'D' THEN Name END")
                                        : QStringLiteral("Name");
    TKVStatement query = db.Prepare(QStringLiteral("SELECT IFNULL(Schuljahr, '') AS Jahr, COUNT(%1) FROM "
                                                   "laufbahnempfehlung GROUP BY Jahr ORDER BY Jahr")
                                        .arg(counted));
    QList<TKVYearFigures> history;
    while (query.Step()) {
        const QString year = ColumnText(query, 0);
        if (!year.isEmpty())
            history.append({year, {}, query.Column(1).toInt()});
    }
    for (TKVYearFigures &year : history)
        year.figures = ComputeTransitionFigures(db, year.schoolYear, foreignOnly);
    return history;
}

TKVChartData TKVTransitionCharts::Chart(TKVChartKind kind) const
{
    switch (kind) {
    case TKVChartKind::Recommendation:
        return recommendation();
    case TKVChartKind::History:
        return history();
    case TKVChartKind::Stages:
        break;
    }
    return stages();
}

TKVChartData TKVTransitionCharts::stages() const
{
    TKVChartData chart{TKVChartKind::Stages, title(QStringLiteral("Schülerzahlen nach Schulformen"), true),
                       QStringLiteral("Schüler"), kForms + QStringList{kOther}, {}};
    for (int s = 0; s < kStages.size(); ++s) {
        const Stage &stage = kStages[s];
        const int total = (m_figures.*stage.total)();
        TKVChartSeries series{stage.name, s, {}, {}};
        for (const int count : stageCounts(m_figures, stage)) {
            series.values << count;
            series.labels << (count > 0 ? QStringLiteral("%1 (%2 %)").arg(count).arg(PercentText(count, total))
                                        : QString());
        }
        chart.series << series;
    }
    return chart;
}

TKVChartData TKVTransitionCharts::recommendation() const
{
    TKVChartData chart{TKVChartKind::Recommendation, title(QStringLiteral("Empfehlung und Übergang"), true),
                       QStringLiteral("Schüler"), {}, {}};
    for (const auto &[letter, form] : kRecommendations) {
        int total = 0;
        for (const QString &decision : kForms)
            total += m_figures.Cross(letter, decision);
        if (form.isEmpty()) {
            chart.categories << QStringLiteral("ohne Empfehlung\n") + pupils(total);
            continue;
        }
        const int followed = m_figures.Cross(letter, form);
        QString category = form + QStringLiteral("-Empfehlung\ngefolgt: %1 von %2").arg(followed).arg(total);
        if (followed > 0)
            category += QStringLiteral("\n(%1 %)").arg(PercentText(followed, total));
        chart.categories << category;
    }
    for (int f = 0; f < kForms.size(); ++f) {
        TKVChartSeries series{QStringLiteral("Übergang ") + kForms[f], f, {}, {}};
        for (const auto &[letter, form] : kRecommendations) {
            const int count = m_figures.Cross(letter, kForms[f]);
            series.values << count;
            series.labels << CountText(count);
        }
        chart.series << series;
    }
    return chart;
}

TKVChartData TKVTransitionCharts::history() const
{
    TKVChartData chart{TKVChartKind::History, title(QStringLiteral("Verlauf"), false), QStringLiteral("Anteil am Übergang (%)"),
                       {}, {}};
    for (const TKVYearFigures &year : m_history)
        chart.categories << year.schoolYear + QLatin1Char('\n') + pupils(year.pupils);
    const Stage &transition = kStages.last();
    QList<QList<int>> counts;
    for (const TKVYearFigures &year : m_history)
        counts << stageCounts(year.figures, transition);
    const QStringList names = kForms + QStringList{QStringLiteral("Wiederholer")};
    for (int f = 0; f < names.size(); ++f) {
        TKVChartSeries series{names[f], f, {}, {}};
        for (int y = 0; y < m_history.size(); ++y) {
            const int total = m_history[y].figures.UGTotal();
            series.values << (total > 0 ? 100.0 * counts[y][f] / total : 0.0);
            series.labels << QString();
        }
        chart.series << series;
    }
    return chart;
}

QString TKVTransitionCharts::title(const QString &name, bool withYear) const
{
    QString text = name;
    if (withYear)
        text += m_schoolYear == AllSchoolYears ? QStringLiteral(", alle Schuljahre")
                                               : QStringLiteral(", Schuljahr ") + m_schoolYear;
    if (m_foreignOnly)
        text += QStringLiteral(" (nur ausländische Schüler)");
    return text;
}

void SetChartPainter(TKVChartPainter painter)
{
    chartPainter() = std::move(painter);
}

bool PaintChart(QPainter &painter, const QRectF &target, const QSizeF &layout, const TKVChartData &chart)
{
    if (!chartPainter())
        return false;
    chartPainter()(painter, target, layout, chart);
    return true;
}

void AddChartPage(TKVPageCanvas &canvas, const TKVChartData &chart, const QSizeF &layout)
{
    constexpr double kMargin = 1.5; // cm
    canvas.SetPaper(TKVPageCanvas::A4, true);
    canvas.NewPage();
    QRectF box(QPointF(kMargin, kMargin), canvas.Paper() - QSizeF(2 * kMargin, 2 * kMargin));
    const QSizeF fitted = layout.scaled(box.size(), Qt::KeepAspectRatio);
    box = QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    canvas.Drawing(box, [chart, layout](QPainter &painter, const QRectF &target) {
        PaintChart(painter, target, layout, chart);
    });
}

bool WriteChartFile(const TKVChartData &chart, const QString &fileName, const QSize &size, const QString &producer,
                    QString &error)
{
    if (!chartPainter()) {
        error = QStringLiteral("Diagramme können in diesem Programmteil nicht gezeichnet werden.");
        return false;
    }
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    bool written = false;
    if (suffix == QLatin1String("png"))
        written = writeImage(chart, fileName, size, error);
    else if (suffix == QLatin1String("svg"))
        written = writeSvg(chart, fileName, size, producer, error);
    else if (suffix == QLatin1String("pdf"))
        written = writePdf(chart, fileName, size, producer, error);
    else
        error = QStringLiteral("Diagramme werden als PNG-, SVG- oder PDF-Datei gespeichert; die Endung der Datei "
                               "muss .png, .svg oder .pdf sein.");
    return written;
}
