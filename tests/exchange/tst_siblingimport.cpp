// The imports from the sibling programs: a school of "KVS Duzudizoruda 7"
// made here (encrypted with the user's password and the programs' suffix),
// its pupils and the grades harvested from a report card in RTF.

#include "KVSampleSchoolFixture.h"
#include "KVSchoolSnapshot.h"
#include "core/KVDate.h"
#include "core/KVProg.h"
#include "core/KVProgress.h"
#include "core/db/KVDatabase.h"
#include "core/db/KVDbError.h"
#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVFields.h"
#include "exchange/KVExchangeError.h"
#include "exchange/KVReportCard.h"
#include "exchange/KVSiblingImport.h"
#include "model/Data.h"
#include "model/TZeugnis.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QtTest>

namespace {

TKVDate date(int year, int month, int day)
{
    return DateFromQDate(QDate(year, month, day));
}

QByteArray reportCard()
{
    KVDocument card;
    QTextCursor cursor(card.body());
    for (const auto &[name, value] : QList<QPair<QString, QString>>{{"Note_DE@zeugnis", " 2 "}, {"Note_MA@zeugnis", "3"},
                                                                    {"FTG@zeugnis", "5"}, {"FTGUE@zeugnis", "1"},
                                                                    {"Note_DE@schueler", "6"}, {"Note_DE@zeugnis", "4"}}) {
        KVFields::insertDataField(cursor, name, value);
        cursor.insertText(" ");
    }
    card.WriteDocumentVariable("KZ_AV", "2");
    card.WriteDocumentVariable("KZ_SV", "9");
    return KVDocumentIO::write(card, KVDocumentFormat::Rtf);
}

// A school of the sibling program with three pupils and one report card.
void makeSiblingSchool(const QString &folder, const QString &password)
{
    QDir().mkpath(folder);
    TKVOpenOptions options;
    options.password = password;
    options.create = true;
    TKVDatabase pupils;
    pupils.Open(folder + "/schueler.dat", options);
    pupils.Execute("CREATE TABLE schueler (ID INTEGER, Name TEXT, Vorname TEXT, Geburtsdatum INTEGER, Geschlecht TEXT, "
                   "Klasse TEXT, Stufe INTEGER, Ort TEXT, Bild BLOB, SchulempfehlungTR TEXT, SchulempfehlungTRDatum REAL, "
                   "SchulempfehlungEGZeit REAL, SchulempfehlungAM TEXT, Abgangschule TEXT)");
    const QString insert = "INSERT INTO schueler VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    pupils.Execute(insert, {7, "Qsibling", "Jürgen", date(2004, 3, 5), "M", "4a", 4, "Hannover", QByteArray("jpeg"), "KGS",
                            date(2014, 1, 20) + 0.5, date(2014, 2, 3) + 0.75, "Hauptschule", "HS Nord"});
    pupils.Execute(insert, {8, "Qsibling", "Abgang", date(2004, 1, 1), "W", "<AB>", 4, "", QVariant(), "", 0, 0, "", ""});
    pupils.Execute(insert, {9, "Qsibling", "Klein", date(2006, 1, 1), "W", "2a", 2, "", QVariant(), "RS", 1, 0, "RS", ""});
    TKVDatabase cards;
    cards.Open(folder + "/zeugnisse.dat", options);
    cards.Execute("CREATE TABLE zeugnisse (SchuelerID INTEGER, Stufe INTEGER, Halbjahr INTEGER, Formulartyp TEXT, Zeugnisdaten BLOB)");
    cards.Execute("INSERT INTO zeugnisse VALUES (7, 3, 2, 'SZZ', ?), (7, 4, 1, 'ABC', ?)", {reportCard(), reportCard()});
}

} // namespace

class TestSiblingImport : public QObject
{
    Q_OBJECT

private slots:
    void harvestsReportCards();
    void importsPupilsAndGrades();
    void pupilWithoutClassOrDates();
    void refusesFilesWithoutItsTables_data();
    void refusesFilesWithoutItsTables();
    void schoolListAndCodes();
};

