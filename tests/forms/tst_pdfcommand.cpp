// The command "pdf" on the sample school: one page per selected pupil in
// class and name order, the pupils' texts in the pages, the school's own
// header, an encrypted school, and the refusals. With --per-pupil: one PDF
// file per pupil in a ZIP file, the names of its entries, and that a failed
// or stopped run leaves no file behind.

#include "core/KVCommandLine.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVFields.h"
#include "core/KVProgress.h"
#include "forms/KVFormCommands.h"
#include "forms/KVFormPdf.h"
#include "forms/KVPupilPdfZip.h"
#include "model/Data.h"
#include "KVPdfText.h"
#include "KVScriptedPrompts.h"
#include "KVTestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <zip.h>

#include <functional>

namespace {

// Name under which the sample school is opened; pupils() uses it unless given another school.
const QString kSchool = QStringLiteral("Musterschule");

// A one-page form: a header of its own, the pupil's name and class, the
// recommendation and its justification.
void writeTemplate(const QString &fileName)
{
    KVDocument form;
    // The template's own header sits on the first page only; ownHeaderReplacesTheFirstPageHeader
    // looks for "VORLAGENKOPF" there.
    QTextCursor header(form.section(0).ensureHeader(KVPageRange::FirstPage));
    header.insertText(QStringLiteral("VORLAGENKOPF"));
    QTextCursor body(form.body());
    body.insertText(QStringLiteral("Schüler: "));
    // Each field is given as name@source plus a second text. Merged, the first paragraph reads
    // like "Schüler: Schröder, Greta (4a)", the same text pupils() builds for comparison.
    KVFields::insertDataField(body, QStringLiteral("Name@schueler"), QStringLiteral("Name"));
    body.insertText(QStringLiteral(", "));
    KVFields::insertDataField(body, QStringLiteral("Vorname@schueler"), QStringLiteral("Vorname"));
    body.insertText(QStringLiteral(" ("));
    KVFields::insertDataField(body, QStringLiteral("Klasse@schueler"), QStringLiteral("Klasse"));
    body.insertText(QStringLiteral(")"));
    body.insertBlock();
    body.insertText(QStringLiteral("Empfehlung: "));
    KVFields::insertDataField(body, QStringLiteral("EM_SF@laufbahnempfehlung"), QStringLiteral("Schulform"));
    body.insertBlock();
    // The justification stands alone in the last paragraph; pupils() keeps its first four words to
    // find it on the page.
    KVFields::insertDataField(body, QStringLiteral("Begründung@laufbahnempfehlung"), QString());
    QVERIFY(KVDocumentIO::saveFile(form, fileName, KVDocumentFormat::Native));
}

struct ZipEntry
{
    QString name;       // as libzip guesses its encoding
    QString strictName; // as the ZIP format reads it: UTF-8 only with the entry's UTF-8 flag
    QByteArray data;
};

// Opens read-only with consistency checks and returns an empty list when the file is no readable
// archive, such as the "kein ZIP" placeholder. Reading stops at the first entry that cannot be
// stat'ed, opened or fully read, so a damaged archive shows up as a shorter list in the caller's
// size comparison.
QList<ZipEntry> zipEntries(const QString &fileName)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip)
        return {};
    QList<ZipEntry> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_file_t *file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &stat) != 0 || !file)
            break;
        // The name is read twice, once with libzip's guess and once strictly. The two agree for
        // non-ASCII names only when the entry carries the UTF-8 flag.
        ZipEntry entry{QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0)),
                       QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_STRICT)), QByteArray()};
        entry.data.resize(qsizetype(stat.size));
        // An entry counts only if zip_fread returns exactly the size its stat reports.
        const bool read = zip_fread(file, entry.data.data(), stat.size) == zip_int64_t(stat.size);
        zip_fclose(file);
        if (!read)
            break;
        entries.append(entry);
    }
    // zip_discard closes without writing anything back, which suits an archive opened read-only.
    zip_discard(zip);
    return entries;
}

