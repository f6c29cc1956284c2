/*
 * Performs the output step of the form preview: printing, one PDF, or a ZIP with one PDF per
 * pupil, for the current pupil or every record of the student table. Each action first asks for a
 * printer or file name, and for a run over all pupils it checks the selected justifications. It
 * then disables the dialog through setRunning and hands the report and table to a TKVFormOutput,
 * which reports progress through a TKVProgressBar. Two function-local statics persist across
 * dialogs: the folder of the last saved file and a replaceable printer setup that ChoosePrinter
 * consults before the system print dialog.
 */
#include "forms/fSTextReportPrint.h"

#include "core/KVPaths.h"
#include "core/KVPrompt.h"
#include "core/KVProgress.h"
#include "core/KVWaitCursor.h"
#include "core/db/KVDbError.h"
#include "core/db/KVTable.h"
#include "core/widgets/KVProgramIcon.h"
#include "document/KVDocument.h"
#include "forms/KVFileViewer.h"
#include "forms/KVFormOutput.h"
#include "forms/KVFormReport.h"
#include "forms/KVPupilPdfZip.h"
#include "forms/KVSelectionCheck.h"
#include "model/Data.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// Where the last file of this run went; the user's documents folder before that.
QString &lastOutputFolder()
{
    // Empty until askFileName stores a folder; shared by every dialog for the program's run.
    static QString folder;
    return folder;
}

TKVPrinterSetup &installedSetup()
{
    // An empty std::function by default, which makes ChoosePrinter fall back to QPrintDialog.
    static TKVPrinterSetup setup;
    return setup;
}

// The dialog's progress bar; the window is redrawn between pupils.
class TKVProgressBar : public TKVProgress
{
public:
    explicit TKVProgressBar(QProgressBar &bar)
        : m_bar(bar)
    {
    }

    // The text argument is ignored. A range of at least 0..1 keeps QProgressBar out of its
    // busy-indicator mode when the maximum is 0.
    void start(const QString &, int maximum) override
    {
        m_bar.setRange(0, qMax(1, maximum));
        m_bar.setValue(0);
        m_bar.show();
        // Repaints without handling clicks or keys, so the disabled dialog stays unchanged while
        // the run holds the event loop.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    bool step(int position, const QString & = {}) override
    {
        m_bar.setValue(position);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Returns true at every step.
        return true;
    }
    void finish() override {}

private:
    QProgressBar &m_bar;
};

} // namespace

bool ChoosePrinter(QPrinter &printer, QWidget *parent, bool pageRange)
{
    // A non-empty installed setup decides alone, and the print dialog is then not shown.
    if (installedSetup())
        return installedSetup()(printer, parent);
    QPrintDialog dialog(&printer, parent);
    // Without a page range the printout goes out whole: no selection either.
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile
                                                       | QAbstractPrintDialog::PrintShowPageSize;
    if (pageRange) {
        options |= QAbstractPrintDialog::PrintPageRange;
        // setMinMax limits the selectable range to the printer's current from/to pages.
        dialog.setMinMax(printer.fromPage(), printer.toPage());
    }
    dialog.setOptions(options);
    return dialog.exec() == QDialog::Accepted;
}

TKVPrinterSetup InstallPrinterSetup(TKVPrinterSetup setup)
{
    // std::exchange stores the new setup and returns the old one, so a caller can reinstall it
    // afterwards.
    return std::exchange(installedSetup(), std::move(setup));
}

