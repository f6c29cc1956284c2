// Printing and PDF of the form preview without a screen: the runs over all
// selected pupils on a printer (QPrinter writing PDF, as the print dialog
// would set it up) and into one PDF file, the refusals of an unwritable file,
// and the assessment list.

#include "KVPdfText.h"
#include "KVSampleSchoolFixture.h"
#include "KVTestForm.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVProgress.h"
#include "core/db/KVTable.h"
#include "core/db/KVTableSchema.h"
#include "document/KVDocument.h"
#include "document/KVFields.h"
#include "document/KVTwips.h"
#include "forms/KVFormOutput.h"
#include "forms/KVFormReport.h"
#include "model/Data.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// Remembers what a run showed of its progress.
class RecordedProgress : public TKVProgress
{
public:
    // Stays -1 unless start() is called, so a test can tell that a run never announced its length.
    int maximum = -1;
    // Each position handed to step(), in the order the run reported them.
    QList<int> positions;

    void start(const QString &, int max) override { maximum = max; }
    // Always answers true, so this recorder never stops a run from its side.
    bool step(int position, const QString &) override
    {
        positions.append(position);
        return true;
    }
    void finish() override {}
};

} // namespace

// Shares one opened sample school and one written test form across all tests; init() puts the
// pupil filter and order back before each of them.
class TestFormPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void printAllPrintsEveryPupilAndEndsOnTheFirst_data();
    void printAllPrintsEveryPupilAndEndsOnTheFirst();
    void printAllWithoutPupilsPrintsNothing();
    void allPupilsGoIntoOnePdfWithoutTheScreenNote();
    void currentPupilPdf();
    void unwritablePdfLeavesNoFile_data();
    void unwritablePdfLeavesNoFile();
    void assessmentList();

private:
    // The pupils of the class in the table's order, "Name, Vorname (Klasse)".
    QStringList pupilLines();

    // Opened once in initTestCase(); every test works on the same data, so a test that changes the
    // filter relies on init() to undo it.
    TKVSampleSchoolFixture m_school;
    // Holds the test form and every PDF the tests write; the entry listing in
    // unwritablePdfLeavesNoFile depends on nothing else being written here during that test.
    QTemporaryDir m_dir;
    QString m_form;
};

void TestFormPrint::initTestCase()
{
    // Each test reads its PDFs back through PdfPageTexts, and the whole case is skipped rather
    // than failed when pdftotext is not on the path.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QVERIFY(m_school.Open());
    m_form = m_dir.filePath(QStringLiteral("Testformular.stv"));
    QVERIFY(WriteTestForm(m_form));
}

void TestFormPrint::init()
{
    // Runs before every test, so the empty class set by printAllWithoutPupilsPrintsNothing does
    // not carry over into later tests.
    m_school.data().SetStudentFilter(QStringLiteral("Klasse='4c'"));
    // With this index the table order matches what pupilLines() reads, so page i can be checked
    // against line i.
    m_school.data().tbDaten().SetIndexName(QStringLiteral("ixName"));
}

// Reads every row by its index, without moving the table's current row, and looks each column up
// by name through the schema.
QStringList TestFormPrint::pupilLines()
{
    TKVTable &table = m_school.data().tbDaten();
    QStringList lines;
    for (int row = 0; row < table.RecordCount(); ++row) {
        const auto text = [&table, row](const char *field) {
            return table.Value(row, table.Schema().FieldIndex(QLatin1String(field))).toString();
        };
        // A pupil with no first name gives a double space, as in "Ohnetext,  (4c)" in
        // assessmentList.
        lines << text("Name") + QStringLiteral(", ") + text("Vorname") + QStringLiteral(" (") + text("Klasse") + QLatin1Char(')');
    }
    return lines;
}

void TestFormPrint::printAllPrintsEveryPupilAndEndsOnTheFirst_data()
{
    QTest::addColumn<bool>("oneJob");
    QTest::newRow("one job") << true;
    QTest::newRow("one job per pupil") << false;
}