// Everything in a folder, hidden files included.
QStringList folderContent(const QString &folder)
{
    // Hidden and system entries are included so that a temporary file left by a writer, libzip's
    // among them, changes the listing.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Stops a run when the condition holds for a step's position.
class StopWhen : public TKVProgress
{
public:
    // The condition is asked once per step with that step's position. Returning true stops the
    // run, so position >= 3 lets every earlier position through and stops at 3.
    explicit StopWhen(std::function<bool(int)> condition)
        : m_condition(std::move(condition))
    {
    }
    void start(const QString &, int) override {}
    // TKVProgress takes true from step as "go on", hence the negation.
    bool step(int position, const QString &) override { return !m_condition(position); }
    void finish() override {}

private:
    std::function<bool(int)> m_condition;
};

} // namespace

class TestPdfCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void onePagePerPupilInClassAndNameOrder_data();
    void onePagePerPupilInClassAndNameOrder();
    void markedPupilsOnly();
    void ownHeaderReplacesTheFirstPageHeader();
    void encryptedSchoolTakesThePasswordFromTheEnvironment();
    void refusals_data();
    void refusals();
    void stoppedRunLeavesNoFile();
    void perPupilZipHoldsOnePdfPerPupil();
    void stoppedZipRunLeavesTheOldFile_data();
    void stoppedZipRunLeavesTheOldFile();
    void pupilPdfFileName_data();
    void pupilPdfFileName();
    void duplicateFileNamesAreNumbered_data();
    void duplicateFileNamesAreNumbered();

private:
    // Each call builds a fresh program object on the same temporary folders, so runs share state
    // only through the files there.
    std::unique_ptr<TKVProg> makeProg() const;
    int run(const QStringList &arguments, QString &err, QString *out = nullptr);
    // A copy of the sample school under another name.
    bool copySchool(const QString &name);
    struct Pupil
    {
        QString line;          // "Name, Vorname (Klasse)"
        QString justification; // its first words
    };
    // The pupils a filter leaves, by class and name.
    QList<Pupil> pupils(const QString &filter, const QString &school = kSchool);
    QString path(const QString &name) const { return JoinPath(m_dir.path(), name); }

    // Holds Daten with the sample school and the forms folder plus every output file. refusals()
    // makes it the current folder so relative -o paths land in it.
    QTemporaryDir m_dir;
};

std::unique_ptr<TKVProg> TestPdfCommand::makeProg() const
{
    auto prog = std::make_unique<TKVProg>(path(QStringLiteral("laufbahnempfehlung")));
    prog->SetDataFolder(path(QStringLiteral("Daten")));
    // The forms folder lies inside the data folder; the refusal "ZIP file that is a folder" points
    // -o at it.
    prog->SetFormsFolder(path(QStringLiteral("Daten/Formulare")));
    return prog;
}

