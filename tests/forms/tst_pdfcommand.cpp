// The command "pdf" on the sample school: one page per selected pupil in
// class and name order, the pupils' texts in the pages, the school's own
// header, an encrypted school, and the refusals.

#include "core/KVCommandLine.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVFields.h"
#include "core/KVProgress.h"
#include "forms/KVFormCommands.h"
#include "forms/KVFormPdf.h"
#include "model/Data.h"
#include "KVPdfText.h"
#include "KVScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

namespace {

const QString kSchool = QStringLiteral("Musterschule");

// A one-page form: a header of its own, the pupil's name and class, the
// recommendation and its justification.
void writeTemplate(const QString &fileName)
{
    KVDocument form;
    QTextCursor header(form.section(0).ensureHeader(KVPageRange::FirstPage));
    header.insertText(QStringLiteral("VORLAGENKOPF"));
    QTextCursor body(form.body());
    body.insertText(QStringLiteral("Schüler: "));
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
    KVFields::insertDataField(body, QStringLiteral("Begründung@laufbahnempfehlung"), QString());
    QVERIFY(KVDocumentIO::saveFile(form, fileName, KVDocumentFormat::Native));
}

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

private:
    std::unique_ptr<TKVProg> makeProg() const;
    int run(const QStringList &arguments, QString &err);
    struct Pupil
    {
        QString line;          // "Name, Vorname (Klasse)"
        QString justification; // its first words
    };
    // The pupils a filter leaves, by class and name.
    QList<Pupil> pupils(const QString &filter);
    QString path(const QString &name) const { return JoinPath(m_dir.path(), name); }

    QTemporaryDir m_dir;
};

std::unique_ptr<TKVProg> TestPdfCommand::makeProg() const
{
    auto prog = std::make_unique<TKVProg>(path(QStringLiteral("laufbahnempfehlung")));
    prog->SetDataFolder(path(QStringLiteral("Daten")));
    prog->SetFormsFolder(path(QStringLiteral("Daten/Formulare")));
    return prog;
}

void TestPdfCommand::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QStandardPaths::setTestModeEnabled(true);
    RegisterFormCommands();
    const auto prog = makeProg();
    QVERIFY(TdmData(*prog).CreateSampleSchool());
    QVERIFY(ForceFolder(prog->FormsFolder()));
    writeTemplate(JoinPath(prog->FormsFolder(), QStringLiteral("Testformular.stv")));
    QFile broken(JoinPath(prog->FormsFolder(), QStringLiteral("Kaputt.stv")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("<?xml version=\"1.0\"?><kvdocument version=\"1\"><section><body><p><t>Abgebrochen");
}

int TestPdfCommand::run(const QStringList &arguments, QString &err)
{
    TKVPromptScope prompts; // the sample school's notice
    const auto prog = makeProg();
    QString out;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    return RunCommandLine(ParseStartOptions(QStringList{QStringLiteral("pdf")} + arguments), *prog, outStream, errStream);
}

QList<TestPdfCommand::Pupil> TestPdfCommand::pupils(const QString &filter)
{
    TKVPromptScope prompts;
    const auto prog = makeProg();
    prog->DatabaseName = kSchool;
    TdmData data(*prog);
    if (!data.OpenSchool())
        return {};
    data.SetStudentFilter(filter);
    TKVTable &table = data.tbDaten();
    table.SetIndexName(QStringLiteral("ixKlasse"));
    QList<Pupil> found;
    for (table.First(); !table.Eof(); table.Next()) {
        const auto text = [&table](const char *field) { return table.FieldValue(QLatin1String(field)).toString(); };
        found.append({text("Name") + QStringLiteral(", ") + text("Vorname") + QStringLiteral(" (") + text("Klasse") + QLatin1Char(')'),
                      text("Beurteilung").section(QLatin1Char(' '), 0, 3)});
    }
    return found;
}

void TestPdfCommand::onePagePerPupilInClassAndNameOrder_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("filter");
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
    const QList<Pupil> marked = pupils(QStringLiteral("M=True"));
    QCOMPARE(marked.size(), 2);
    QVERIFY(pages[0].contains(marked[0].line));
    QVERIFY(pages[1].contains(marked[1].line));
}

void TestPdfCommand::ownHeaderReplacesTheFirstPageHeader()
{
    KVDocument letterhead;
    QTextCursor(letterhead.body()).insertText(QStringLiteral("EIGENER KOPF"));
    QVERIFY(KVDocumentIO::saveFile(letterhead, path(QStringLiteral("Daten/Musterschule/Formularkopf.stv")),
                                   KVDocumentFormat::Native));
    const QString own = path(QStringLiteral("kopf.pdf"));
    const QString plain = path(QStringLiteral("ohne.pdf"));
    QString err;
    QCOMPARE(run({"--school", kSchool, "--template", "Testformular", "-o", own, "--class", "4c", "--own-header"}, err), 0);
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
    const QString folder = path(QStringLiteral("Daten/Geheim"));
    QVERIFY(ForceFolder(folder));
    for (const QString &file : QDir(path(QStringLiteral("Daten/Musterschule"))).entryList(QDir::Files))
        QVERIFY(QFile::copy(JoinPath(path(QStringLiteral("Daten/Musterschule")), file), JoinPath(folder, file)));
    {
        TKVPromptScope prompts;
        const auto prog = makeProg();
        prog->DatabaseName = QStringLiteral("Geheim");
        TdmData data(*prog);
        QVERIFY(data.OpenSchool());
        data.ChangeDatabasePassword(QStringLiteral("geheim"));
    }
    const QString pdf = path(QStringLiteral("geheim.pdf"));
    const QStringList arguments{"--school", "Geheim", "--template", "Testformular", "-o", pdf, "--year", "<alle>"};
    QString err;
    qputenv("KVS_DB_PASSWORD", "falsch");
    QCOMPARE(run(arguments, err), 1);
    QVERIFY(!QFile::exists(pdf));
    qputenv("KVS_DB_PASSWORD", "geheim");
    QCOMPARE(run(arguments, err), 0);
    qunsetenv("KVS_DB_PASSWORD");
    QCOMPARE(PdfPageTexts(pdf).size(), 60);
}

void TestPdfCommand::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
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
    QTest::newRow("no pupils") << QStringList{"--school", kSchool, "--template", "Testformular", "-o", out, "--class", "9z"} << 1
                               << "Keine Schüler ausgewählt.";
}

void TestPdfCommand::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    QDir::setCurrent(m_dir.path());
    QString err;
    QCOMPARE(run(arguments, err), code);
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY(!QFile::exists(path(QStringLiteral("nichts.pdf"))));
}

void TestPdfCommand::stoppedRunLeavesNoFile()
{
    // Stops after the third pupil.
    class StopAtThree : public TKVProgress
    {
    public:
        void start(const QString &, int) override {}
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
    QVERIFY(!pdf.Write(data.tbDaten(), data.CurrentRecordReader(), file, prog->ProductName, stop));
    QVERIFY(pdf.ErrorString().isEmpty());
    QVERIFY(!QFile::exists(file));
    QCOMPARE(data.tbDaten().CurrentRow(), 0); // back on the first pupil
}

QTEST_MAIN(TestPdfCommand)
#include "tst_pdfcommand.moc"