void TestSiblingImport::harvestsReportCards()
{
    const TFormularDaten values = HarvestReportCard(reportCard(), true);
    QCOMPARE(values.ValueOf("Note_DE"), QStringLiteral("2")); // trimmed, and the first of two
    QCOMPARE(values.ValueOf("FTG"), QStringLiteral("5"));
    QCOMPARE(values.ValueOf("KZ_AV"), QStringLiteral("b"));
    QCOMPARE(values.ValueOf("KZ_SV"), QString());
    QCOMPARE(HarvestReportCard(reportCard(), false).ValueOf("KZ_AV"), QString());

    TFormularDaten cards[4];
    cards[1] = values;
    cards[2].Add("FTG", "3");
    cards[2].Add("FTGUE", "3");
    cards[3].Add("FTG", "x");
    const TZeugnis grades = GradesRecordOf(cards);
    QCOMPARE(grades.entries().size(), 26);
    QCOMPARE(grades.ValueOf("DE", 2), QStringLiteral("2"));
    QCOMPARE(grades.ValueOf("FTGE", 2), QStringLiteral("4"));
    QCOMPARE(grades.ValueOf("FTGE", 3), QString()); // 3 - 3
    QCOMPARE(grades.ValueOf("FTGE", 4), QString()); // no number
    QCOMPARE(grades.ValueOf("KAV", 2), QStringLiteral("b"));
}

void TestSiblingImport::importsPupilsAndGrades()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    QTemporaryDir sibling;
    const QString folder = sibling.filePath("Grundschule Nord");
    const QString password = SiblingPassword(school.prog(), SiblingZeugnis(7), "geheim");
    QCOMPARE(password, QStringLiteral("geheim#Z"));
    QCOMPARE(SiblingPassword(school.prog(), SiblingZeugnis(7), QString()), QStringLiteral("Hm7"));
    QCOMPARE(SiblingPassword(school.prog(), SiblingSchuelerdatei(), "geheim"), QStringLiteral("geheim"));
    makeSiblingSchool(folder, password);

    TKVSiblingImportOptions options;
    options.schoolYear = "2014/2015";
    options.level = 4;
    QVERIFY_THROWS_EXCEPTION(TKVDbError, TKVSiblingImport(SiblingZeugnis(7), folder, "falsch#Z", options));

    options.halfYears[1] = true; // 3.2
    options.avSv = true;
    TKVSiblingImport import(SiblingZeugnis(7), folder, password, options);
    QCOMPARE(import.PupilCount(), 1);
    QVERIFY(import.QuestionText().startsWith("Möchten Sie jetzt 1 Schüler der Jahrgangsstufe 4\raus KVS Duzudizoruda 7 übernehmen?\r\r"
                                             "Es werden die Schülerstammdaten (Name, Vorname, Geburtsdatum...),\rund zusätzlich\r"));
    TKVNoProgress progress;
    const TKVImportCounts counts = import.Import(school.data(), progress);
    QCOMPARE(TKVSiblingImport::CountsText(SiblingZeugnis(7), counts),
             QStringLiteral("Datenübernahme abgeschlossen:\r\n\r\n1  Schüler eingefügt\r\n0  Schüler aktualisiert\r\n"
                            "0  unbrauchbare Datensätze ausgelassen\r\n"));
    QCOMPARE(school.Count("Name = 'Qsibling' AND Vorname = 'Jürgen' AND SNR = 7 AND Klasse = '4a' AND Stufe = 4 AND "
                          "Schuljahr = '2014/2015' AND HJ_SF = 'KG' AND AM_SF = 'Ha' AND AM_Schule = 'HS Nord' AND Bild = ? "
                          "AND HJ_Datum = ? AND abs(EG_Zeit - 0.75) < 0.0001",
                          {QByteArray("jpeg"), date(2014, 1, 20)}),
             1);
    TZeugnis grades;
    QVERIFY(grades.LoadFromStream(school.data().Database().Value("SELECT Zensuren FROM laufbahnempfehlung WHERE Name = 'Qsibling'").toByteArray()));
    QCOMPARE(grades.ValueOf("DE", 2), QStringLiteral("2"));
    QCOMPARE(grades.ValueOf("MA", 2), QStringLiteral("3"));
    QCOMPARE(grades.ValueOf("FTGE", 2), QStringLiteral("4"));
    QCOMPARE(grades.ValueOf("KAV", 2), QStringLiteral("b"));
    QCOMPARE(grades.ValueOf("DE", 3), QString()); // not ticked, and not of the kind "SZZ"

    // Every level: the other pupil of level 2 comes too, the first is updated.
    options.level = 0;
    TKVSiblingImport all(SiblingZeugnis(7), folder, password, options);
    QVERIFY(all.QuestionText().startsWith("Möchten Sie jetzt 2 Schüler der Jahrgangsstufe 0\r"));
    const TKVImportCounts again = all.Import(school.data(), progress);
    QCOMPARE(again.inserted, 1);
    QCOMPARE(again.updated, 1);
}