void TestPdfCommand::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QStandardPaths::setTestModeEnabled(true);
    // Registers the form commands, which makes "pdf" known to RunCommandLine.
    RegisterFormCommands();
    const auto prog = makeProg();
    // The sample school is created once for the whole case; the temporary TdmData only does the
    // creating.
    QVERIFY(TdmData(*prog).CreateSampleSchool());
    QVERIFY(ForceFolder(prog->FormsFolder()));
    // Most tests name this template with or without the ".stv" ending.
    writeTemplate(JoinPath(prog->FormsFolder(), QStringLiteral("Testformular.stv")));
    QFile broken(JoinPath(prog->FormsFolder(), QStringLiteral("Kaputt.stv")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // The XML breaks off with its elements still open, which is what the "unreadable template"
    // refusal expects.
    broken.write("<?xml version=\"1.0\"?><kvdocument version=\"1\"><section><body><p><t>Abgebrochen");
}

int TestPdfCommand::run(const QStringList &arguments, QString &err, QString *out)
{
    TKVPromptScope prompts; // the sample school's notice
    const auto prog = makeProg();
    QString output;
    // Standard output goes to the caller's string when one is given, otherwise into a local string
    // that is dropped.
    QTextStream outStream(out ? out : &output);
    QTextStream errStream(&err);
    // "pdf" is put first, as the command name on a real command line. The result is the exit code:
    // 0 on success, 2 for missing or malformed arguments, and 1 for failures met while running, as
    // refusals_data pairs them.
    return RunCommandLine(ParseStartOptions(QStringList{QStringLiteral("pdf")} + arguments), *prog, outStream, errStream);
}

bool TestPdfCommand::copySchool(const QString &name)
{
    // Only the plain files of the sample school's folder are copied, not subfolders. The copy
    // reports false at the first failed copy, and since QFile::copy does not overwrite, a name can
    // be copied only once per run.
    const QString source = path(QStringLiteral("Daten/Musterschule"));
    const QString folder = path(QStringLiteral("Daten/") + name);
    if (!ForceFolder(folder))
        return false;
    for (const QString &file : QDir(source).entryList(QDir::Files)) {
        if (!QFile::copy(JoinPath(source, file), JoinPath(folder, file)))
            return false;
    }
    return true;
}

QList<TestPdfCommand::Pupil> TestPdfCommand::pupils(const QString &filter, const QString &school)
{
    TKVPromptScope prompts;
    const auto prog = makeProg();
    prog->DatabaseName = school;
    TdmData data(*prog);
    if (!data.OpenSchool())
        return {};
    data.SetStudentFilter(filter);
    TKVTable &table = data.tbDaten();
    // The ixKlasse index yields pupils by class and name, the order the command must print them
    // in; callers compare page i with entry i.
    table.SetIndexName(QStringLiteral("ixKlasse"));
    QList<Pupil> found;
    for (table.First(); !table.Eof(); table.Next()) {
        const auto text = [&table](const char *field) { return table.FieldValue(QLatin1String(field)).toString(); };
        // The justification is cut to its first four blank-separated words, e.g. "Greta arbeitet
        // in Satz" from the long text above.
        found.append({text("Name") + QStringLiteral(", ") + text("Vorname") + QStringLiteral(" (") + text("Klasse") + QLatin1Char(')'),
                      text("Beurteilung").section(QLatin1Char(' '), 0, 3)});
    }
    return found;
}

void TestPdfCommand::onePagePerPupilInClassAndNameOrder_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("filter");
    // The filter describes in table syntax which pupils the options should select. Without options
    // the school's current year is expected, and the empty filter in the "all years" row keeps
    // every pupil.
    QTest::newRow("the school's current year") << QStringList{} << "Schuljahr='2003/2004'";
    QTest::newRow("one class") << QStringList{"--class", "4b"} << "Klasse='4b'";
    QTest::newRow("all years") << QStringList{"--year", "<alle>"} << "";
}

void TestPdfCommand::onePagePerPupilInClassAndNameOrder()
{
    QFETCH(QStringList, options);
    QFETCH(QString, filter);
    const QString pdf = path(QStringLiteral("klasse.pdf"));
    QString err;
    QCOMPARE(run(QStringList{"--school", kSchool, "--template", "Testformular", "-o", pdf} + options, err), 0);

    const QList<Pupil> expected = pupils(filter);
    // A floor of 19 keeps the page comparison from passing on an almost empty selection.
    QVERIFY(expected.size() >= 19);
    const QStringList pages = PdfPageTexts(pdf);
    QCOMPARE(pages.size(), expected.size());
    for (int i = 0; i < pages.size(); ++i) {
        QVERIFY2(pages[i].contains(QStringLiteral("Schüler: ") + expected[i].line), qPrintable(pages[i]));
        QVERIFY2(pages[i].contains(expected[i].justification), qPrintable(pages[i]));
    }
}

