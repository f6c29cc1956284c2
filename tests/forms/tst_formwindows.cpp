// The windows of form printing on the sample school: the print chooser, the
// form preview following the student table, the print dialog (printer and
// PDF, its refusals) and the data sheet's preview button.

#include "KVModalDialogs.h"
#include "KVPdfText.h"
#include "KVSampleSchoolFixture.h"
#include "KVScriptedPrompts.h"
#include "KVTestFiles.h"
#include "KVTestForm.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/Progini.h"
#include "core/db/KVTable.h"
#include "document/KVDocument.h"
#include "document/widgets/KVPageView.h"
#include "entry/fDatenblatt.h"
#include "forms/KVFileViewer.h"
#include "forms/KVFormReport.h"
#include "forms/KVPrintouts.h"
#include "forms/fDBPrint.h"
#include "forms/fSTextReport.h"
#include "forms/fSTextReportPrint.h"
#include "model/Data.h"
#include "textmodules/KVTextbau.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QScrollBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QStringList childTexts(QTreeWidgetItem *group)
{
    QStringList texts;
    for (int i = 0; i < group->childCount(); ++i)
        texts << group->child(i)->text(0);
    return texts;
}

QTreeWidgetItem *entry(QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The body's text without the field markers.
QString bodyText(TfrmSTextReport &preview)
{
    return preview.Report().Document().body()->toPlainText().remove(QChar::ObjectReplacementCharacter);
}

void doubleClick(QTreeWidget *tree, QTreeWidgetItem *item)
{
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
}

// The print dialog's printer writes PDF into a file, as a user might choose in the system's dialog.
class PrinterToFile
{
public:
    explicit PrinterToFile(const QString &fileName)
    {
        m_previous = InstallPrinterSetup([fileName, this](QPrinter &printer, QWidget *) {
            ++chosen;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(fileName);
            return true;
        });
    }
    ~PrinterToFile() { InstallPrinterSetup(m_previous); }
    int chosen = 0;

private:
    TKVPrinterSetup m_previous;
};

// Files that would go to the system's viewer.
class ViewerWatch
{
public:
    ViewerWatch() { m_previous = InstallFileOpener([this](const QString &file) { opened << file; }); }
    ~ViewerWatch() { InstallFileOpener(m_previous); }
    QStringList opened;

private:
    TKVFileOpener m_previous;
};

} // namespace

class TestFormWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void chooserWithoutFormFiles();
    void chooserListsFormFilesAndSelectsEntriesOnly();
    void chooserDoubleClick();
    void chooserStartsRegisteredPrintoutsAndTheModuleList();
    void previewFollowsTheTable();
    void previewZoomAndScreenNote();
    void printDialogWithoutPupils();
    void printDialogAllPupilsIntoOnePdf();
    void printDialogRefusesAnUnwritablePdf();
    void printAllFromThePreviewEndsOnTheFirstPupil();
    void onePdfPerPupilIntoAZip();
    void findingsInTheJustificationsBeforeARunOverAll();
    void dataSheetPreview();

private:
    QStringList pupilLines();

    TKVSampleSchoolFixture m_school;
    QTemporaryDir m_dir;
    QString m_form;
};

void TestFormWindows::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QVERIFY(m_school.Open());
    m_form = m_dir.filePath(QStringLiteral("Testformular.stv"));
    QVERIFY(WriteTestForm(m_form));
}

void TestFormWindows::init()
{
    m_school.data().SetStudentFilter(QStringLiteral("Klasse='4c'"));
    m_school.data().tbDaten().SetIndexName(QStringLiteral("ixName"));
    m_school.prog().OwnFormHeader = false;
}

QStringList TestFormWindows::pupilLines()
{
    TKVTable &table = m_school.data().tbDaten();
    QStringList lines;
    const int row = table.CurrentRow();
    for (table.First(); !table.Eof(); table.Next()) {
        const auto text = [&table](const char *field) { return table.FieldValue(QLatin1String(field)).toString(); };
        lines << text("Name") + QStringLiteral(", ") + text("Vorname") + QStringLiteral(" (") + text("Klasse") + QLatin1Char(')');
    }
    table.MoveTo(row);
    return lines;
}

