// Placeholder expansion of module texts for one pupil.

#include "model/kvSchueler.h"
#include "model/kvSchulPersonal.h"
#include "model/kvSchule.h"
#include "textmodules/KVTextbau.h"

#include <QtTest>

namespace {

// One sentence that needs the genitive first name, a capitalised pronoun group and a two-word
// adjective group; expandsForBoy and the girl row of dependsOnPupil each expect their own
// expansion of it.
const QString kExample =
    QStringLiteral("<Schülervornames> Arbeitsverhalten ist gut. <Er/Sie> ist <ein aufgeweckter/eine aufgeweckte> Schüler.");

} // namespace

// Checks ExpandPlaceholders and ExpandCodes against a boy, a school and an empty staff record;
// init rebuilds the pupil and school before each test function, and each data row then changes
// only the fields it names.
class TestPlaceholders : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void expandsForBoy_data();
    void expandsForBoy();
    void dependsOnPupil_data();
    void dependsOnPupil();
    void expandsCodeExpression();
    void readsTheRecordsOfThisRun();

private:
    // The fixed day 05.03.2024 feeds <Tag>, <Datum>, <Monat> and <Jahr>, so the today row gives
    // Dienstag, März and 2024 on every run rather than the real date.
    TKVPlaceholderSources sources() const { return {m_pupil, m_school, m_staff, DateFromQDate(QDate(2024, 3, 5))}; }

    TKVSchueler m_pupil;
    TKVSchule m_school;
    TKVSchulPersonal m_staff;
};

void TestPlaceholders::init()
{
    // Assigning a default-constructed record drops whatever dependsOnPupil changed before the
    // fields the rows rely on are set again.
    m_pupil = TKVSchueler();
    m_pupil.Geschlecht = "M";
    m_pupil.Name = QStringLiteral("Müller");
    m_pupil.Vorname = "Jonas";
    m_pupil.Stufe = 4;
    m_pupil.Klasse = "4a";
    m_pupil.Geburtsdatum = DateFromQDate(QDate(2015, 9, 7));
    m_pupil.Geburtsort = "Hannover";

    m_school.ClearSchoolData();
    m_school.Schulname1 = "Grundschule Musterhausen";
    m_school.Schulname2 = "Landkreis Musterhausen";
    m_school.Schulname3 = QStringLiteral("Außenstelle Nord");
    m_school.Ort = "Musterhausen";
    m_school.Schuljahr = "2023/2024";
    m_school.Halbjahr = 2;
    m_school.DatZeugniskonferenz = DateFromQDate(QDate(2024, 6, 12));
    // Zero leaves the issue date unset; the row "date not set" expects <DatumZeugnisausgabe> to
    // vanish, leaving only the brackets.
    m_school.DatZeugnisausgabe = 0;
    m_school.Unterrichtsbeginn = "8:00 Uhr";
    m_school.Elternsprechtag = "Dienstag, 14. Mai";
}

void TestPlaceholders::expandsForBoy_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Jonas Müller, year group 4, class 4a, born 07.09.2015 in Hannover; today is Tuesday 05.03.2024.
    QTest::newRow("surname") << "<Schülername>" << QStringLiteral("Müller");
    QTest::newRow("first name") << "<Schülervorname>" << "Jonas";
    // Jonas ends in s, so the genitive takes an apostrophe; Müller in the next row takes a plain
    // s.
    QTest::newRow("first name genitive") << "<Schülervornames>" << QStringLiteral("Jonas’");
    QTest::newRow("surname genitive") << "<Schülernames>" << QStringLiteral("Müllers");
    QTest::newRow("birth date") << "<SchülerGeburtsdatum>" << "07.09.2015";
    QTest::newRow("birthplace") << "<SchülerGeburtsort>" << "Hannover";
    QTest::newRow("year group") << "<SchülerStufe>" << "4";
    // Both spellings give Stufe plus one: year group 4 becomes 5.
    QTest::newRow("next year group") << "<SchülerNeueStufe>|<NeueStufe>" << "5|5";
    QTest::newRow("class") << "<SchülerKlasse>" << "4a";
    // m_staff is never filled, so each staff placeholder expands to nothing and only the three
    // separators remain.
    QTest::newRow("staff is never filled") << "<PSName>|<PSVorname>|<PSGeburtsdatum>|<PSGeburtsort>" << "|||";
    QTest::newRow("school names") << "<Schulname1>|<Schulname2>|<Schulname3>"
                                  << QStringLiteral("Grundschule Musterhausen|Landkreis Musterhausen|Außenstelle Nord");
    QTest::newRow("school town") << "<SchuleOrt>|<Schulort>" << "Musterhausen|Musterhausen";
    QTest::newRow("today") << "<Tag>, <Datum>: <Monat> <Jahr>" << QStringLiteral("Dienstag, 05.03.2024: März 2024");
    QTest::newRow("school year") << "<Schuljahr>, <Halbjahr>. Halbjahr" << "2023/2024, 2. Halbjahr";
    QTest::newRow("conference date") << "<Konferenzdatum>|<DatumZeugniskonferenz>" << "12.06.2024|12.06.2024";
    QTest::newRow("date not set") << "[<DatumZeugnisausgabe>]" << "[]";
    QTest::newRow("school dates as text") << "<Unterrichtsbeginn>|<Elternsprechtag>" << "8:00 Uhr|Dienstag, 14. Mai";

    QTest::newRow("example") << kExample
                             << QStringLiteral("Jonas’ Arbeitsverhalten ist gut. Er ist ein aufgeweckter Schüler.");
    QTest::newRow("group repeated") << "Dann lacht <er/sie>. Nun singt <er/sie>." << "Dann lacht er. Nun singt er.";
    QTest::newRow("groups differ in case") << "<Er/Sie> und <er/sie>" << "Er und er";
    // A boy gets the text before the first slash, so y and z are both dropped.
    QTest::newRow("second slash") << "<x/y/z>" << "x";
    // A spelling that matches no placeholder, here only through lower case, is left in the text as
    // typed.
    QTest::newRow("placeholders are case-sensitive") << "<schülername>" << "<schülername>";
    QTest::newRow("misspelt placeholder kept, later groups resolved") << "<Schülrname> <Er/Sie>" << "<Schülrname> Er";
    // A stray > ahead of the first group leaves every later slash group as written, while named
    // placeholders such as <Schülervorname> still expand.
    QTest::newRow("> before the first group stops the groups")
        << "a > b <Er/Sie>, <Schülervorname>" << "a > b <Er/Sie>, Jonas";
    // Each CR LF pair becomes a single CR, the one at the end included.
    QTest::newRow("two lines") << "Zeile 1\r\nZeile 2\r\n" << "Zeile 1\rZeile 2\r";
}