// report and data are held by reference, so both must outlive the dialog; TfrmSTextReport::print
// runs it inside its own scope.
TfrmSTextReportPrint::TfrmSTextReportPrint(TKVFormReport &report, TdmData &data, const QString &producer,
                                           QWidget *parent)
    : QDialog(parent)
    , m_report(report)
    , m_data(data)
    , m_producer(producer)
{
    const TKVTable &pupils = data.tbDaten();
    setObjectName(QStringLiteral("frmSTextReportPrint"));
    setWindowTitle(QStringLiteral("Drucken"));
    setWindowIcon(ProgramIcon());

    rbAktuell = new QRadioButton(QStringLiteral(" aktueller Schüler"), this);
    rbAktuell->setObjectName(QStringLiteral("rbAktuell"));
    rbAktuell->setChecked(true);
    // The count is taken once here; the caption does not follow later table changes.
    rbAlle = new QRadioButton(QStringLiteral("Seriendruck für alle ") + QString::number(pupils.RecordCount())
                                  + QStringLiteral(" Schüler"),
                              this);
    rbAlle->setObjectName(QStringLiteral("rbAlle"));
    cbEinAuftrag = new QCheckBox(QStringLiteral(" Seriendruck zu einem Druckauftrag zusammenfassen"), this);
    cbEinAuftrag->setObjectName(QStringLiteral("cbEinAuftrag"));
    cbEinAuftrag->setToolTip(QStringLiteral("Alle Einzelformulare werden zusammengefasst und als ein Druckauftrag an den "
                                            "Drucker gesendet.\nBei Problemen mit dem Drucker bitte abschalten."));
    // Hidden until rbAlle is checked. Its toggled signal then drives the visibility both ways.
    cbEinAuftrag->hide();
    auto *lbAuswahl = new QLabel(QStringLiteral("Auswahl über Filter im Hauptfenster"), this);
    lbAuswahl->setObjectName(QStringLiteral("lbAuswahl"));
    pbFortschritt = new QProgressBar(this);
    pbFortschritt->setObjectName(QStringLiteral("pbFortschritt"));
    pbFortschritt->setTextVisible(false);
    pbFortschritt->hide();

    const auto button = [this](const char *name, const QString &caption) {
        auto *pushButton = new QPushButton(caption, this);
        pushButton->setObjectName(QLatin1String(name));
        pushButton->setAutoDefault(false);
        return pushButton;
    };
    btDrucken = button("btDrucken", QStringLiteral(" Drucken"));
    // All buttons have autoDefault off and only Drucken is default, so Enter prints.
    btDrucken->setDefault(true);
    btAbbrechen = button("btAbbrechen", QStringLiteral(" Abbrechen"));
    btPDF = button("btPDF", QStringLiteral("PDF"));
    btZIP = button("btZIP", QStringLiteral("PDF je Schüler (ZIP)..."));
    btZIP->setToolTip(QStringLiteral("Für jeden ausgewählten Schüler eine eigene PDF-Datei, alle in einer ZIP-Datei"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(rbAktuell);
    layout->addWidget(rbAlle);
    layout->addWidget(cbEinAuftrag);
    layout->addWidget(lbAuswahl);
    layout->addWidget(pbFortschritt);
    layout->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btPDF);
    buttons->addWidget(btZIP);
    buttons->addStretch();
    buttons->addWidget(btDrucken);
    buttons->addWidget(btAbbrechen);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    connect(rbAlle, &QRadioButton::toggled, cbEinAuftrag, &QCheckBox::setVisible);
    connect(btDrucken, &QPushButton::clicked, this, &TfrmSTextReportPrint::print);
    connect(btAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(btPDF, &QPushButton::clicked, this, &TfrmSTextReportPrint::writePdf);
    connect(btZIP, &QPushButton::clicked, this, &TfrmSTextReportPrint::writeZip);
    // Applies the list-mode rules to rbAlle and btZIP before the dialog is shown.
    setRunning(false);
}

// Every button and choice is disabled during a run, Abbrechen included, so the run cannot be left
// midway from this dialog.
void TfrmSTextReportPrint::setRunning(bool running)
{
    const QList<QWidget *> controls{btDrucken, btPDF, btZIP, btAbbrechen, rbAktuell, rbAlle, cbEinAuftrag};
    for (QWidget *control : controls)
        control->setEnabled(!running);
    // The list holds every pupil already: it goes out once, and has no pupils' files.
    rbAlle->setEnabled(!running && !m_report.IsList());
    btZIP->setEnabled(!running && !m_report.IsList());
    // The bar is hidden after a run; TKVProgressBar::start shows it again when a run over all
    // pupils begins.
    if (!running)
        pbFortschritt->hide();
}

// A database error is shown and counts as stopping. With no findings, the run goes ahead without a
// prompt. Otherwise Abbrechen is the default button, so Enter stops, and only the first button
// returns true.
bool TfrmSTextReportPrint::confirmRunOverAll()
{
    QList<TKVPupilFindings> found;
    try {
        found = CheckSelectedJustifications(m_data.Database(), m_data.tbDaten());
    } catch (const TKVDbError &error) {
        KVPrompt().message(error.Message(), QString(), TKVPromptIcon::Error);
        return false;
    }
    if (found.isEmpty())
        return true;
    TKVTaskDialog findings;
    findings.title = windowTitle();
    findings.icon = TKVPromptIcon::Warning;
    findings.instruction = QStringLiteral("In den Begründungen der ausgewählten Schüler ist etwas aufgefallen.");
    findings.content = FindingsText(found, 20);
    findings.buttons = {QStringLiteral("Trotzdem fortfahren"), QStringLiteral("Abbrechen")};
    findings.defaultButton = 1;
    return KVPrompt().taskDialog(findings) == findings.buttons.first();
}

// The class comes from the table's current record, so a run over all pupils is named after that
// record's class. Without a template, the list name is used instead.
QString TfrmSTextReportPrint::proposedFileName(const QString &extension) const
{
    const TKVTable &pupils = m_data.tbDaten();
    const QString form = m_report.Template() ? QFileInfo(m_report.Template()->fileName()).completeBaseName()
                                             : QStringLiteral("Gutachtenliste");
    const QString who = rbAlle->isChecked()
        ? pupils.FieldValue(QStringLiteral("Klasse")).toString()
        : pupils.FieldValue(QStringLiteral("Name")).toString() + QLatin1Char(' ')
            + pupils.FieldValue(QStringLiteral("Vorname")).toString();
    QString &folder = lastOutputFolder();
    // On first use this falls back to the user's documents folder, which is kept as the remembered
    // one.
    if (folder.isEmpty())
        folder = SpecialFolder(TKVSpecialFolder::Documents);
    return JoinPath(folder, PortableFileName({form, who}, QLatin1Char(' '), extension));
}

QString TfrmSTextReportPrint::askFileName(const QString &extension, const QString &filter)
{
    QString fileName = KVPrompt().saveOutputFileName(QStringLiteral("Dokument speichern unter..."),
                                                     proposedFileName(extension), filter,
                                                     m_report.Template() ? m_report.Template()->fileName() : QString());
    if (fileName.isEmpty())
        return fileName;
    // A name without a suffix gets the extension: "Bericht" becomes "Bericht.pdf", while
    // "Bericht.txt" stays as typed.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QLatin1Char('.') + extension;
    // Remembered so that the next proposal, in this or a later dialog, starts in the same folder.
    lastOutputFolder() = QFileInfo(fileName).absolutePath();
    return fileName;
}

void TfrmSTextReportPrint::reportWritten(const QString &fileName)
{
    const QFileInfo file(fileName);
    TKVTaskDialog done;
    done.icon = TKVPromptIcon::Information;
    done.instruction = QStringLiteral("Datei gespeichert");
    // Name and folder are HTML-escaped because the content is HTML; the folder uses native
    // separators.
    done.content = QStringLiteral("Die Datei<br><br><b>%1</b><br><br>wurde in folgendem Ordner gespeichert:<br><br><b>%2</b>")
                       .arg(file.fileName().toHtmlEscaped(), QDir::toNativeSeparators(file.absolutePath()).toHtmlEscaped());
    const QString openFile = QStringLiteral("Datei öffnen");
    const QString openFolder = QStringLiteral("Ordner öffnen");
    done.buttons = {openFile, openFolder, QStringLiteral("Schließen")};
    const QString chosen = KVPrompt().taskDialog(done);
    // Closing, or any other result, does nothing further.
    if (chosen == openFile)
        OpenInViewer(file.absoluteFilePath());
    else if (chosen == openFolder)
        OpenInViewer(file.absolutePath());
}

void TfrmSTextReportPrint::reportFailure(const TKVFormOutput &output, const QString &fileName)
{
    if (!output.ErrorString().isEmpty()) // empty when the user stopped the run
        KVPrompt().message(output.ErrorString() + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(fileName), QString(),
                           TKVPromptIcon::Error);
}

// The printer is chosen before the justification check. Cancelling either step leaves the dialog
// open for another choice.
void TfrmSTextReportPrint::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("KVS Formular"));
    const bool all = rbAlle->isChecked();
    if (!ChoosePrinter(printer, this) || (all && !confirmRunOverAll()))
        return;
    setRunning(true);
    TKVFormOutput output(m_report, m_data.tbDaten(), m_producer);
    bool printed = false;
    if (all) {
        // Only a run over all pupils shows progress; a single pupil prints without the bar.
        TKVProgressBar progress(*pbFortschritt);
        printed = output.PrintAll(printer, cbEinAuftrag->isChecked(), progress);
    } else {
        printed = output.PrintCurrent(printer);
    }
    setRunning(false);
    // A failure is reported, but the dialog is still accepted afterwards.
    if (!printed)
        KVPrompt().message(output.ErrorString(), QString(), TKVPromptIcon::Error);
    accept();
}