void TestFormPrint::printAllPrintsEveryPupilAndEndsOnTheFirst()
{
    QFETCH(bool, oneJob);
    TKVTable &table = m_school.data().tbDaten();
    const QStringList expected = pupilLines();
    // The sample school has 19 pupils in class 4c; the progress and page counts below are built on
    // this number.
    QCOMPARE(expected.size(), 19);
    // Starting on row 5 rather than row 0 lets the check after the run show that the run moved the
    // cursor back to the first row.
    table.MoveTo(5);
    TKVFormReport report(m_school.data().CurrentRecordReader());
    report.LoadTemplate(m_form, nullptr);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = m_dir.filePath(QStringLiteral("drucker.pdf"));
    // Both data rows write the same file, so the previous row's PDF is removed first and cannot
    // pass the page checks in its place.
    QFile::remove(file);
    printer.setOutputFileName(file);
    RecordedProgress progress;
    TKVFormOutput output(report, table, QStringLiteral("Test"));
    QVERIFY(output.PrintAll(printer, oneJob, progress));

    QCOMPARE(table.CurrentRow(), 0);
    // With N pupils the run announces N + 2 steps, reports its first step as 1 and its last as N +
    // 1; for 19 pupils that is 21, 1 and 20, and for none it is 2 with only step 1.
    QCOMPARE(progress.maximum, 19 + 2);
    QCOMPARE(progress.positions.first(), 1);
    QCOMPARE(progress.positions.last(), 19 + 1);
    // Pages are counted per pupil whether or not each pupil is a separate job; only the file
    // written differs between the two rows.
    QCOMPARE(output.PageCount(), 19);
    const QStringList pages = PdfPageTexts(file);
    if (oneJob) {
        QCOMPARE(pages.size(), 19);
        for (int i = 0; i < pages.size(); ++i)
            QVERIFY2(pages[i].contains(QStringLiteral("Schüler: ") + expected[i]), qPrintable(pages[i]));
    } else {
        // Every pupil is a job of its own; a PDF printer keeps only the last one.
        QCOMPARE(pages.size(), 1);
        // The surviving job is the last pupil in table order.
        QVERIFY2(pages[0].contains(expected.last()), qPrintable(pages[0]));
    }
    // The kTestRegulation text in the test form must not appear on any printed page, whichever way
    // the job was split.
    for (const QString &page : pages)
        QVERIFY(!page.contains(kTestRegulation));
}

void TestFormPrint::printAllWithoutPupilsPrintsNothing()
{
    // No pupil is in this class; init() puts the filter back to 4c for the next test.
    m_school.data().SetStudentFilter(QStringLiteral("Klasse='9z'"));
    TKVTable &table = m_school.data().tbDaten();
    QCOMPARE(table.RecordCount(), 0);
    TKVFormReport report(m_school.data().CurrentRecordReader());
    report.LoadTemplate(m_form, nullptr);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = m_dir.filePath(QStringLiteral("leer.pdf"));
    printer.setOutputFileName(file);
    RecordedProgress progress;
    TKVFormOutput output(report, table, QStringLiteral("Test"));
    // An empty run still counts as success and is not treated as an error.
    QVERIFY(output.PrintAll(printer, true, progress));
    QCOMPARE(progress.maximum, 2);
    QCOMPARE(progress.positions, QList<int>{1});
    QCOMPARE(output.PageCount(), 0);
    // With no page to print, the printer never opens its output, so no file is created.
    QVERIFY(!QFileInfo::exists(file));
}

