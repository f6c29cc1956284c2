// The import of old report-card files ("*.z34") of RizavUDUDADU 4: a file
// made here with pupil blocks for each case (matching with and without birth
// date, an empty block, unreadable figures, a block cut short), through the
// import, the command and the dialog.

#include "KVModalDialogs.h"
#include "KVSampleSchoolFixture.h"
#include "KVSchoolSnapshot.h"
#include "KVScriptedPrompts.h"
#include "KVTestFiles.h"
#include "core/KVCodePage.h"
#include "core/KVCommandLine.h"
#include "core/KVDate.h"
#include "core/KVProgress.h"
#include "core/db/KVDatabase.h"
#include "entry/KVSchoolYearLists.h"
#include "exchange/KVExchangeCommands.h"
#include "exchange/KVExchangeError.h"
#include "exchange/KVSZ4Import.h"
#include "exchange/fImportSZ4.h"
#include "model/Data.h"
#include "model/TZeugnis.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

TKVDate date(int year, int month, int day)
{
    return DateFromQDate(QDate(year, month, day));
}

struct TKVZ34Pupil
{
    QString name, vorname, birthDate, sex;
    QString grade;                  // in every subject line, per half-year the same
    QString daysAbsent, unexcused;  // lines 58 and 59 of every section
};

// The lines of one pupil block: 15 lines of personal data, four sections of 60.
QStringList block(const TKVZ34Pupil &pupil)
{
    QStringList lines{pupil.name, pupil.vorname, pupil.birthDate, QStringLiteral("Hannover"), pupil.sex};
    while (lines.size() < 15)
        lines << QStringLiteral("unbenutzt");
    for (int halfYear = 0; halfYear < 4; ++halfYear) {
        for (int subject = 0; subject < 12; ++subject)
            lines << pupil.grade + QString::number(subject % 10) + QStringLiteral(" Rest"); // only two characters count
        while (lines.size() < 15 + halfYear * 60 + 58)
            lines << QStringLiteral("unbenutzt");
        lines << pupil.daysAbsent << pupil.unexcused;
    }
    return lines;
}

QByteArray z34File(const QList<TKVZ34Pupil> &pupils, int cutLastBlockTo = 255, const QString &marker = QStringLiteral("z34-V3"))
{
    QStringList lines{marker, QStringLiteral("4ö")};
    while (lines.size() < 16)
        lines << QString();
    for (int i = 0; i < pupils.size(); ++i)
        lines << block(pupils[i]).mid(0, i + 1 == pupils.size() ? cutLastBlockTo : 255);
    return EncodeText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

TZeugnis gradesOf(TKVSampleSchoolFixture &school, const QString &name)
{
    TZeugnis grades;
    grades.LoadFromStream(
        school.data().Database().Value("SELECT Zensuren FROM laufbahnempfehlung WHERE Name = ?", {name}).toByteArray());
    return grades;
}

// Pupils already in the school: one with AV/SV codes, one whose birth date the file does not know.
void addKnownPupils(TKVSampleSchoolFixture &school)
{
    school.AddPupil("2003/2004", "4a", "Qalpha");
    school.AddPupil("2003/2004", "4a", "Qbeta");
    school.AddPupil("2003/2004", "4a", "Qgamma");
    TZeugnis codes = TZeugnis::BlankGradesRecord();
    codes.SetEntry("KAV", "D", "b", "c", "", "a");
    codes.SetEntry("KSV", "D", "d", "", "", "");
    codes.SetEntry("MA", "N", "1", "1", "1", "1");
    const TKVDatabase &db = school.data().Database();
    db.Execute("UPDATE laufbahnempfehlung SET Vorname = 'Anna', Geburtsdatum = ?, Zensuren = ? WHERE Name = 'Qalpha'",
               {date(2005, 3, 12), codes.SaveToStream()});
    db.Execute("UPDATE laufbahnempfehlung SET Vorname = 'Bernd', Geburtsdatum = ? WHERE Name = 'Qbeta'", {date(2004, 1, 9)});
    db.Execute("UPDATE laufbahnempfehlung SET Vorname = 'Gerd', Geburtsdatum = ? WHERE Name = 'Qgamma'", {date(2005, 6, 1)});
}

const QList<TKVZ34Pupil> kPupils{
    {"Qalpha", "Anna", "12.03.2005", "w", "2", "7", "2"},   // matched with birth date
    {"", "", "", "", "9", "9", "9"},                         // empty: passed over, but takes its lines
    {"QBETA", "bernd", "", "m", "3", "2", "5"},             // no birth date: matched by name, absence 2 − 5
    {"Qgamma", "Gerd", "2005", "M", "4", "", ""},           // a year only: 1 January, not the stored Gerd
    {"Qdelta", "Dora", "1.2.2005", "w", "5", "x", "1"},     // absence no number: left out
    {"Qepsilon", "Emil", "31.02.2005", "w", "1", "1", "0"}, // no real day: left out
    {"Qeta", "Eva", "5.5.2005", "w", "1", "2147483647", "-1"}, // figures no half-year has (their difference overflows): left out
    {"Qzeta", "Zoe", "3.4.2005", "w", "6", "4", "1"},       // cut short: no grades from the file
};

} // namespace

