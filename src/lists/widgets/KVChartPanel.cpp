#include "lists/widgets/KVChartPanel.h"

#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "lists/KVPageCanvas.h"
#include "lists/fKVGmPreview.h"
#include "lists/widgets/KVTransitionChart.h"

#include <QApplication>
#include <QChartView>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QList<std::pair<TKVChartKind, QString>> kTabs{{TKVChartKind::Stages, QStringLiteral("Schulformen")},
                                                     {TKVChartKind::Recommendation, QStringLiteral("Empfehlung und Übergang")},
                                                     {TKVChartKind::History, QStringLiteral("Verlauf")}};

QPushButton *button(const QString &text, const char *name, const QString &tip, QWidget *parent)
{
    auto *result = new QPushButton(text, parent);
    result->setObjectName(QLatin1String(name));
    result->setToolTip(tip);
    result->setAutoDefault(false);
    return result;
}

} // namespace

TKVChartPanel::TKVChartPanel(QWidget *parent)
    : QWidget(parent)
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tcDiagramme"));
    for (const auto &[kind, name] : kTabs) {
        auto *view = new QChartView(new TKVTransitionChart(TKVChartData{kind, {}, {}, {}, {}}), m_tabs);
        view->setRenderHint(QPainter::Antialiasing);
        m_views << view;
        m_tabs->addTab(view, name);
    }
    auto *btKopieren = button(QStringLiteral("Kopieren"), "btKopieren",
                              QStringLiteral("Diagramm als Bild in die Zwischenablage kopieren"), this);
    auto *btSpeichern = button(QStringLiteral("Speichern unter..."), "btSpeichern",
                               QStringLiteral("Diagramm als PNG- oder SVG-Datei speichern"), this);
    auto *btDiagrammDrucken = button(QStringLiteral("Drucken..."), "btDiagrammDrucken",
                                     QStringLiteral("Diagramm drucken"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btKopieren);
    buttons->addWidget(btSpeichern);
    buttons->addWidget(btDiagrammDrucken);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    connect(btKopieren, &QPushButton::clicked, this, &TKVChartPanel::CopyChart);
    connect(btSpeichern, &QPushButton::clicked, this, &TKVChartPanel::SaveChart);
    connect(btDiagrammDrucken, &QPushButton::clicked, this, &TKVChartPanel::PrintChart);
}

void TKVChartPanel::SetCharts(const TKVTransitionCharts &charts)
{
    for (int i = 0; i < m_views.size(); ++i) {
        QChart *old = m_views[i]->chart();
        m_views[i]->setChart(new TKVTransitionChart(charts.Chart(kTabs[i].first)));
        delete old;
    }
}

TKVChartData TKVChartPanel::CurrentChart() const
{
    return static_cast<const TKVTransitionChart *>(CurrentView()->chart())->Data();
}

QChartView *TKVChartPanel::CurrentView() const
{
    return m_views[m_tabs->currentIndex()];
}

void TKVChartPanel::CopyChart()
{
    QApplication::clipboard()->setPixmap(CurrentView()->grab());
}

void TKVChartPanel::SaveChart()
{
    const QString png = QStringLiteral("PNG-Bild (*.png)");
    const QString svg = QStringLiteral("SVG-Grafik (*.svg)");
    QString fileName = KVPrompt().saveOutputFileName(QStringLiteral("Diagramm speichern unter..."),
                                                     CurrentChart().title + QStringLiteral(".png"),
                                                     png + QStringLiteral(";;") + svg);
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".png");
    QString error;
    if (!WriteChartFile(CurrentChart(), fileName, CurrentView()->size(), KVProg().ProductName, error))
        KVPrompt().message(error, QString(), TKVPromptIcon::Error);
}

void TKVChartPanel::PrintChart()
{
    // Through the list preview, which prints the page or saves it as PDF.
    const TKVChartData chart = CurrentChart();
    TKVPageCanvas canvas;
    AddChartPage(canvas, chart, CurrentView()->size());
    TfrmKVGmPreview preview(canvas, chart.title, QStringLiteral("Druckvorschau"), this);
    preview.exec();
}