void TestPdfCommand::markedPupilsOnly()
{
    {
        TKVPromptScope prompts;
        const auto prog = makeProg();
        prog->DatabaseName = kSchool;
        TdmData data(*prog);
        QVERIFY(data.OpenSchool());
        data.SetStudentFilter(QStringLiteral("Klasse='4c'"));
        TKVTable &table = data.tbDaten();
        // Marks the first two pupils of class 4c by setting M, so --marked must print exactly
        // these two pages.
        for (int i = 0; i < 2; ++i, table.Next()) {
            QVERIFY(table.Edit());
            table.SetFieldValue(QStringLiteral("M"), true);
            QVERIFY(table.Post());
        }
    }
    const QString pdf = path(QStringLiteral("markiert.pdf"));
    QString err;
    QCOMPARE(run({"--school", kSchool, "--template", "Testformular.stv", "-o", pdf, "--marked"}, err), 0);
    const QStringList pages = PdfPageTexts(pdf);
    QCOMPARE(pages.size(), 2);
    // Reads the marks back in class and name order to compare them with the two pages.
    const QList<Pupil> marked = pupils(QStringLiteral("M=True"));
    QCOMPARE(marked.size(), 2);
    QVERIFY(pages[0].contains(marked[0].line));
    QVERIFY(pages[1].contains(marked[1].line));
}

void TestPdfCommand::ownHeaderReplacesTheFirstPageHeader()
{
    KVDocument letterhead;
    QTextCursor(letterhead.body()).insertText(QStringLiteral("EIGENER KOPF"));
    // Formularkopf.stv in the school's folder is the header --own-header uses.
    QVERIFY(KVDocumentIO::saveFile(letterhead, path(QStringLiteral("Daten/Musterschule/Formularkopf.stv")),
                                   KVDocumentFormat::Native));
    const QString own = path(QStringLiteral("kopf.pdf"));
    const QString plain = path(QStringLiteral("ohne.pdf"));
    QString err;
    QCOMPARE(run({"--school", kSchool, "--template", "Testformular", "-o", own, "--class", "4c", "--own-header"}, err), 0);
    // The run without the option shows that the file alone changes nothing: the template's header
    // still opens the first page.
    QCOMPARE(run({"--school", kSchool, "--template", "Testformular", "-o", plain, "--class", "4c"}, err), 0);
    const QStringList ownPages = PdfPageTexts(own);
    QCOMPARE(ownPages.size(), 19);
    for (const QString &page : ownPages)
        QVERIFY(page.startsWith(QStringLiteral("EIGENER KOPF")) && !page.contains(QStringLiteral("VORLAGENKOPF")));
    QVERIFY(PdfPageTexts(plain).value(0).startsWith(QStringLiteral("VORLAGENKOPF")));
}

void TestPdfCommand::encryptedSchoolTakesThePasswordFromTheEnvironment()
{
    // A copy of the sample school under another name, keyed with a password.
    QVERIFY(copySchool(QStringLiteral("Geheim")));
    {
        TKVPromptScope prompts;
        const auto prog = makeProg();
        prog->DatabaseName = QStringLiteral("Geheim");
        TdmData data(*prog);
        QVERIFY(data.OpenSchool());
        // From here on the copy opens only with "geheim".
        data.ChangeDatabasePassword(QStringLiteral("geheim"));
    }
    const QString pdf = path(QStringLiteral("geheim.pdf"));
    const QStringList arguments{"--school", "Geheim", "--template", "Testformular", "-o", pdf, "--year", "<alle>"};
    QString err;
    // The password comes only from KVS_DB_PASSWORD; --password is refused as an option. A wrong
    // one ends with exit code 1 and leaves no PDF.
    qputenv("KVS_DB_PASSWORD", "falsch");
    QCOMPARE(run(arguments, err), 1);
    QVERIFY(!QFile::exists(pdf));
    qputenv("KVS_DB_PASSWORD", "geheim");
    QCOMPARE(run(arguments, err), 0);
    // Unset so no later run picks up the password.
    qunsetenv("KVS_DB_PASSWORD");
    // The run covers all years, and each pupil of the copy gets one page, hence 60 pages.
    QCOMPARE(PdfPageTexts(pdf).size(), 60);
}

