/*
 * Shows the printed list of modules in a modal print preview, with a filter bar over the
 * collection's shared area and level, zoom buttons, printing and PDF export. A TKVTBListReport
 * holds the laid-out pages and is rebuilt whenever the filter changes. The preview widget asks it
 * to paint through paintRequested, and the status bar shows its page and module counts. Deleting a
 * page from the context menu changes the report in place; the preview and the counts are then
 * refreshed. Printing, or a successfully written PDF, closes the dialog with accept.
 */
#include "textmodules/fTBPreviewFR.h"

#include "core/KVGermanLanguage.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/widgets/KVProgramIcon.h"
#include "textmodules/KVTBListReport.h"
#include "textmodules/KVTextbau.h"
#include "textmodules/widgets/KVTBFilterBar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

TfrmTBPreviewFR::TfrmTBPreviewFR(TKVTextbausteine &collection, QWidget *parent)
    : QDialog(parent)
    , m_collection(collection)
    , m_printer(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("frmTBPreviewFR"));
    setWindowTitle(QStringLiteral(" Textbausteinliste Druckvorschau"));
    setWindowIcon(ProgramIcon());
    resize(900, 760);

    // The report draws from the sheet's corner.
    m_printer.setFullPage(true);
    // A4 portrait with zero margins, so page coordinates start at the edge of the sheet.
    m_printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    m_filter = new TKVTBFilterBar(collection, TKVTBFilterBar::LevelControl::ListWithAll, this);
    m_filter->Reload();
    // Makes a button and adds it to the bar in call order. autoDefault is off, so Enter in the
    // dialog does not press any of them.
    const auto button = [this, bar](const char *name, const QString &caption) {
        auto *pushButton = new QPushButton(caption, this);
        pushButton->setObjectName(QString::fromLatin1(name));
        pushButton->setAutoDefault(false);
        bar->addWidget(pushButton);
        return pushButton;
    };
    bar->addWidget(m_filter, 1);
    QPushButton *btZoom100 = button("btZoom100", QStringLiteral("100 %"));
    QPushButton *btSeitenbreite = button("btSeitenbreite", QStringLiteral("Seitenbreite"));
    QPushButton *btGanzeSeite = button("btGanzeSeite", QStringLiteral("Ganze Seite"));
    bar->addSpacing(16);
    QPushButton *btDrucken = button("btDrucken", QStringLiteral("Drucken"));
    QPushButton *btPDF = button("btPDF", QStringLiteral("PDF"));
    QPushButton *btSchliessen = button("btSchliessen", QStringLiteral(" Schließen"));
    layout->addLayout(bar);

    m_preview = new QPrintPreviewWidget(&m_printer, this);
    m_preview->setObjectName(QStringLiteral("pvListe"));
    m_preview->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_preview, 1);

    auto *status = new QStatusBar(this);
    lbSeiten = new QLabel(status);
    lbSeiten->setObjectName(QStringLiteral("lbSeiten"));
    lbAnzahl = new QLabel(status);
    lbAnzahl->setObjectName(QStringLiteral("lbAnzahl"));
    status->addWidget(lbSeiten);
    status->addWidget(lbAnzahl);
    layout->addWidget(status);

    // The preview calls this whenever it needs pages, passing its own printer. m_report must
    // therefore exist before the first updatePreview, and rebuild at the end of the constructor
    // makes sure of that.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) { m_report->Print(*printer); });
    connect(m_preview, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        QAction *deletePage = menu.addAction(QStringLiteral("aktuelle Seite löschen"), this,
                                             &TfrmTBPreviewFR::deleteCurrentPage);
        // Deleting is offered only while more than one page remains, so this menu can never empty
        // the report.
        deletePage->setEnabled(m_report->PageCount() > 1);
        menu.exec(m_preview->mapToGlobal(pos));
    });
    // Connected only after the Reload above, so rebuild first runs at the end of the constructor,
    // when the preview and the labels exist.
    connect(m_filter, &TKVTBFilterBar::filterChanged, this, &TfrmTBPreviewFR::rebuild);
    connect(btZoom100, &QPushButton::clicked, this, [this] {
        m_preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
        m_preview->setZoomFactor(1.0);
    });
    connect(btSeitenbreite, &QPushButton::clicked, m_preview, &QPrintPreviewWidget::fitToWidth);
    connect(btGanzeSeite, &QPushButton::clicked, m_preview, &QPrintPreviewWidget::fitInView);
    connect(btDrucken, &QPushButton::clicked, this, &TfrmTBPreviewFR::print);
    connect(btPDF, &QPushButton::clicked, this, &TfrmTBPreviewFR::exportPdf);
    connect(btSchliessen, &QPushButton::clicked, this, &QDialog::reject);
    rebuild();
}

TfrmTBPreviewFR::~TfrmTBPreviewFR() = default;

// Replaces the report with one built from the collection's current area and level, which the
// filter bar shares. The unique_ptr frees the old report, and the preview repaints from the new
// one. The product name is empty when no KVProg is present.
void TfrmTBPreviewFR::rebuild()
{
    const QString productName = HasKVProg() ? KVProg().ProductName : QString();
    m_report = std::make_unique<TKVTBListReport>(
        ModulesForList(m_collection, m_collection.CurrentArea, m_collection.CurrentLevel), m_collection.CurrentArea,
        productName);
    m_preview->updatePreview();
    showCounts();
}

void TfrmTBPreviewFR::showCounts()
{
    const int pages = m_report->PageCount();
    // CountedNoun picks the singular for one page and the plural otherwise.
    lbSeiten->setText(CountedNoun(pages, QStringLiteral("Seite"), QStringLiteral("Seiten")));
    lbAnzahl->setText(QString::number(m_report->ModuleCount()) + QStringLiteral(" Textbausteine"));
}

void TfrmTBPreviewFR::deleteCurrentPage()
{
    // currentPage counts from 1, while DeletePage takes a zero-based index: with page 3 on screen,
    // DeletePage(2) removes it.
    m_report->DeletePage(m_preview->currentPage() - 1);
    m_preview->updatePreview();
    showCounts();
}

void TfrmTBPreviewFR::print()
{
    QPrintDialog dialog(&m_printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_printer.setFullPage(true); // the report draws from the sheet's corner, whatever the dialog chose
    m_report->Print(m_printer);
    // Printing ends the preview; a cancelled print dialog leaves it open.
    accept();
}

void TfrmTBPreviewFR::exportPdf()
{
    const QString fileName = KVPrompt().saveOutputFileName(
        QStringLiteral("PDF-Datei speichern unter..."),
        JoinPath(SpecialFolder(TKVSpecialFolder::Documents), QStringLiteral("Textbausteine.pdf")),
        QStringLiteral("PDF-Datei (*.pdf)"));
    // An empty name means the save dialog was cancelled.
    if (fileName.isEmpty())
        return;
    // On a failed write the user is told and the preview stays open; only a successful write
    // closes it.
    if (!m_report->WritePdf(fileName)) {
        KVPrompt().message(QStringLiteral("Die PDF-Datei \"") + fileName + QStringLiteral("\" konnte nicht gespeichert werden."),
                           QString(), TKVPromptIcon::Error);
        return;
    }
    accept();
}

void ShowModuleList(TKVTextbausteine &collection, QWidget *parent)
{
    // Modal and on the stack, so the dialog and its report are gone when exec returns.
    TfrmTBPreviewFR preview(collection, parent);
    preview.exec();
}
