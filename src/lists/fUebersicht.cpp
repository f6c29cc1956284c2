#include "lists/fUebersicht.h"

#include "core/KVPrompt.h"
#include "core/KVSound.h"
#include "core/widgets/KVProgramIcon.h"
#include "core/db/KVDbError.h"
#include "entry/KVStringGrid.h"
#include "entry/widgets/KVGridDelegate.h"
#include "lists/KVTransitionFigures.h"
#include "lists/fListPrintouts.h"
#include "lists/widgets/KVChartPanel.h"
#include "model/Data.h"
#include "model/KVAktuell.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QGroupBox *radioPair(QWidget *parent, QRadioButton *first, QRadioButton *second)
{
    auto *box = new QGroupBox(parent);
    auto *layout = new QHBoxLayout(box);
    layout->addWidget(first);
    layout->addWidget(second);
    auto *group = new QButtonGroup(box);
    group->addButton(first);
    group->addButton(second);
    first->setChecked(true);
    return box;
}

QTableWidgetItem *countItem(int count)
{
    auto *item = new QTableWidgetItem(QString::number(count));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

TfrmUebersicht::TfrmUebersicht(TdmData &data, QWidget *parent)
    : QDialog(parent)
    , m_data(data)
{
    setObjectName(QStringLiteral("frmUebersicht"));
    setWindowTitle(QStringLiteral("Statistik"));
    setWindowIcon(ProgramIcon());

    cbSchuljahr = new QComboBox(this);
    cbSchuljahr->setObjectName(QStringLiteral("cbSchuljahr"));
    rbAlle = new QRadioButton(QStringLiteral(" alle"), this);
    rbAlle->setObjectName(QStringLiteral("rbAlle"));
    rbAlle->setToolTip(QStringLiteral("Zahlen für alle Schüler anzeigen"));
    rbAuslaender = new QRadioButton(QStringLiteral(" nur Ausländer"), this);
    rbAuslaender->setObjectName(QStringLiteral("rbAuslaender"));
    rbAuslaender->setToolTip(QStringLiteral("Zahlen nur für ausländische Schüler"));
    rbAbsolut = new QRadioButton(QStringLiteral(" absolut"), this);
    rbAbsolut->setObjectName(QStringLiteral("rbAbsolut"));
    rbProzent = new QRadioButton(QStringLiteral(" Prozent"), this);
    rbProzent->setObjectName(QStringLiteral("rbProzent"));

    m_figures = new TKVStringGrid(FiguresGrid({}, false).first(), QString(), this);
    sgZahlen = new QTableView(this);
    sgZahlen->setObjectName(QStringLiteral("sgZahlen"));
    sgZahlen->setModel(m_figures);
    sgZahlen->setItemDelegate(new TKVGridDelegate(sgZahlen));
    sgZahlen->horizontalHeader()->hide();
    sgZahlen->verticalHeader()->hide();
    sgZahlen->horizontalHeader()->setDefaultSectionSize(52);
    sgZahlen->verticalHeader()->setDefaultSectionSize(22);
    sgZahlen->setColumnWidth(0, 200);
    sgZahlen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgZahlen->setMinimumSize(200 + 8 * 52 + 4, 9 * 22 + 4);

    sgPlaetze = new QTableWidget(0, 3, this);
    sgPlaetze->setObjectName(QStringLiteral("sgPlaetze"));
    sgPlaetze->setHorizontalHeaderLabels(
        {QStringLiteral("Schulname"), QStringLiteral("Elternwunsch"), QStringLiteral("Übergang")});
    sgPlaetze->verticalHeader()->hide();
    sgPlaetze->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    sgPlaetze->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbSchuelerzahl = new QLabel(this);
    lbSchuelerzahl->setObjectName(QStringLiteral("lbSchuelerzahl"));

    auto *btDrucken = new QPushButton(QStringLiteral("Drucken"), this);
    btDrucken->setObjectName(QStringLiteral("btDrucken"));
    btDrucken->setToolTip(QStringLiteral("Übersicht drucken"));
    btDrucken->setAutoDefault(false);
    auto *btSchliessen = new QPushButton(QStringLiteral(" Schließen"), this);
    btSchliessen->setObjectName(QStringLiteral("btSchliessen"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Schuljahr:"), this));
    top->addWidget(cbSchuljahr);
    top->addWidget(radioPair(this, rbAlle, rbAuslaender));
    top->addWidget(radioPair(this, rbAbsolut, rbProzent));
    top->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lbSchuelerzahl);
    buttons->addStretch();
    buttons->addWidget(btDrucken);
    buttons->addWidget(btSchliessen);
    tcUebersicht = new QTabWidget(this);
    tcUebersicht->setObjectName(QStringLiteral("tcUebersicht"));
    auto *numbers = new QWidget(tcUebersicht);
    auto *numbersLayout = new QVBoxLayout(numbers);
    numbersLayout->addWidget(sgZahlen);
    numbersLayout->addWidget(new QLabel(QStringLiteral("Benötigte Plätze bei weiterführenden Schulen"), numbers));
    numbersLayout->addWidget(sgPlaetze, 1);
    tcUebersicht->addTab(numbers, QStringLiteral("Zahlen"));
    m_charts = new TKVChartPanel(tcUebersicht);
    tcUebersicht->addTab(m_charts, QStringLiteral("Diagramme"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tcUebersicht, 1);
    layout->addLayout(buttons);
    resize(900, 680);

    fillSchoolYears();
    RefreshYear();
    connect(cbSchuljahr, &QComboBox::currentTextChanged, this, &TfrmUebersicht::RefreshYear);
    connect(tcUebersicht, &QTabWidget::currentChanged, this, &TfrmUebersicht::refreshCharts);
    for (QRadioButton *button : {rbAlle, rbAuslaender, rbAbsolut, rbProzent})
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                RefreshFigures();
        });
    // The survey always shows the main window's school year and all pupils.
    connect(btDrucken, &QPushButton::clicked, this,
            [this] { PrintList(QStringLiteral("Erhebungsbogen nach Anlage 5"), this); });
    connect(btSchliessen, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmUebersicht::fillSchoolYears()
{
    cbSchuljahr->addItem(AllSchoolYears);
    try {
        for (const QString &year : m_data.StoredSchoolYears())
            if (!year.isEmpty())
                cbSchuljahr->addItem(year);
    } catch (const TKVDbError &) {
        KVPrompt().message(QStringLiteral("Fehler 301: Daten können nicht gelesen werden"), QString(),
                           TKVPromptIcon::Error);
    }
    const int current = cbSchuljahr->findText(KVAktuell().Schuljahr);
    cbSchuljahr->setCurrentIndex(std::max(current, 0));
}

QString TfrmUebersicht::schoolYear() const
{
    return cbSchuljahr->currentText();
}

void TfrmUebersicht::RefreshFigures()
{
    try {
        m_shownFigures = ComputeTransitionFigures(m_data.Database(), schoolYear(), rbAuslaender->isChecked());
        const QList<QStringList> grid = FiguresGrid(m_shownFigures, rbProzent->isChecked());
        QList<TKVStringGrid::Row> rows;
        for (qsizetype row = 1; row < grid.size(); ++row)
            rows.append({grid[row], TKVStringGrid::Computed});
        m_figures->SetRows(rows);
    } catch (const TKVDbError &error) {
        KVPrompt().message(error.Message(), QString(), TKVPromptIcon::Error);
        return;
    }
    m_chartsCurrent = false;
    refreshCharts();
}

void TfrmUebersicht::refreshCharts()
{
    if (m_chartsCurrent || tcUebersicht->currentWidget() != m_charts)
        return;
    const bool foreign = rbAuslaender->isChecked();
    try {
        if (!m_history || m_historyForeign != foreign) {
            m_history = TKVTransitionCharts::LoadHistory(m_data.Database(), foreign);
            m_historyForeign = foreign;
        }
    } catch (const TKVDbError &error) {
        KVPrompt().message(error.Message(), QString(), TKVPromptIcon::Error);
        return;
    }
    m_charts->SetCharts(TKVTransitionCharts(m_shownFigures, *m_history, schoolYear(), foreign));
    m_chartsCurrent = true;
}

void TfrmUebersicht::RefreshYear()
{
    RefreshFigures();
    try {
        const QList<TKVSchoolPlaces> places = SchoolPlaces(m_data.Database(), schoolYear());
        sgPlaetze->setRowCount(int(places.size()));
        for (int row = 0; row < places.size(); ++row) {
            sgPlaetze->setItem(row, 0, new QTableWidgetItem(places[row].school));
            sgPlaetze->setItem(row, 1, countItem(places[row].wish));
            sgPlaetze->setItem(row, 2, countItem(places[row].registration));
        }
        lbSchuelerzahl->setText(QStringLiteral("Schülerzahl:  ")
                                + QString::number(PupilCount(m_data.Database(), schoolYear())));
    } catch (const TKVDbError &error) {
        KVPrompt().message(error.Message(), QString(), TKVPromptIcon::Error);
    }
    PlaySignal(QStringLiteral("signal"));
}

void ShowStatistics(QWidget *parent)
{
    TfrmUebersicht window(dmData(), parent);
    window.exec();
}