void TestFormPrint::allPupilsGoIntoOnePdfWithoutTheScreenNote()
{
    TKVTable &table = m_school.data().tbDaten();
    const QStringList expected = pupilLines();
    table.MoveTo(3);
    TKVFormReport report(m_school.data().CurrentRecordReader());
    report.LoadTemplate(m_form, nullptr);
    // Switched on as the screen would have it; the '[' check below shows the markers do not reach
    // the PDF.
    report.SetFieldMarkersVisible(true); // on screen only
    const QString file = m_dir.filePath(QStringLiteral("alle.pdf"));
    TKVNoProgress progress;
    TKVFormOutput output(report, table, QStringLiteral("Test"));
    QVERIFY(output.WriteAllPdf(file, progress));
    // Like PrintAll, writing every pupil leaves the table on its first row.
    QCOMPARE(table.CurrentRow(), 0);
    const QStringList pages = PdfPageTexts(file);
    QCOMPARE(pages.size(), expected.size());
    for (int i = 0; i < pages.size(); ++i) {
        QVERIFY2(pages[i].contains(QStringLiteral("Schüler: ") + expected[i]), qPrintable(pages[i]));
        QVERIFY(!pages[i].contains(kTestRegulation));
        QVERIFY(!pages[i].contains(QLatin1Char('[')));
    }
}

void TestFormPrint::currentPupilPdf()
{
    TKVTable &table = m_school.data().tbDaten();
    const QStringList expected = pupilLines();
    // The report is loaded at row 2, then the table moves to row 3 and Merge() fills the form
    // again, so the PDF must show the pupil of row 3 and not the one the report was loaded on.
    table.MoveTo(2);
    TKVFormReport report(m_school.data().CurrentRecordReader());
    report.LoadTemplate(m_form, nullptr);
    table.Next();
    report.Merge();
    const QString file = m_dir.filePath(QStringLiteral("einer.pdf"));
    TKVFormOutput output(report, table, QStringLiteral("Test"));
    QVERIFY(output.WriteCurrentPdf(file));
    // Writing only the current pupil leaves the cursor where it was.
    QCOMPARE(table.CurrentRow(), 3);
    const QStringList pages = PdfPageTexts(file);
    QCOMPARE(pages.size(), 1);
    QVERIFY2(pages[0].contains(expected[3]), qPrintable(pages[0]));
    QVERIFY(!pages[0].contains(kTestRegulation));
}

void TestFormPrint::unwritablePdfLeavesNoFile_data()
{
    QTest::addColumn<bool>("allPupils");
    QTest::newRow("current pupil") << false;
    QTest::newRow("all pupils") << true;
}

