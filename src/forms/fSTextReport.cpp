/*
 * Shows a form template merged with the student table's current record, or an assessment list, in
 * a page view with print, navigation, field-marker and zoom controls. The table's row changes are
 * wired to showCurrentPupil, which merges the report again; showDocument then hands the document
 * to the view and refreshes the label, navigation and status. Open must run before exec so that
 * the template or list exists. print hands the report to TfrmSTextReportPrint while m_busy is set.
 * ShowFormReport and ShowFormTemplate build, open and run the dialog modally.
 */
#include "forms/fSTextReport.h"

#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/KVWaitCursor.h"
#include "core/db/KVTable.h"
#include "core/widgets/KVProgramIcon.h"
#include "document/KVDocument.h"
#include "document/widgets/KVPageView.h"
#include "entry/KVPupilLabel.h"
#include "forms/KVFormReport.h"
#include "forms/fSTextReportPrint.h"
#include "model/Data.h"
#include "model/KVAktuell.h"
#include "model/kvSchule.h"
#include "safety/fOptions.h"

#include <QDate>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Open compares its list name against this to build the assessment list instead of a single
// pupil's form.
const QString kAssessmentList = QStringLiteral("Gutachtenliste");

} // namespace

// m_report reads the data module's current record. Open passes the raw pointer of m_ownHeader to
// LoadTemplate, so the header lives as long as the dialog.
TfrmSTextReport::TfrmSTextReport(TdmData &data, TKVProg &prog, QWidget *parent)
    : QDialog(parent)
    , m_data(data)
    , m_prog(prog)
    , m_ownHeader(ReadOwnFormHeader(prog.OwnFormHeader, prog.FormHeaderFile))
    , m_report(std::make_unique<TKVFormReport>(data.CurrentRecordReader()))
{
    setObjectName(QStringLiteral("frmSTextReport"));
    setWindowTitle(QStringLiteral("DozerEVAD"));
    setWindowIcon(ProgramIcon());
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    resize(1000, 760);

    m_view = new KVPageView(this);
    m_view->setObjectName(QStringLiteral("wpPreview"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createTopPanel());
    // Stretch factor 1 gives the page view all the height the top panel and status bar leave.
    layout->addWidget(m_view, 1);
    createStatusBar(layout);

    // Prior and Next only move the table; this connection does the re-merge and redraw, skipping
    // it while m_busy is set.
    connect(&data.tbDaten(), &TKVTable::currentRowChanged, this, [this] {
        if (!m_busy)
            showCurrentPupil();
    });
}

TfrmSTextReport::~TfrmSTextReport() = default;

// pnOben is assigned first because the toolButton lambda parents every tool button to it.
QWidget *TfrmSTextReport::createTopPanel()
{
    pnOben = new QWidget(this);
    pnOben->setObjectName(QStringLiteral("pnOben"));
    const auto toolButton = [this](const char *name, const QString &caption, const QString &hint) {
        auto *button = new QToolButton(pnOben);
        button->setObjectName(QLatin1String(name));
        button->setText(caption);
        button->setToolTip(hint);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    btDrucken = new QPushButton(QStringLiteral("Drucken"), pnOben);
    btDrucken->setObjectName(QStringLiteral("btDrucken"));
    btDrucken->setToolTip(QStringLiteral("Formular drucken"));
    // With autoDefault off on both push buttons, Enter triggers neither printing nor closing.
    btDrucken->setAutoDefault(false);
    auto *btSchliessen = new QPushButton(QStringLiteral(" Schließen"), pnOben);
    btSchliessen->setObjectName(QStringLiteral("btSchliessen"));
    btSchliessen->setAutoDefault(false);
    btVorheriger = toolButton("btVorheriger", QStringLiteral("vorheriger Schüler"), QStringLiteral("vorheriger Schüler"));
    btVorheriger->setArrowType(Qt::LeftArrow);
    btVorheriger->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btNaechster = toolButton("btNaechster", QStringLiteral("nächster Schüler"), QStringLiteral("nächster Schüler"));
    btNaechster->setArrowType(Qt::RightArrow);
    btNaechster->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    lbName = new QLabel(pnOben);
    lbName->setObjectName(QStringLiteral("lbName"));
    QFont bold = lbName->font();
    bold.setBold(true);
    lbName->setFont(bold);

    QToolButton *btEinstellungen = toolButton("btEinstellungen", QStringLiteral("Einstellungen"),
                                              QStringLiteral("Allgemeine Einstellungen zur Deredozidivozidivevirev"));
    // New dates or schools of the options show at once: the pupil's fields are merged again.
    connect(btEinstellungen, &QToolButton::clicked, this, [this] {
        // Only in pupil mode; a list built by Open is left as it is.
        if (TfrmOptions::Run(m_prog, this) && !m_listMode)
            showCurrentPupil();
    });
    btFeldmarken = toolButton("btFeldmarken", QStringLiteral("[ ] Feldmarken"),
                              QStringLiteral("Feldmarken anzeigen oder ausblenden\n\n"
                                             "Felder in Kopf- und Fußzeile werden automatisch ausgefüllt.\n"
                                             "Die roten Feldmarken dürfen nicht gelöscht werden."));
    // Checkable, so toggleFieldMarkers reads the new state from isChecked after each click.
    btFeldmarken->setCheckable(true);
    QToolButton *btZoom100 = toolButton("btZoom100", QStringLiteral("Zoom 100%"), QStringLiteral("Zoom 100%"));
    QToolButton *btSeitenbreite = toolButton("btSeitenbreite", QStringLiteral("Zoom Seitenbreite"),
                                             QStringLiteral("Zoom Seitenbreite"));
    QToolButton *btGanzeSeite = toolButton("btGanzeSeite", QStringLiteral("Zoom ganze Seite"),
                                           QStringLiteral("Zoom ganze Seite"));

    auto *layout = new QHBoxLayout(pnOben);
    layout->setContentsMargins(5, 4, 5, 4);
    layout->setSpacing(2);
    layout->addWidget(btDrucken);
    layout->addWidget(btSchliessen);
    layout->addSpacing(12);
    layout->addWidget(btVorheriger);
    layout->addWidget(btNaechster);
    layout->addSpacing(8);
    layout->addWidget(lbName);
    layout->addStretch();
    // The settings, marker and zoom buttons sit right of the stretch, at the panel's far end.
    for (QToolButton *button : {btEinstellungen, btFeldmarken, btZoom100, btSeitenbreite, btGanzeSeite})
        layout->addWidget(button);

    connect(btDrucken, &QPushButton::clicked, this, &TfrmSTextReport::print);
    connect(btSchliessen, &QPushButton::clicked, this, &QDialog::reject);
    connect(btVorheriger, &QToolButton::clicked, this, [this] { m_data.tbDaten().Prior(); });
    connect(btNaechster, &QToolButton::clicked, this, [this] { m_data.tbDaten().Next(); });
    connect(btFeldmarken, &QToolButton::clicked, this, &TfrmSTextReport::toggleFieldMarkers);
    connect(btZoom100, &QToolButton::clicked, this, [this] { m_view->setZoom(KVPageView::Zoom::Percent100); });
    connect(btSeitenbreite, &QToolButton::clicked, this, [this] { m_view->setZoom(KVPageView::Zoom::PageWidth); });
    connect(btGanzeSeite, &QToolButton::clicked, this, [this] { m_view->setZoom(KVPageView::Zoom::WholePage); });
    return pnOben;
}

// Four labels of at least 80 pixels each; only the last has stretch factor 1 and takes the width
// left over.
void TfrmSTextReport::createStatusBar(QLayout *layout)
{
    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("sbStatus"));
    status->setSizeGripEnabled(false);
    for (int i = 0; i < 4; ++i) {
        m_statusPanels[i] = new QLabel(status);
        m_statusPanels[i]->setObjectName(QStringLiteral("sbPanel%1").arg(i + 1));
        m_statusPanels[i]->setMinimumWidth(80);
        status->addWidget(m_statusPanels[i], i == 3 ? 1 : 0);
    }
    layout->addWidget(status);
}

// listMode is stored first because updateNavigation, reached through showDocument, reads it. An
// empty or missing template path leaves the report and the window title as they were. A list may
// also be built after a template in the same call.
void TfrmSTextReport::Open(const QString &templatePath, bool listMode, const QString &listName)
{
    m_listMode = listMode;
    if (!templatePath.isEmpty() && QFileInfo(templatePath).isFile()) {
        const TKVWaitCursor wait;
        // A template that cannot be read shows what could be read of it.
        m_report->LoadTemplate(templatePath, m_ownHeader.get());
        setWindowTitle(QStringLiteral("Vorschau - [") + QFileInfo(templatePath).fileName() + QLatin1Char(']'));
    }
    if (listName == kAssessmentList) {
        const TKVWaitCursor wait;
        m_report->BuildAssessmentList(m_data.tbDaten(), KVAktuell().Schuljahr);
    }
    // lbName is hidden together with the arrows, so a list shows no pupil name.
    for (QWidget *navigation : {static_cast<QWidget *>(btVorheriger), static_cast<QWidget *>(btNaechster),
                                static_cast<QWidget *>(lbName)})
        navigation->setVisible(!listMode);
    showDocument();
}

// Merges the report for the table's current record and then shows it; the wait cursor covers both
// steps.
void TfrmSTextReport::showCurrentPupil()
{
    const TKVWaitCursor wait;
    m_report->Merge();
    showDocument();
}

void TfrmSTextReport::showDocument()
{
    TKVTable &table = m_data.tbDaten();
    // An empty table gives an empty label instead of calling PupilLabel.
    lbName->setText(table.IsEmpty() ? QString() : PupilLabel(table));
    m_view->setDocument(&m_report->Document());
    updateNavigation();
    updateStatus();
}

// Example with 3 records: row 0 hides only the previous button, row 2 hides only the next one, and
// row 1 shows both. With no current row (-1) or an empty table, both are hidden. In list mode
// nothing changes, so the buttons stay hidden as Open left them.
void TfrmSTextReport::updateNavigation()
{
    if (m_listMode)
        return;
    const TKVTable &table = m_data.tbDaten();
    btVorheriger->setVisible(table.CurrentRow() > 0);
    btNaechster->setVisible(table.CurrentRow() >= 0 && table.CurrentRow() < table.RecordCount() - 1);
}

void TfrmSTextReport::updateStatus()
{
    // Panel 0 shows today's date as day.month.year without leading zeros. Panel 2 is emptied, and
    // panel 3 counts the table's records.
    m_statusPanels[0]->setText(QDate::currentDate().toString(QStringLiteral("d.M.yyyy")));
    m_statusPanels[2]->clear();
    m_statusPanels[3]->setText(QString::number(m_data.tbDaten().RecordCount()) + QStringLiteral(" Schüler ausgewählt"));
}

// Passing the document again makes the view show the changed markers.
void TfrmSTextReport::toggleFieldMarkers()
{
    m_report->SetFieldMarkersVisible(btFeldmarken->isChecked());
    m_view->setDocument(&m_report->Document());
}

// The marker state is saved and the markers turned off, so the print dialog works on a report
// without them. The pupil controls are hidden, and the view and print button are disabled for the
// run.
void TfrmSTextReport::print()
{
    const bool markers = m_report->FieldMarkersVisible();
    if (markers) {
        m_report->SetFieldMarkersVisible(false);
        m_view->setDocument(&m_report->Document());
    }
    for (QWidget *control : {static_cast<QWidget *>(lbName), static_cast<QWidget *>(btVorheriger),
                             static_cast<QWidget *>(btNaechster)})
        control->hide();
    btDrucken->setEnabled(false);
    m_view->setEnabled(false);
    // While true, the table's row-change handler skips showCurrentPupil, so the report being
    // printed is not merged anew by this dialog.
    m_busy = true;
    {
        // The inner scope destroys the print dialog before the preview's controls are restored.
        TfrmSTextReportPrint dialog(*m_report, m_data, m_prog.ProductName, this);
        dialog.exec();
    }
    m_busy = false;
    // Only the label is restored here; the arrow buttons come back through updateNavigation inside
    // showCurrentPupil.
    lbName->setVisible(!m_listMode);
    btDrucken->setEnabled(true);
    m_view->setEnabled(true);
    // The user's marker choice returns before the re-merge, so the redrawn pages show it again.
    m_report->SetFieldMarkersVisible(markers);
    // A run over all pupils leaves the table on the first one.
    showCurrentPupil();
}

namespace {

// Letters and forms of a school that has not entered its name carry the
// sample letterhead: said once per school and run, before the first of them.
void warnOfDefaultSchoolName()
{
    // Holds the settings file warned about last, for the program's run. Switching to another
    // settings file that still has the sample name warns again.
    static QString warnedFor;
    const TKVSchule &school = KVSchule();
    // No warning when the school has its own name or this settings file was already warned about.
    if (!school.HasDefaultName() || warnedFor == school.SettingsFile)
        return;
    warnedFor = school.SettingsFile;
    KVPrompt().message(QStringLiteral("Name und Anschrift der Schule sind noch nicht eingegeben: Briefe und Formulare "
                                      "zeigen deshalb die Musterangaben (\"")
                           + school.Schulname1
                           + QStringLiteral("\").\r\n\r\nBitte tragen Sie die Daten Ihrer Schule unter "
                                            "Extras>Schuldaten... ein."),
                       KVProg().ProductName, TKVPromptIcon::Warning);
}

} // namespace

void ShowFormReport(const QString &templatePath, bool listMode, const QString &listName, QWidget *parent)
{
    // Warns only for pupil forms, not lists, and before the preview opens.
    if (!listMode)
        warnOfDefaultSchoolName();
    TfrmSTextReport preview(dmData(), KVProg(), parent);
    preview.Open(templatePath, listMode, listName);
    // The maximised state is set before exec, so the modal preview opens maximised.
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.exec();
}

bool ShowFormTemplate(const QString &templatePath, QWidget *parent)
{
    // Checked here so that a missing template is reported instead of a preview opening without it.
    if (!QFileInfo(templatePath).isFile()) {
        KVPrompt().message(QStringLiteral("Die Formularvorlage wurde nicht gefunden.\r\n\r\n") + templatePath
                           + QStringLiteral("\r\n\r\nBitte installieren Sie das Programm neu"));
        return false;
    }
    ShowFormReport(templatePath, false, QString(), parent);
    return true;
}