void TestFormWindows::chooserWithoutFormFiles()
{
    QTemporaryDir empty;
    TDBPrintFRM chooser(empty.path());
    QCOMPARE(chooser.windowTitle(), QStringLiteral("Drucken"));
    auto *tree = child<QTreeWidget>(&chooser, "tvAuswahl");
    QCOMPARE(tree->topLevelItemCount(), 4);
    QStringList groups;
    for (int i = 0; i < 4; ++i)
        groups << tree->topLevelItem(i)->text(0);
    QCOMPARE(groups, (QStringList{"Formulare", "Listen", "Statistik", "Zusatz"}));
    QCOMPARE(tree->topLevelItem(0)->childCount(), 0);
    QCOMPARE(childTexts(tree->topLevelItem(1)),
             (QStringList{"Terminliste Elterngespräche", "Gutachtenliste", "Laufbahnempfehlungen nach Klassen",
                          "Laufbahnempfehlungen nach Schulformen", "Schüler ohne Schulanmeldung"}));
    QCOMPARE(childTexts(tree->topLevelItem(2)),
             (QStringList{"Erhebungsbogen nach Anlage 5", "Schülerzahlen nach Schulformen", "Übergangsdiagramme"}));
    QCOMPARE(childTexts(tree->topLevelItem(3)),
             (QStringList{"Schülerbogen für Konferenz", "Zensurenliste GS (Leerformular)", "Schülerbeobachtungsbogen",
                          "allgemeine Organisationsliste", "Textbausteinliste"}));
    QVERIFY(tree->selectedItems().isEmpty());
    QVERIFY(!child<QPushButton>(&chooser, "btDrucken")->isEnabled());
    QVERIFY(chooser.Choice().selection.isEmpty());
    // The lists this window builds itself are offered; the others wait for their areas.
    QVERIFY(entry(tree, QStringLiteral("Gutachtenliste"))->flags() & Qt::ItemIsEnabled);
    QVERIFY(entry(tree, QStringLiteral("Textbausteinliste"))->flags() & Qt::ItemIsEnabled);
    QVERIFY(!(entry(tree, QStringLiteral("Terminliste Elterngespräche"))->flags() & Qt::ItemIsEnabled));
}

void TestFormWindows::chooserListsFormFilesAndSelectsEntriesOnly()
{
    QTemporaryDir folder;
    for (const char *name : {"b.stv", "A.SFM", "Brief v.2.stv", "notiz.txt"})
        QVERIFY(writeFile(JoinPath(folder.path(), QLatin1String(name)), "x"));
    TDBPrintFRM chooser(folder.path());
    auto *tree = child<QTreeWidget>(&chooser, "tvAuswahl");
    auto *print = child<QPushButton>(&chooser, "btDrucken");
    QTreeWidgetItem *forms = tree->topLevelItem(0);
    QCOMPARE(childTexts(forms), (QStringList{"A", "b", "Brief v.2"}));
    QVERIFY(forms->isExpanded());
    QCOMPARE(tree->selectedItems(), QList<QTreeWidgetItem *>{forms->child(0)});
    QCOMPARE(chooser.Choice().selection, JoinPath(folder.path(), QStringLiteral("A.SFM")));
    QVERIFY(print->isEnabled());

    tree->setCurrentItem(forms->child(2));
    QCOMPARE(chooser.Choice().selection, JoinPath(folder.path(), QStringLiteral("Brief v.2.stv")));
    tree->setCurrentItem(tree->topLevelItem(1));
    QVERIFY(tree->selectedItems().isEmpty());
    QVERIFY(chooser.Choice().selection.isEmpty());
    QVERIFY(!print->isEnabled());
    tree->setCurrentItem(entry(tree, QStringLiteral("Gutachtenliste")));
    QCOMPARE(chooser.Choice().selection, QStringLiteral("Gutachtenliste"));
    QVERIFY(print->isEnabled());
    QTest::mouseClick(print, Qt::LeftButton);
    QCOMPARE(chooser.result(), int(QDialog::Accepted));
    QVERIFY(!chooser.Choice().previewWanted);
}