class TestSZ4Import : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RegisterExchangeCommands(); }
    void importsPupilBlocks();
    void refusesOtherFiles_data();
    void refusesOtherFiles();
    void commandAndDialog();
};

void TestSZ4Import::importsPupilBlocks()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    addKnownPupils(school);
    QTemporaryDir dir;
    const QString file = dir.filePath("4b.z34");
    QVERIFY(writeFile(file, z34File(kPupils, 100)));

    TKVNoProgress progress;
    const TKVImportCounts counts = ImportSZ4File(school.data(), file, "2014/2015", progress);
    QCOMPARE(SZ4CountsText(counts), QStringLiteral("Datenimport abgeschlossen:\r\n\r\n2  Datensätze eingefügt\r\n"
                                                   "2  Datensätze aktualisiert\r\n3  unbrauchbare Datensätze ausgelassen\r\n"));
    QCOMPARE(school.Count("Name LIKE 'Q%'"), 5);
    QCOMPARE(school.Count("Name IN ('Qdelta', 'Qepsilon', 'Qeta') OR Name = ''"), 0);
    // The class from line 1 (Windows-1252), the school year chosen, the day of the import as the school entry.
    QCOMPARE(school.Count("Klasse = '4ö' AND Schuljahr = '2014/2015' AND Einschuldatum = ? AND Geburtsort = 'Hannover'", {Today()}), 4);

    // Matched with the birth date: the AV/SV codes stay, everything else comes from the file.
    QCOMPARE(school.Count("Name = 'Qalpha' AND Vorname = 'Anna' AND Geschlecht = 'W' AND Geburtsdatum = ?", {date(2005, 3, 12)}), 1);
    const TZeugnis alpha = gradesOf(school, "Qalpha");
    QCOMPARE(alpha.entries().size(), 26);
    QCOMPARE(alpha.ValueOf("KAV", 1), QStringLiteral("b"));
    QCOMPARE(alpha.ValueOf("KAV", 4), QStringLiteral("a"));
    QCOMPARE(alpha.ValueOf("KSV", 1), QStringLiteral("d"));
    QCOMPARE(alpha.ValueOf("DE", 1), QStringLiteral("20")); // section line 0
    QCOMPARE(alpha.ValueOf("FS", 4), QStringLiteral("25")); // section line 5
    QCOMPARE(alpha.ValueOf("SP", 2), QStringLiteral("21")); // section line 11
    QCOMPARE(alpha.ValueOf("MA", 1), QStringLiteral("26")); // the stored grade is replaced
    QCOMPARE(alpha.ValueOf("FTGUE", 3), QStringLiteral("2"));
    QCOMPARE(alpha.ValueOf("FTGE", 3), QStringLiteral("5"));

    // Matched by name alone (the stored birth date stays), behind the empty block; days absent below the unexcused ones.
    QCOMPARE(school.Count("Name = 'QBETA' AND Vorname = 'bernd' AND Geschlecht = 'M' AND Geburtsdatum = ?", {date(2004, 1, 9)}), 1);
    const TZeugnis beta = gradesOf(school, "QBETA");
    QCOMPARE(beta.ValueOf("DE", 1), QStringLiteral("30"));
    QCOMPARE(beta.ValueOf("FTGE", 2), QStringLiteral("-3"));

    // A year only is 1 January: a new pupil beside the stored Gerd; empty absence lines count 0.
    QCOMPARE(school.Count("Name = 'Qgamma' AND Geburtsdatum = ? AND Geschlecht = 'M'", {date(2005, 1, 1)}), 1);
    QCOMPARE(school.Count("Name = 'Qgamma' AND Geburtsdatum = ? AND Klasse = '4a'", {date(2005, 6, 1)}), 1);
    TZeugnis gamma;
    gamma.LoadFromStream(school.data().Database().Value("SELECT Zensuren FROM laufbahnempfehlung WHERE Name = 'Qgamma' AND Klasse = '4ö'").toByteArray());
    QCOMPARE(gamma.ValueOf("FTGE", 4), QStringLiteral("0"));
    QCOMPARE(gamma.ValueOf("KU", 4), QStringLiteral("48"));

    // The block cut short: the pupil comes, the grades record is the new pupil's blank one.
    QCOMPARE(school.Count("Name = 'Qzeta' AND Geburtsdatum = ?", {date(2005, 4, 3)}), 1);
    const TZeugnis zeta = gradesOf(school, "Qzeta");
    QCOMPARE(zeta.ValueOf("DE", 1), QString());
    QCOMPARE(zeta.ValueOf("FTGE", 1), QString());
}