void TestPdfCommand::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // A relative name, resolved against the test folder that refusals() makes current.
    const QString out = QStringLiteral("nichts.pdf");
    QTest::newRow("nothing given") << QStringList{} << 2 << "müssen angegeben werden";
    QTest::newRow("no output file") << QStringList{"--school", kSchool, "--template", "Testformular"} << 2 << "müssen angegeben werden";
    QTest::newRow("value missing") << QStringList{"--school", kSchool, "--template"} << 2 << "Nach --template fehlt der Wert.";
    QTest::newRow("password as argument is no option")
        << QStringList{"--school", kSchool, "--template", "Testformular", "-o", out, "--password", "geheim"} << 2
        << "Unbekannte Option: --password";
    QTest::newRow("unknown template") << QStringList{"--school", kSchool, "--template", "Gibtsnicht", "-o", out} << 1
                                      << "Die Formularvorlage wurde nicht gefunden.";
    QTest::newRow("unreadable template") << QStringList{"--school", kSchool, "--template", "Kaputt", "-o", out} << 1
                                         << "Die Formularvorlage kann nicht gelesen werden";
    QTest::newRow("unknown school") << QStringList{"--school", "Gibtsnicht", "--template", "Testformular", "-o", out} << 1
                                    << "Schuldatenbank Gibtsnicht nicht gefunden.";
    // No pupil is in class 9z, so the selection is empty.
    QTest::newRow("no pupils") << QStringList{"--school", kSchool, "--template", "Testformular", "-o", out, "--class", "9z"} << 1
                               << "Keine Schüler ausgewählt.";
    QTest::newRow("PDF file in a missing folder")
        << QStringList{"--school", kSchool, "--template", "Testformular", "-o", "fehlt/nichts.pdf", "--class", "4a"} << 1
        << "Die PDF-Datei kann nicht geschrieben werden. (";
    QTest::newRow("ZIP file in a missing folder")
        << QStringList{"--school", kSchool, "--template", "Testformular", "-o", "fehlt/nichts.zip", "--class", "4a", "--per-pupil"}
        << 1 << "Die ZIP-Datei kann nicht geschrieben werden. (";
    QTest::newRow("ZIP file that is a folder")
        << QStringList{"--school", kSchool, "--template", "Testformular", "-o", "Daten/Formulare", "--class", "4a", "--per-pupil"}
        << 1 << "Die ZIP-Datei kann nicht geschrieben werden. (";
    // The output may not be the template the command is reading.
    QTest::newRow("PDF onto its template")
        << QStringList{"--school", kSchool, "--template", "Testformular", "-o", "Daten/Formulare/Testformular.stv", "--class", "4a"}
        << 1 << "kann nicht geschrieben werden. (Die Datei \"Daten/Formulare/Testformular.stv\" wird gerade gelesen";
    // Nor may it land in the school database's own folder.
    QTest::newRow("PDF into the school")
        << QStringList{"--school", kSchool, "--template", "Testformular", "-o", "Daten/Musterschule/4a.pdf", "--class", "4a"} << 1
        << "kann nicht geschrieben werden. (Die Datei \"Daten/Musterschule/4a.pdf\" liegt im Ordner der Schuldatenbank";
    // A per-pupil run with no pupils is refused the same way, before any ZIP file exists.
    QTest::newRow("ZIP file without pupils")
        << QStringList{"--school", kSchool, "--template", "Testformular", "-o", "nichts.zip", "--class", "9z", "--per-pupil"} << 1
        << "Keine Schüler ausgewählt.";
}