void TestFormWindows::chooserDoubleClick()
{
    QTemporaryDir empty;
    TDBPrintFRM chooser(empty.path());
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    auto *tree = child<QTreeWidget>(&chooser, "tvAuswahl");
    doubleClick(tree, tree->topLevelItem(2));
    QVERIFY(chooser.isVisible());
    doubleClick(tree, entry(tree, QStringLiteral("Schülerbogen für Konferenz"))); // not offered yet
    QVERIFY(chooser.isVisible());
    doubleClick(tree, entry(tree, QStringLiteral("Gutachtenliste")));
    QVERIFY(!chooser.isVisible());
    QCOMPARE(chooser.result(), int(QDialog::Accepted));
    QCOMPARE(chooser.Choice().selection, QStringLiteral("Gutachtenliste"));
    QVERIFY(chooser.Choice().previewWanted);
}

void TestFormWindows::chooserStartsRegisteredPrintoutsAndTheModuleList()
{
    QList<bool> started;
    RegisterPrintout(QStringLiteral("Schülerzahlen nach Schulformen"), [&started](bool preview) { started << preview; });
    {
        QTemporaryDir empty;
        TDBPrintFRM chooser(empty.path());
        auto *tree = child<QTreeWidget>(&chooser, "tvAuswahl");
        QVERIFY(entry(tree, QStringLiteral("Schülerzahlen nach Schulformen"))->flags() & Qt::ItemIsEnabled);
    }
    StartPrintout({QStringLiteral("Schülerzahlen nach Schulformen"), true});
    StartPrintout({QStringLiteral("Schülerzahlen nach Schulformen"), false});
    QCOMPARE(started, (QList<bool>{true, false}));

    TKVTextbausteine &modules = KVTextbausteine();
    modules.CurrentArea = QStringLiteral("Deutsch");
    modules.CurrentLevel = 2;
    bool shown = false;
    WhenShown([&shown](QDialog *preview) {
        shown = preview->objectName() == QLatin1String("frmTBPreviewFR");
        preview->reject();
    });
    StartPrintout({QStringLiteral("Textbausteinliste"), false});
    QVERIFY(shown);
    QVERIFY(modules.CurrentArea.isEmpty());
    QCOMPARE(modules.CurrentLevel, 0);
}

void TestFormWindows::previewFollowsTheTable()
{
    KVDocument letterhead;
    QTextCursor(letterhead.body()).insertText(QStringLiteral("SCHULKOPF"));
    const QString headerFile = m_dir.filePath(QStringLiteral("Formularkopf.stv"));
    QVERIFY(KVDocumentIO::saveFile(letterhead, headerFile, KVDocumentFormat::Native));
    m_school.prog().OwnFormHeader = true;
    m_school.prog().FormHeaderFile = headerFile;

    TKVTable &table = m_school.data().tbDaten();
    const QStringList pupils = pupilLines();
    table.First();
    TfrmSTextReport preview(m_school.data(), m_school.prog());
    QCOMPARE(preview.windowTitle(), QStringLiteral("DozerEVAD"));
    preview.Open(m_form, false, QString());
    QCOMPARE(preview.windowTitle(), QStringLiteral("Vorschau - [Testformular.stv]"));
    const auto firstHeader = [&preview] {
        return preview.Report().Document().section(0).header(KVPageRange::FirstPage)->toPlainText();
    };
    QVERIFY2(bodyText(preview).contains(pupils[0]), qPrintable(bodyText(preview)));
    QCOMPARE(firstHeader(), QStringLiteral("SCHULKOPF"));
    QCOMPARE(preview.PageView()->pageCount(), 1);
    auto *prior = child<QToolButton>(&preview, "btVorheriger");
    auto *next = child<QToolButton>(&preview, "btNaechster");
    auto *name = child<QLabel>(&preview, "lbName");
    QVERIFY(prior->isHidden());
    QVERIFY(!next->isHidden());
    QCOMPARE(child<QLabel>(&preview, "sbPanel4")->text(), QStringLiteral("19 Schüler ausgewählt"));

    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(table.CurrentRow(), 1);
    QVERIFY2(bodyText(preview).contains(pupils[1]), qPrintable(bodyText(preview)));
    QVERIFY(!bodyText(preview).contains(pupils[0]));
    QCOMPARE(firstHeader(), QStringLiteral("SCHULKOPF"));
    QCOMPARE(name->text(), pupils[1].section(QLatin1String(" ("), 0, 0) + QStringLiteral("  4c  "));
    QVERIFY(!prior->isHidden());
    table.Last();
    QVERIFY2(bodyText(preview).contains(pupils.last()), qPrintable(bodyText(preview)));
    QVERIFY(next->isHidden());
    QTest::mouseClick(prior, Qt::LeftButton);
    QVERIFY(bodyText(preview).contains(pupils[pupils.size() - 2]));

    auto *markers = child<QToolButton>(&preview, "btFeldmarken");
    QTest::mouseClick(markers, Qt::LeftButton);
    QVERIFY(preview.Report().Document().fieldMarkersVisible());
    table.First(); // markers stay through the next merge
    QVERIFY(preview.Report().Document().fieldMarkersVisible());
    QTest::mouseClick(markers, Qt::LeftButton);
    QVERIFY(!preview.Report().Document().fieldMarkersVisible());
}