void TestSZ4Import::refusesOtherFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("other marker") << z34File(kPupils.mid(0, 1), 255, "z34-V2") << "Sie haben keine gültige Zeugnisdatei ausgewählt.";
    QTest::newRow("marker with blank") << z34File(kPupils.mid(0, 1), 255, "z34-V3 ") << "Sie haben keine gültige Zeugnisdatei ausgewählt.";
    QTest::newRow("empty file") << QByteArray() << "Sie haben keine gültige Zeugnisdatei ausgewählt.";
    QTest::newRow("missing file") << QByteArray("-") << "kann nicht gelesen werden.";
}

void TestSZ4Import::refusesOtherFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    const QByteArray before = SchoolSnapshot(school.data());
    QTemporaryDir dir;
    const QString file = dir.filePath("a.z34");
    if (content != "-")
        QVERIFY(writeFile(file, content));
    TKVNoProgress progress;
    try {
        ImportSZ4File(school.data(), file, "2014/2015", progress);
        QFAIL("the file was taken");
    } catch (const TKVExchangeError &error) {
        QVERIFY2(error.Message().contains(message), qPrintable(error.Message()));
    }
    QCOMPARE(SchoolSnapshot(school.data()), before);
}

void TestSZ4Import::commandAndDialog()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    QTemporaryDir dir;
    const QString file = dir.filePath("4b.z34");
    QVERIFY(writeFile(file, z34File(kPupils.mid(0, 1))));

    // The command: progress on stderr, the counts on stdout, the German error with exit code 1.
    school.data().CloseSchool();
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    QCOMPARE(RunCommandLine(ParseStartOptions({"import-z34", file, "--school", "Musterschule", "--year", "2014/2015"}), school.prog(),
                            outStream, errStream),
             0);
    SetDataModule(&school.data()); // the command had a data module of its own
    QVERIFY2(out.startsWith("Datenimport abgeschlossen:\r\n\r\n1  Datensätze eingefügt"), qPrintable(out));
    QVERIFY(err.contains("100 %"));
    out.clear();
    err.clear();
    QCOMPARE(RunCommandLine(ParseStartOptions({"import-z34", dir.filePath("fehlt.z34"), "--school", "Musterschule", "--year", "2014/2015"}),
                            school.prog(), outStream, errStream),
             1);
    SetDataModule(&school.data());
    QVERIFY2(err.contains("kann nicht gelesen werden."), qPrintable(err));
    QVERIFY(out.isEmpty());
    QVERIFY(school.data().OpenSchool());

    // The dialog: its texts, the question, the file dialog, the closing message; a second run updates.
    TKVPromptScope prompts;
    prompts->answer("Yes");
    prompts->answer(file);
    RunInWindow([&] { TfrmImportSZ4::Execute(school.data()); }, [&](QDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Deredozidivozidivevirev"));
        const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel *label) { return label->text() == "Datenimport aus RizavUDUDADU 4"; }));
        QCOMPARE(child<QComboBox>(dialog, "cbSchuljahr")->count(), FixedSchoolYears().size()); // the program's list
        QCOMPARE(child<QPushButton>(dialog, "btFertig")->text(), QStringLiteral("Fertig"));
        const QString screenshots = qEnvironmentVariable("KV_SCREENSHOT_DIR");
        if (!screenshots.isEmpty()) {
            QTest::qWait(200);
            QVERIFY(dialog->grab().save(screenshots + "/import-sz4.png"));
        }
        child<QComboBox>(dialog, "cbSchuljahr")->setCurrentText("2013/2014");
        child<QPushButton>(dialog, "btImportieren")->click();
    });
    const QList<TKVShownPrompt> &shown = prompts->shown();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].title, QStringLiteral("Datenimport"));
    QCOMPARE(shown[0].text, QStringLiteral("Zensuren und Fehltage aller 4 Halbjahre werden neu aus der Zeugnisdatei übernommen.\r\n"
                                           "Von Hand eingegebene Daten (Zensuren, Fehltage) werden vorher gelöscht.\r\n\r\n"
                                           "AV-/SV-Kürzel bleiben erhalten.\r\n\r\n"
                                           "Bitte vorher Datensicherung vornehmen (Datei>Datensicherung)\r\n\r\n"
                                           "Möchten Sie den Import jetzt starten?"));
    QCOMPARE(shown[1].title, QStringLiteral("Zeugnisdatei öffnen"));
    QCOMPARE(shown[1].text, QDir::homePath());
    QVERIFY2(shown[2].text.contains("0  Datensätze eingefügt\r\n1  Datensätze aktualisiert"), qPrintable(shown[2].text));
    QCOMPARE(school.Count("Name = 'Qalpha' AND Schuljahr = '2013/2014'"), 1);
}

QTEST_MAIN(TestSZ4Import)
#include "tst_sz4import.moc"