void TestPdfCommand::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    // Makes relative -o paths and the file names quoted in the messages refer to the test folder.
    QDir::setCurrent(m_dir.path());
    const QStringList before = folderContent(m_dir.path());
    QString err;
    QCOMPARE(run(arguments, err), code);
    QVERIFY2(err.contains(message), qPrintable(err));
    // The write failure is reported exactly once. Rows whose message does not mention writing
    // expect no such text at all.
    QCOMPARE(err.count(QStringLiteral("geschrieben werden")), message.count(QStringLiteral("geschrieben werden"))); // said once
    // Hidden files count too, so a temporary file left behind would change the listing.
    QCOMPARE(folderContent(m_dir.path()), before); // nothing half-written, no temporary file
}

void TestPdfCommand::stoppedRunLeavesNoFile()
{
    // Stops after the third pupil.
    class StopAtThree : public TKVProgress
    {
    public:
        void start(const QString &, int) override {}
        // Returns false at position 3, so the run stops after three pupils.
        bool step(int position, const QString &) override { return position < 3; }
        void finish() override {}
    } stop;

    TKVPromptScope prompts;
    const auto prog = makeProg();
    prog->DatabaseName = kSchool;
    TdmData data(*prog);
    QVERIFY(data.OpenSchool());
    data.SetStudentFilter(QStringLiteral("Klasse='4a'"));
    KVDocument form;
    QVERIFY(KVDocumentIO::loadFile(JoinPath(prog->FormsFolder(), QStringLiteral("Testformular.stv")), form));
    TKVFormPdf pdf(form);
    const QString file = path(QStringLiteral("gestoppt.pdf"));
    // A stopped run returns false but leaves ErrorString empty, so stopping is told apart from a
    // failure. It also writes no file.
    QVERIFY(!pdf.Write(data.tbDaten(), data.CurrentRecordReader(), file, prog->ProductName, stop));
    QVERIFY(pdf.ErrorString().isEmpty());
    QVERIFY(!QFile::exists(file));
    QCOMPARE(data.tbDaten().CurrentRow(), 0); // back on the first pupil
}