void TfrmSTextReportPrint::writePdf()
{
    // Unlike print, the file name is asked for before the check, so a cancelled file dialog skips
    // the check.
    const QString fileName = askFileName(QStringLiteral("pdf"), QStringLiteral("PDF-Datei (*.pdf)"));
    const bool all = rbAlle->isChecked();
    if (fileName.isEmpty() || (all && !confirmRunOverAll()))
        return;
    bool written = false;
    TKVFormOutput output(m_report, m_data.tbDaten(), m_producer);
    {
        // The wait cursor and the disabled state cover only the writing and end before the result
        // dialogs appear.
        const TKVWaitCursor wait;
        setRunning(true);
        if (all) {
            TKVProgressBar progress(*pbFortschritt);
            written = output.WriteAllPdf(fileName, progress);
        } else {
            written = output.WriteCurrentPdf(fileName);
        }
        setRunning(false);
    }
    if (written)
        reportWritten(fileName);
    else
        reportFailure(output, fileName);
    // Closes as cancelled after success and after failure alike.
    reject();
}

void TfrmSTextReportPrint::writeZip()
{
    const QString fileName = askFileName(QStringLiteral("zip"), QStringLiteral("ZIP-Datei (*.zip)"));
    // The ZIP holds a file for each selected pupil, so the check runs whichever radio button is
    // checked.
    if (fileName.isEmpty() || !confirmRunOverAll())
        return;
    bool written = false;
    TKVFormOutput output(m_report, m_data.tbDaten(), m_producer);
    {
        const TKVWaitCursor wait;
        setRunning(true);
        TKVProgressBar progress(*pbFortschritt);
        // Progress is always shown here, since the ZIP is a run over all pupils.
        written = output.WritePupilZip(fileName, progress);
        setRunning(false);
    }
    if (written)
        reportWritten(fileName);
    else
        reportFailure(output, fileName);
    reject();
}