void TestFormWindows::previewZoomAndScreenNote()
{
    TfrmSTextReport preview(m_school.data(), m_school.prog());
    preview.Open(m_form, false, QString());
    preview.resize(900, 700);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    KVPageView *view = preview.PageView();
    QTest::mouseClick(child<QToolButton>(&preview, "btSeitenbreite"), Qt::LeftButton);
    QVERIFY(qAbs(view->pageRect(0).width() - (view->viewport()->width() - 24)) <= 1);
    QTest::mouseClick(child<QToolButton>(&preview, "btGanzeSeite"), Qt::LeftButton);
    QVERIFY(view->pageRect(0).height() <= view->viewport()->height());
    QTest::mouseClick(child<QToolButton>(&preview, "btZoom100"), Qt::LeftButton);
    QCOMPARE(view->scale(), view->logicalDpiX() / 1440.0);

    // The regulation note is drawn in green at the foot of the page on screen.
    view->verticalScrollBar()->setValue(view->pageRect(0).bottom() - view->viewport()->height() + 10);
    const QImage image = view->viewport()->grab().toImage();
    const QRect page = view->pageRect(0).translated(-view->horizontalScrollBar()->value(),
                                                    -view->verticalScrollBar()->value());
    int green = 0;
    for (int y = qMax(0, page.bottom() - page.height() / 25); y < qMin(image.height(), page.bottom()); ++y)
        for (int x = qMax(0, page.left()); x < qMin(image.width(), page.left() + page.width() / 2); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            green += pixel.green() > 80 && pixel.red() < 80 && pixel.blue() < 80;
        }
    QVERIFY2(green > 10, qPrintable(QString::number(green)));
}