void TestPdfCommand::perPupilZipHoldsOnePdfPerPupil()
{
    // Class 4a of the sample school, with a second "Schröder, Greta" and a
    // pupil whose name no file system takes as it is.
    const QString school = QStringLiteral("Zipschule");
    QVERIFY(copySchool(school));
    {
        TKVPromptScope prompts;
        const auto prog = makeProg();
        prog->DatabaseName = school;
        TdmData data(*prog);
        QVERIFY(data.OpenSchool());
        TKVTable &table = data.tbDaten();
        // The second pupil's name holds a slash and a question mark, which PupilPdfFileName turns
        // into underscores.
        for (const QStringList &pupil : {QStringList{"Schröder", "Greta"}, QStringList{"Kaya/Öz", "Ela?"}}) {
            table.Insert();
            table.SetFieldValue(QStringLiteral("Schuljahr"), QStringLiteral("2003/2004"));
            table.SetFieldValue(QStringLiteral("Klasse"), QStringLiteral("4a"));
            table.SetFieldValue(QStringLiteral("Name"), pupil[0]);
            table.SetFieldValue(QStringLiteral("Vorname"), pupil[1]);
            QVERIFY(table.Post());
        }
    }
    // An earlier file of that name is replaced.
    const QString zipFile = path(QStringLiteral("klasse 4a.zip"));
    // The placeholder must be replaced by a real archive, or zipEntries would read nothing from
    // it.
    QVERIFY(writeFile(zipFile, "kein ZIP"));

    QString err;
    QString out;
    const int code = run({"--school", school, "--template", "Testformular", "--year", "2003/2004", "--class", "4a", "--per-pupil", "-o", zipFile},
                         err, &out);
    QVERIFY2(code == 0, qPrintable(err));
    // The two pupils just inserted are among the 22, one PDF file each.
    QVERIFY2(out.startsWith(QStringLiteral("22 Schüler, 22 PDF-Dateien: ")), qPrintable(out));

    const QList<Pupil> expected = pupils(QStringLiteral("Klasse='4a'"), school);
    const QList<ZipEntry> entries = zipEntries(zipFile);
    QCOMPARE(entries.size(), expected.size());
    QStringList names;
    for (int i = 0; i < entries.size(); ++i) {
        names << entries[i].name;
        QCOMPARE(entries[i].strictName, entries[i].name); // UTF-8 flag set where needed
        // Every entry is a PDF of its own pupil, in class and name order.
        const QString pdf = path(QStringLiteral("eintrag.pdf"));
        QVERIFY(writeFile(pdf, entries[i].data));
        const QStringList pages = PdfPageTexts(pdf);
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pages[0].contains(QStringLiteral("Schüler: ") + expected[i].line), qPrintable(pages[0]));
    }
    // The second Greta gets "_2" before the ending, and "Kaya/Öz", "Ela?" becomes "Kaya_Öz_Ela_".
    for (const QString &name : QStringList{"4a_Schröder_Greta.pdf", "4a_Schröder_Greta_2.pdf", "4a_Yılmaz_Elif.pdf", "4a_Janßen_Sören.pdf",
                                "4a_Kaya_Öz_Ela_.pdf"})
        QVERIFY2(names.contains(name), qPrintable(names.join(QLatin1Char('\n'))));
    // All entry names differ, numbering included.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
    QCOMPARE(folderContent(m_dir.path()).filter(QStringLiteral("klasse 4a.zip")).size(), 1); // no temporary file beside it
}

void TestPdfCommand::stoppedZipRunLeavesTheOldFile_data()
{
    QTest::addColumn<bool>("whileZipping");
    QTest::newRow("while the PDF files are made") << false;
    QTest::newRow("while the ZIP file is written") << true;
}

void TestPdfCommand::stoppedZipRunLeavesTheOldFile()
{
    QFETCH(bool, whileZipping);
    const QString folder = path(QStringLiteral("gestoppt"));
    QVERIFY(ForceFolder(folder));
    const QString zipFile = JoinPath(folder, QStringLiteral("klasse.zip"));
    QVERIFY(writeFile(zipFile, "alte Datei"));
    // While the ZIP file is written, libzip's temporary file stands beside it.
    StopWhen stop([&](int position) {
        // In the zipping row the run stops as soon as the folder holds more than the old
        // klasse.zip, that is while libzip's temporary file exists. The other row stops at the
        // third position while PDFs are made.
        return whileZipping ? folderContent(folder).size() > 1 : position >= 3;
    });

    TKVPromptScope prompts;
    const auto prog = makeProg();
    prog->DatabaseName = kSchool;
    TdmData data(*prog);
    QVERIFY(data.OpenSchool());
    data.SetStudentFilter(QStringLiteral("Klasse='4a'"));
    KVDocument form;
    QVERIFY(KVDocumentIO::loadFile(JoinPath(prog->FormsFolder(), QStringLiteral("Testformular.stv")), form));
    TKVPupilPdfZip zip(form);
    QVERIFY(!zip.Write(data.tbDaten(), data.CurrentRecordReader(), zipFile, prog->ProductName, stop));
    // Either way the stop is no error, the old file keeps its content, and no temporary file
    // remains.
    QVERIFY(zip.ErrorString().isEmpty());
    QCOMPARE(folderContent(folder), QStringList{QStringLiteral("klasse.zip")});
    QCOMPARE(readFile(zipFile), QByteArray("alte Datei"));
    QCOMPARE(data.tbDaten().CurrentRow(), 0); // back on the first pupil
}