void TestFormPrint::unwritablePdfLeavesNoFile()
{
    QFETCH(bool, allPupils);
    TKVFormReport report(m_school.data().CurrentRecordReader());
    report.LoadTemplate(m_form, nullptr);
    // Snapshot taken before the failing writes; the comparison at the end shows that no partial or
    // temporary file was left in the folder.
    const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // A folder that does not exist, and a name that is a folder.
    for (const QString &file : {m_dir.filePath(QStringLiteral("fehlt/x.pdf")), m_dir.path()}) {
        // A fresh output for each path, so an error text left by the first attempt cannot make the
        // second attempt pass.
        TKVFormOutput output(report, m_school.data().tbDaten(), QStringLiteral("Test"));
        TKVNoProgress progress;
        QVERIFY(!(allPupils ? output.WriteAllPdf(file, progress) : output.WriteCurrentPdf(file)));
        QVERIFY(!output.ErrorString().isEmpty());
        // isFile() is false both for a missing file and for the folder given as the second path,
        // so one check covers both cases.
        QVERIFY(!QFileInfo(file).isFile());
    }
    // No temporary file stays behind either.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void TestFormPrint::assessmentList()
{
    TKVTable &table = m_school.data().tbDaten();
    // This pupil has no first name and no assessment; it is used below for the empty-assessment
    // case.
    m_school.AddPupil(QStringLiteral("2003/2004"), QStringLiteral("4c"), QStringLiteral("Ohnetext"));
    // One pupil's assessment in RTF: it keeps its bold word.
    table.First();
    QVERIFY(table.Edit());
    table.SetFieldValue(QStringLiteral("Beurteilung"), QStringLiteral("{\\rtf1\\ansi Sehr {\\b fleißig} im Unterricht.\\par}"));
    // The three codes appear in the name line, tab-separated, in the order HJ_SF, EW_SF, EM_SF,
    // which gives "\tGY\tRS\tGY\t".
    table.SetFieldValue(QStringLiteral("HJ_SF"), QStringLiteral("GY"));
    table.SetFieldValue(QStringLiteral("EW_SF"), QStringLiteral("RS"));
    table.SetFieldValue(QStringLiteral("EM_SF"), QStringLiteral("GY"));
    QVERIFY(table.Post());
    // Moved away from the first row so the next check can show that building the list did not
    // touch the cursor.
    table.MoveTo(4);

    TKVFormReport report(m_school.data().CurrentRecordReader());
    report.BuildAssessmentList(table, QStringLiteral("2003/2004"));
    QCOMPARE(table.CurrentRow(), 4); // the list reads the rows without moving
    QVERIFY(report.IsList());
    KVDocument &list = report.Document();
    // The list has no fields to fill, so Merge() returns the same document, with nothing changed.
    QVERIFY(KVFields::collect(list).isEmpty());
    QCOMPARE(&report.Merge(), &list);

    const QString header = list.section(0).header(KVPageRange::AllPages)->toPlainText();
    QVERIFY2(header.startsWith(QStringLiteral("Vuvevererovadiruvurevadir\tSchuljahr 2003/2004")), qPrintable(header));
    const KVPageSetup setup = list.section(0).pageSetup();
    QCOMPARE(setup.paperWidth, qRound(KVTwips::fromCm(21)));
    QCOMPARE(setup.marginRight, qRound(KVTwips::fromCm(1.5)));

    // Pairs of paragraphs: the bold name line, then the indented assessment.
    QList<QTextBlock> blocks;
    for (QTextBlock block = list.body()->begin(); block.isValid(); block = block.next())
        blocks << block;
    const QStringList names = pupilLines();
    // Two paragraphs per pupil plus one more at the end of the body.
    QCOMPARE(blocks.size(), 2 * names.size() + 1);
    // table.First() and pupilLines() use the same ixName order, so the first name line belongs to
    // the first entry; the class follows after two spaces.
    const QString first = names.first().section(QLatin1String(" ("), 0, 0);
    QCOMPARE(blocks[0].text(), first + QStringLiteral("  (4c) \tGY\tRS\tGY\t"));
    QCOMPARE(blocks[1].text(), QStringLiteral("Sehr fleißig im Unterricht."));
    bool boldWord = false;
    // The bold word must survive as a fragment of its own, with exactly that text and bold weight.
    for (auto it = blocks[1].begin(); !it.atEnd(); ++it)
        boldWord |= it.fragment().text() == QStringLiteral("fleißig") && it.fragment().charFormat().fontWeight() == QFont::Bold;
    QVERIFY(boldWord);

    // The empty first name leaves a double space before the class.
    const int without = int(names.indexOf(QStringLiteral("Ohnetext,  (4c)")));
    QVERIFY2(without >= 0, qPrintable(names.join(QLatin1Char('|'))));
    const QTextBlock nameLine = blocks[2 * without];
    QVERIFY(nameLine.text().startsWith(QStringLiteral("Ohnetext, ")));
    QTextCursor nameText(nameLine);
    // A cursor reports the format of the character just before it, so it is moved past the first
    // character to read the name's own format.
    nameText.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(nameText.charFormat().fontWeight(), int(QFont::Bold));
    QCOMPARE(nameText.charFormat().fontPointSize(), 12.0);
    const QTextBlock empty = blocks[2 * without + 1];
    // A pupil without an assessment still gets its indented paragraph, empty, which keeps the
    // pairs aligned two by two.
    QVERIFY(empty.text().isEmpty());
    QCOMPARE(empty.blockFormat().leftMargin(), KVTwips::fromCm(0.5));
}

QTEST_MAIN(TestFormPrint)
#include "tst_formprint.moc"