void TestSiblingImport::pupilWithoutClassOrDates()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    QTemporaryDir sibling;
    const QString folder = sibling.filePath("Grundschule Nord");
    const QString password = SiblingPassword(school.prog(), SiblingZeugnis(7), QString());
    makeSiblingSchool(folder, password);
    {
        TKVOpenOptions options;
        options.password = password;
        TKVDatabase pupils;
        pupils.Open(folder + "/schueler.dat", options);
        pupils.Execute("ALTER TABLE schueler ADD COLUMN Einschuldatum INTEGER");
        pupils.Execute("ALTER TABLE schueler ADD COLUMN Zugangdatum INTEGER");
        // A day number beyond any date is no date either.
        pupils.Execute("INSERT INTO schueler (ID, Name, Vorname, Stufe, SchulempfehlungTRDatum) VALUES (10, 'Qsibling', 'Ohneklasse', 4, 1e300)");
    }
    // The school knows the pupil with all three dates.
    school.AddPupil("2014/2015", "4c", "Qsibling");
    school.data().Database().Execute("UPDATE laufbahnempfehlung SET Vorname = 'Ohneklasse', Geburtsdatum = ?, Einschuldatum = ?, "
                                     "Zugangdatum = ? WHERE Name = 'Qsibling'",
                                     {date(2004, 6, 1), date(2010, 8, 1), date(2012, 2, 1)});

    TKVSiblingImportOptions options;
    options.schoolYear = "2014/2015";
    options.level = 4;
    TKVSiblingImport import(SiblingZeugnis(7), folder, password, options);
    QCOMPARE(import.PupilCount(), 2);
    TKVNoProgress progress;
    const TKVImportCounts counts = import.Import(school.data(), progress);
    QCOMPARE(counts.updated, 1);
    QCOMPARE(school.Count("Vorname = 'Ohneklasse' AND SNR = 10 AND Geburtsdatum = ? AND Einschuldatum = ? AND Zugangdatum = ? "
                          "AND HJ_Datum IS NULL",
                          {date(2004, 6, 1), date(2010, 8, 1), date(2012, 2, 1)}),
             1);
}

// Files the program's own would not be: refused when opened, with the reason,
// before the question that counts the pupils.
void TestSiblingImport::refusesFilesWithoutItsTables_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("no pupils' table") << "CREATE TABLE andere (ID INTEGER)";
    QTest::newRow("no level column") << "CREATE TABLE schueler (ID INTEGER, Name TEXT, Klasse TEXT)";
}

void TestSiblingImport::refusesFilesWithoutItsTables()
{
    QFETCH(QString, table);
    QTemporaryDir sibling;
    {
        TKVOpenOptions options;
        options.create = true;
        TKVDatabase pupils;
        pupils.Open(sibling.filePath("schueler.dat"), options);
        pupils.Execute(table);
    }
    TKVSiblingImportOptions options;
    try {
        TKVSiblingImport import(SiblingZeugnis(7), sibling.path(), QString(), options);
        QFAIL("the file was taken");
    } catch (const TKVExchangeError &error) {
        QVERIFY2(error.Message().startsWith("Die Schülerdaten von KVS Duzudizoruda 7 können nicht gelesen werden. ("),
                 qPrintable(error.Message()));
    }
}

void TestSiblingImport::schoolListAndCodes()
{
    QTemporaryDir data;
    for (const char *name : {"Zweite", "backup", "Backup", "BACKUP", "Erste", ".versteckt"})
        QVERIFY(QDir(data.path()).mkdir(name));
    QCOMPARE(SiblingSchools(data.path()), (QStringList{"BACKUP", "Erste", "Zweite"}));
    QCOMPARE(MapSchoolForm("KGS"), QStringLiteral("KG"));
    QCOMPARE(MapSchoolForm("RS"), QStringLiteral("RS"));
    QCOMPARE(MapSchoolForm("Hauptschule"), QStringLiteral("Ha"));
    QCOMPARE(MapSchoolForm("FÖS"), QStringLiteral("FÖ"));
    QCOMPARE(MapSchoolForm(""), QString());
    QCOMPARE(MapAvSvCode("5"), QStringLiteral("e"));
    QCOMPARE(MapAvSvCode("0"), QString());
}

QTEST_GUILESS_MAIN(TestSiblingImport)
#include "tst_siblingimport.moc"