void TestFormWindows::printDialogWithoutPupils()
{
    m_school.data().SetStudentFilter(QStringLiteral("Klasse='9z'"));
    TKVFormReport report(m_school.data().CurrentRecordReader());
    report.LoadTemplate(m_form, nullptr);
    TfrmSTextReportPrint dialog(report, m_school.data(), QStringLiteral("Test"));
    dialog.show();
    auto *all = child<QRadioButton>(&dialog, "rbAlle");
    auto *oneJob = child<QCheckBox>(&dialog, "cbEinAuftrag");
    auto *progress = child<QProgressBar>(&dialog, "pbFortschritt");
    QCOMPARE(all->text(), QStringLiteral("Seriendruck für alle 0 Schüler"));
    QVERIFY(child<QRadioButton>(&dialog, "rbAktuell")->isChecked());
    QVERIFY(!oneJob->isVisible());
    QVERIFY(!progress->isVisible());
    all->click();
    QVERIFY(oneJob->isVisible());
    QVERIFY(!oneJob->isChecked());

    const QString file = m_dir.filePath(QStringLiteral("nichts.pdf"));
    PrinterToFile printer(file);
    QTest::mouseClick(child<QPushButton>(&dialog, "btDrucken"), Qt::LeftButton);
    QCOMPARE(printer.chosen, 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(progress->maximum(), 2);
    QCOMPARE(progress->value(), 1);
    QVERIFY(!QFileInfo::exists(file));
}

void TestFormWindows::printDialogAllPupilsIntoOnePdf()
{
    TKVTable &table = m_school.data().tbDaten();
    const QStringList pupils = pupilLines();
    table.MoveTo(4);
    TKVFormReport report(m_school.data().CurrentRecordReader());
    report.LoadTemplate(m_form, nullptr);
    TfrmSTextReportPrint dialog(report, m_school.data(), QStringLiteral("Test"));
    dialog.show();
    child<QRadioButton>(&dialog, "rbAlle")->click();

    TKVPromptScope prompts;
    ViewerWatch viewer;
    // Closing the save dialog without a name leaves the print dialog open.
    // The first proposal names form and class in the user's documents folder.
    prompts->answer(QString());
    QTest::mouseClick(child<QPushButton>(&dialog, "btPDF"), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(prompts->shown().size(), 1);
    QCOMPARE(prompts->shown()[0].kind, QStringLiteral("save"));
    QCOMPARE(prompts->shown()[0].title, QStringLiteral("Dokument speichern unter..."));
    QCOMPARE(prompts->shown()[0].text,
             JoinPath(SpecialFolder(TKVSpecialFolder::Documents), QStringLiteral("Testformular %1.pdf").arg(table.FieldValue("Klasse").toString())));

    // The result is confirmed, with the file or its folder to open.
    const QString file = m_dir.filePath(QStringLiteral("Klasse 4c"));
    prompts->answer(file);
    prompts->answer(QStringLiteral("Datei öffnen"));
    QTest::mouseClick(child<QPushButton>(&dialog, "btPDF"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    const TKVShownPrompt &done = prompts->shown().last();
    QCOMPARE(done.instruction, QStringLiteral("Datei gespeichert"));
    QCOMPARE(done.buttons, (QStringList{"Datei öffnen", "Ordner öffnen", "Schließen"}));
    QVERIFY(done.text.contains(QStringLiteral("<b>Klasse 4c.pdf</b>")));
    QVERIFY(done.text.contains(QDir::toNativeSeparators(m_dir.path())));
    QCOMPARE(viewer.opened, QStringList{file + QStringLiteral(".pdf")});
    QCOMPARE(table.CurrentRow(), 0);
    const QStringList pages = PdfPageTexts(file + QStringLiteral(".pdf"));
    QCOMPARE(pages.size(), pupils.size());
    for (int i = 0; i < pages.size(); ++i) {
        QVERIFY2(pages[i].contains(QStringLiteral("Schüler: ") + pupils[i]), qPrintable(pages[i]));
        QVERIFY(!pages[i].contains(kTestRegulation));
    }

    // The next proposal is in the folder used last; "Ordner öffnen" opens that folder.
    TfrmSTextReportPrint again(report, m_school.data(), QStringLiteral("Test"));
    prompts->answer(m_dir.filePath(QStringLiteral("einzeln.pdf")));
    prompts->answer(QStringLiteral("Ordner öffnen"));
    QTest::mouseClick(child<QPushButton>(&again, "btPDF"), Qt::LeftButton);
    QCOMPARE(prompts->shown().last().kind, QStringLiteral("task"));
    QCOMPARE(prompts->shown()[prompts->shown().size() - 2].text,
             JoinPath(m_dir.path(), QStringLiteral("Testformular %1 %2.pdf")
                                         .arg(table.FieldValue("Name").toString(), table.FieldValue("Vorname").toString())));
    QCOMPARE(viewer.opened.last(), m_dir.path());
    QCOMPARE(prompts->unexpected(), 0);
}

void TestFormWindows::printDialogRefusesAnUnwritablePdf()
{
    TKVFormReport report(m_school.data().CurrentRecordReader());
    report.LoadTemplate(m_form, nullptr);
    for (bool all : {false, true}) {
        TfrmSTextReportPrint dialog(report, m_school.data(), QStringLiteral("Test"));
        dialog.show();
        child<QRadioButton>(&dialog, all ? "rbAlle" : "rbAktuell")->click();
        TKVPromptScope prompts;
        ViewerWatch viewer;
        const QString file = m_dir.filePath(QStringLiteral("fehlt/form.pdf"));
        prompts->answer(file);
        QTest::mouseClick(child<QPushButton>(&dialog, "btPDF"), Qt::LeftButton);
        QCOMPARE(prompts->shown().size(), 2);
        QCOMPARE(prompts->shown()[1].kind, QStringLiteral("message"));
        // The system's reason is named.
        const QString message = prompts->shown()[1].text;
        QVERIFY2(message.startsWith(QStringLiteral("Die PDF-Datei kann nicht geschrieben werden. (")), qPrintable(message));
        QVERIFY2(message.endsWith(QStringLiteral(")\r\n\r\n") + QDir::toNativeSeparators(file)), qPrintable(message));
        QVERIFY(viewer.opened.isEmpty());
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(child<QPushButton>(&dialog, "btPDF")->isEnabled());
        QVERIFY(!child<QProgressBar>(&dialog, "pbFortschritt")->isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
}

void TestFormWindows::printAllFromThePreviewEndsOnTheFirstPupil()
{
    TKVTable &table = m_school.data().tbDaten();
    const QStringList pupils = pupilLines();
    table.MoveTo(3);
    TfrmSTextReport preview(m_school.data(), m_school.prog());
    preview.Open(m_form, false, QString());
    preview.show();
    const QString file = m_dir.filePath(QStringLiteral("vorschau.pdf"));
    PrinterToFile printer(file);
    WhenShown([](QDialog *dialog) {
        child<QRadioButton>(dialog, "rbAlle")->click();
        child<QCheckBox>(dialog, "cbEinAuftrag")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(dialog, "btDrucken"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(&preview, "btDrucken"), Qt::LeftButton);
    QCOMPARE(printer.chosen, 1);
    QCOMPARE(table.CurrentRow(), 0);
    QVERIFY2(bodyText(preview).contains(pupils[0]), qPrintable(bodyText(preview)));
    QCOMPARE(child<QLabel>(&preview, "lbName")->text(), pupils[0].section(QLatin1String(" ("), 0, 0) + QStringLiteral("  4c  "));
    QVERIFY(child<QPushButton>(&preview, "btDrucken")->isEnabled());
    QCOMPARE(PdfPageTexts(file).size(), pupils.size());
}

void TestFormWindows::onePdfPerPupilIntoAZip()
{
    TKVTable &table = m_school.data().tbDaten();
    table.MoveTo(6);
    TKVFormReport report(m_school.data().CurrentRecordReader());
    report.LoadTemplate(m_form, nullptr);
    TfrmSTextReportPrint dialog(report, m_school.data(), QStringLiteral("Test"));
    dialog.show();
    TKVPromptScope prompts;
    ViewerWatch viewer;
    const QString file = m_dir.filePath(QStringLiteral("Elternbriefe"));
    prompts->answer(file);
    prompts->answer(QStringLiteral("Schließen"));
    QTest::mouseClick(child<QPushButton>(&dialog, "btZIP"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(prompts->shown().size(), 2);
    QCOMPARE(prompts->shown()[0].title, QStringLiteral("Dokument speichern unter..."));
    QCOMPARE(prompts->shown()[1].instruction, QStringLiteral("Datei gespeichert"));
    QVERIFY(readFile(file + QStringLiteral(".zip")).startsWith("PK"));
    QCOMPARE(table.CurrentRow(), 0);
    QVERIFY(viewer.opened.isEmpty());

    // The list has no pupils' copies.
    TKVFormReport list(m_school.data().CurrentRecordReader());
    list.BuildAssessmentList(table, QStringLiteral("2003/2004"));
    TfrmSTextReportPrint listDialog(list, m_school.data(), QStringLiteral("Test"));
    QVERIFY(!child<QPushButton>(&listDialog, "btZIP")->isEnabled());
    QVERIFY(!child<QRadioButton>(&listDialog, "rbAlle")->isEnabled());
}

void TestFormWindows::findingsInTheJustificationsBeforeARunOverAll()
{
    TKVTable &table = m_school.data().tbDaten();
    QVERIFY(table.Locate({QStringLiteral("Name"), QStringLiteral("Vorname")}, {QStringLiteral("Ahlers"), QStringLiteral("Lea")}));
    const QVariant kept = table.FieldValue(QStringLiteral("Beurteilung"));
    QVERIFY(table.Edit());
    table.SetFieldValue(QStringLiteral("Beurteilung"), QStringLiteral("Felix arbeitet sorgfältig mit."));
    QVERIFY(table.Post());
    TKVFormReport report(m_school.data().CurrentRecordReader());
    report.LoadTemplate(m_form, nullptr);
    const QString file = m_dir.filePath(QStringLiteral("geprueft.pdf"));
    for (const QString &choice : {QStringLiteral("Abbrechen"), QStringLiteral("Trotzdem fortfahren")}) {
        TfrmSTextReportPrint dialog(report, m_school.data(), QStringLiteral("Test"));
        dialog.show();
        child<QRadioButton>(&dialog, "rbAlle")->click();
        TKVPromptScope prompts;
        ViewerWatch viewer;
        prompts->answer(file);
        prompts->answer(choice);
        prompts->answer(QStringLiteral("Schließen"));
        QTest::mouseClick(child<QPushButton>(&dialog, "btPDF"), Qt::LeftButton);
        QCOMPARE(prompts->shown().size(), choice == QLatin1String("Abbrechen") ? 2 : 3);
        const TKVShownPrompt &findings = prompts->shown()[1];
        QCOMPARE(findings.kind, QStringLiteral("task"));
        QCOMPARE(findings.buttons, (QStringList{"Trotzdem fortfahren", "Abbrechen"}));
        QCOMPARE(findings.text, QStringLiteral("<b>Ahlers, Lea  4c</b>: Vorname eines anderen Schülers: Felix"));
        QCOMPARE(QFileInfo::exists(file), choice != QLatin1String("Abbrechen"));
        QCOMPARE(dialog.isVisible(), choice == QLatin1String("Abbrechen"));
    }
    // The current pupil alone is sent without the check.
    {
        TfrmSTextReportPrint dialog(report, m_school.data(), QStringLiteral("Test"));
        TKVPromptScope prompts;
        ViewerWatch viewer;
        prompts->answer(m_dir.filePath(QStringLiteral("einzeln.pdf")));
        prompts->answer(QStringLiteral("Schließen"));
        QTest::mouseClick(child<QPushButton>(&dialog, "btPDF"), Qt::LeftButton);
        QCOMPARE(prompts->shown().size(), 2);
        QCOMPARE(prompts->shown()[1].kind, QStringLiteral("task"));
    }
    QVERIFY(table.Locate({QStringLiteral("Name"), QStringLiteral("Vorname")}, {QStringLiteral("Ahlers"), QStringLiteral("Lea")}));
    QVERIFY(table.Edit());
    table.SetFieldValue(QStringLiteral("Beurteilung"), kept);
    QVERIFY(table.Post());
}

void TestFormWindows::dataSheetPreview()
{
    QTemporaryDir forms;
    m_school.prog().SetFormsFolder(forms.path());
    const QString f3b = JoinPath(m_school.prog().FormsFolder(), QStringLiteral("F3b Deredozidivozidivevirev.stv"));
    {
        TKVPromptScope prompts;
        WhenShown([](QDialog *sheet) {
            QTest::mouseClick(child<QPushButton>(sheet, "btDruckvorschau"), Qt::LeftButton);
            sheet->reject();
        });
        TfrmDatenblatt::Execute();
        QCOMPARE(prompts->shown().size(), 1);
        QCOMPARE(prompts->shown()[0].text, QStringLiteral("Die Formularvorlage wurde nicht gefunden.\r\n\r\n") + f3b
                                                 + QStringLiteral("\r\n\r\nBitte installieren Sie das Programm neu"));
    }
    InstallStandardForms(m_school.prog());
    QString title;
    WhenShown([&title](QDialog *sheet) {
        WhenShown([&title](QDialog *preview) {
            title = preview->windowTitle();
            preview->reject();
        });
        QTest::mouseClick(child<QPushButton>(sheet, "btDruckvorschau"), Qt::LeftButton);
        sheet->reject();
    });
    TfrmDatenblatt::Execute();
    QCOMPARE(title, QStringLiteral("Vorschau - [F3b Deredozidivozidivevirev.stv]"));
}

QTEST_MAIN(TestFormWindows)
#include "tst_formwindows.moc"