void TestPlaceholders::expandsForBoy()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Expands with the fixed sources, not with the records that KVSchueler() and KVSchule() hold.
    QCOMPARE(TKVTextbausteine::ExpandPlaceholders(text, sources()), expected);
}

void TestPlaceholders::dependsOnPupil_data()
{
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<int>("yearGroup");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // A girl's name not ending in s takes a plain s, and each group yields its part after the
    // slash; Schüler outside a group is left as it is.
    QTest::newRow("girl") << "W" << "Anna" << "Schmidt" << 4 << kExample
                          << "Annas Arbeitsverhalten ist gut. Sie ist eine aufgeweckte Schüler.";
    // Only M or m counts as a boy; the empty sex in the next row gets the female forms.
    QTest::newRow("lower-case m is a boy") << "m" << "Jonas" << "" << 4 << "<Er/Sie>" << "Er";
    QTest::newRow("no sex gives female forms") << "" << "Jonas" << "" << 4 << "<Er/Sie>" << "Sie";
    // The female form runs from the first slash up to the closing >, so further slashes stay in
    // it.
    QTest::newRow("female form runs to >") << "W" << "Anna" << "" << 4 << "<x/y/z>" << "y/z";
    // A name ending in x, z, upper-case X or ß takes an apostrophe for the genitive, as one ending
    // in s does.
    QTest::newRow("genitive x") << "M" << "Felix" << "" << 4 << "<Schülervornames>" << QStringLiteral("Felix’");
    QTest::newRow("genitive z") << "M" << "Fritz" << "" << 4 << "<Schülervornames>" << QStringLiteral("Fritz’");
    QTest::newRow("genitive upper case") << "M" << "MAX" << "" << 4 << "<Schülervornames>" << QStringLiteral("MAX’");
    QTest::newRow("genitive ß") << "W" << "Anna" << QStringLiteral("Weiß") << 4 << "<Schülernames>"
                                << QStringLiteral("Weiß’");
    // With no first name the genitive is only the ending s.
    QTest::newRow("genitive of no name") << "M" << "" << "" << 4 << "<Schülervornames>" << "s";
    // Year group 0 still gives 0 + 1 = 1 as the next year group.
    QTest::newRow("year group not set") << "M" << "Jonas" << "" << 0 << "<SchülerNeueStufe>" << "1";
}

void TestPlaceholders::dependsOnPupil()
{
    QFETCH(QString, sex);
    QFETCH(QString, firstName);
    QFETCH(QString, surname);
    QFETCH(int, yearGroup);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    m_pupil.Geschlecht = sex;
    m_pupil.Vorname = firstName;
    m_pupil.Name = surname;
    m_pupil.Stufe = yearGroup;
    QCOMPARE(TKVTextbausteine::ExpandPlaceholders(text, sources()), expected);
}

void TestPlaceholders::expandsCodeExpression()
{
    TKVTextbausteine collection(QString{});
    // AddOrReplace takes code, text, level and area in that order, as SV2 shows with level 2 and
    // area SV.
    collection.AddOrReplace("AV1", "<Schülervornames> Arbeitsverhalten ist gut.\r\n<Er/Sie> arbeitet sorgfältig.", 1,
                            "AV");
    collection.AddOrReplace("SV2", "<Er/Sie> hilft <seinen/ihren> Mitschülern.", 2, "SV");
    // ExpandCodes splits AV1+SV2 at the plus, expands each module's text and joins the results
    // with one blank; the CR LF inside AV1 becomes a lone CR.
    QCOMPARE(collection.ExpandCodes("AV1+SV2", sources()),
             QStringLiteral("Jonas’ Arbeitsverhalten ist gut.\rEr arbeitet sorgfältig. Er hilft seinen Mitschülern."));
}

void TestPlaceholders::readsTheRecordsOfThisRun()
{
    // The overload without sources reads the records returned by KVSchueler() and KVSchule(); no
    // staff name is set, so <PSName> expands to nothing.
    KVSchueler().Vorname = "Lena";
    KVSchueler().Geschlecht = "W";
    KVSchule().Schulname1 = "Grundschule Am Bach";
    QCOMPARE(TKVTextbausteine::ExpandPlaceholders("<Schülervorname>: <Er/Sie>, <Schulname1>, <PSName>"),
             "Lena: Sie, Grundschule Am Bach, ");
}

// QTEST_GUILESS_MAIN runs under a QCoreApplication, which is enough because no widget is created
// here.
QTEST_GUILESS_MAIN(TestPlaceholders)
#include "tst_placeholders.moc"