void TestPdfCommand::pupilPdfFileName_data()
{
    QTest::addColumn<QStringList>("parts"); // Klasse, Name, Vorname
    QTest::addColumn<QString>("fileName");
    QTest::newRow("umlauts stay") << QStringList{"4a", "Schröder", "Jördis"} << "4a_Schröder_Jördis.pdf";
    QTest::newRow("Windows' forbidden characters")
        << QStringList{"4/a", "a\\b:c*d", "e?\"f<g>h|i"} << "4_a_a_b_c_d_e__f_g_h_i.pdf";
    // The control characters 0x01 and 0x7F are replaced like forbidden characters.
    QTest::newRow("control characters") << QStringList{"4a", QString("Me\x01yer"), QString("Le\x7Fna")} << "4a_Me_yer_Le_na.pdf";
    // Runs of blanks, tabs and line breaks shrink to one blank and the ends are trimmed: "von
    // der\tHeide" becomes "von der Heide".
    QTest::newRow("blanks, tabs and line breaks") << QStringList{" 4a ", "von  der\tHeide", "Anna\nLena "}
                                                  << "4a_von der Heide_Anna Lena.pdf";
    // Trailing dots and blanks go: "M. . " leaves "M".
    QTest::newRow("dots and blanks at the end") << QStringList{"4a", "Meyer", "M. . "} << "4a_Meyer_M.pdf";
    // An empty part is left out together with its "_".
    QTest::newRow("empty parts are left out") << QStringList{"", "Meyer", "Lena"} << "Meyer_Lena.pdf";
    // When no part is left, the fallback name "Schüler" is used.
    QTest::newRow("nothing left") << QStringList{"", " ", ".."} << "Schüler.pdf";
    // A lone device name such as "Con" or "lpt1" gets "_" appended, while "Conrad" stays as it is.
    QTest::newRow("device name") << QStringList{"", "Con", ""} << "Con_.pdf";
    QTest::newRow("device name with number") << QStringList{"", "", "lpt1"} << "lpt1_.pdf";
    QTest::newRow("no device name") << QStringList{"", "Conrad", ""} << "Conrad.pdf";
}

void TestPdfCommand::pupilPdfFileName()
{
    QFETCH(QStringList, parts);
    QFETCH(QString, fileName);
    QCOMPARE(PupilPdfFileName(parts[0], parts[1], parts[2]), fileName);
}

void TestPdfCommand::duplicateFileNamesAreNumbered_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("numbered");
    QTest::newRow("unique names stay") << QStringList{"a.pdf", "b.pdf"} << QStringList{"a.pdf", "b.pdf"};
    // Repeats are found regardless of letter case. The number goes before the ending and the name
    // keeps its case, so the fourth name becomes "A_3.PDF".
    QTest::newRow("repeats, letter case aside") << QStringList{"a.pdf", "b.pdf", "a.pdf", "A.PDF"}
                                                << QStringList{"a.pdf", "b.pdf", "a_2.pdf", "A_3.PDF"};
    // Numbers already taken are skipped: "a_2.pdf" exists, so the second "a.pdf" gets "a_3".
    QTest::newRow("a number already taken") << QStringList{"a.pdf", "a_2.pdf", "a.pdf"}
                                            << QStringList{"a.pdf", "a_2.pdf", "a_3.pdf"};
    // A later name already taken by numbering is numbered in turn: the second "a.pdf" became
    // "a_2.pdf", so the given "a_2.pdf" becomes "a_2_2.pdf".
    QTest::newRow("a numbered name that comes later") << QStringList{"a.pdf", "a.pdf", "a_2.pdf"}
                                                      << QStringList{"a.pdf", "a_2.pdf", "a_2_2.pdf"};
}

void TestPdfCommand::duplicateFileNamesAreNumbered()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, numbered);
    QCOMPARE(NumberDuplicateFileNames(names), numbered);
}

QTEST_MAIN(TestPdfCommand)
#include "tst_pdfcommand.moc"
