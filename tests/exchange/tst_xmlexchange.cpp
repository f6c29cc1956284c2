// The XML exchange file: export, the pupil import of the own export and of
// other writers, the grades import, and files that must be refused.

#include "KVSampleSchoolFixture.h"
#include "KVSchoolSnapshot.h"
#include "KVTestFiles.h"
#include "core/KVDate.h"
#include "core/KVProgress.h"
#include "core/db/KVStudentTable.h"
#include "exchange/KVDanisImport.h"
#include "exchange/KVExchangeError.h"
#include "exchange/KVXmlExport.h"
#include "exchange/KVXmlGrades.h"
#include "exchange/KVXmlImport.h"
#include "exchange/KVXmlSkip.h"
#include "exchange/KVXmlTree.h"
#include "model/Data.h"
#include "model/KVAktuell.h"
#include "model/TZeugnis.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QXmlStreamReader>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The fields the export writes and the import reads back.
const QStringList kCarriedFields{
    "SNR",   "Name",   "Vorname", "Geschlecht", "Geburtsdatum", "Geburtsort", "Staat",     "Religion", "PLZ",
    "Ort",   "Strasse", "Telefon", "EMail",     "Stufe",        "Klasse",     "Notizen",   "EB1Anrede", "EB1Name",
    "EB1Vorname", "EB2Anrede", "EB2Name", "EB2Vorname", "Bild"};

// Every pupil's carried fields, keyed by name, first name and birth date.
QMap<QString, QVariantList> carriedRows(const TdmData &data)
{
    // Selects the carried columns in list order, so index 1 is Name, 2 is Vorname and 4 is
    // Geburtsdatum; the key below is built from these three. QMap::insert overwrites, so two
    // pupils with the same key would leave only the later row.
    TKVStatement statement = data.Database().Prepare(QStringLiteral("SELECT %1 FROM laufbahnempfehlung").arg(kCarriedFields.join(',')));
    QMap<QString, QVariantList> rows;
    while (statement.Step()) {
        QVariantList values;
        for (int column = 0; column < statement.ColumnCount(); ++column)
            values << statement.Column(column);
        rows.insert(values[1].toString() + '|' + values[2].toString() + '|' + values[4].toString(), values);
    }
    return rows;
}

// Wraps pupil elements in a minimal exchange file: XML declaration, a root element named by root,
// a Programm element and the Schueler list. The root parameter lets a row pass a root in the wrong
// case.
QByteArray pupilFile(const QByteArray &pupils, const QByteArray &root = "KVS-Schule")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + root + "><Programm>x</Programm><Schueler>" + pupils
           + "</Schueler></" + root + ">";
}

} // namespace

// QtTest runs each private slot as a test; a slot with the _data suffix fills the table of rows
// that its partner slot reads with QFETCH, and the partner runs once per row.
class TestXmlExchange : public QObject
{
    Q_OBJECT

private slots:
    void exportWritesTheFixedLayout();
    void roundTripIntoAnEmptySchool();
    void ownExportKeepsNotesAndSchools();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void mergesOneHalfYear();
    void importsReportCards();
    void exportFileNames();
    void importsDanisFiles();
    void valuesComeFromElements();
    void limitsDepthAndSize_data();
    void limitsDepthAndSize();
    void freesDeepTrees();
    void limitsNotesAndFileSize();
    void databaseErrorsAreMessages();
    void fullDiskIsNamed();
    void cutsOnlyTheSkippedElements_data();
    void cutsOnlyTheSkippedElements();
};

void TestXmlExchange::exportWritesTheFixedLayout()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    // Clears the birth date of the pupil whose name sorts first and sets EG_Zeit to 0.6458333333
    // of a day, which is 15.5 hours. The checks below expect the NULL date written as
    // 1899-12-30T00:00:00Z and that time as 15:30:00.
    school.data().Database().Execute(QStringLiteral("UPDATE laufbahnempfehlung SET Geburtsdatum = NULL, EG_Zeit = 0.6458333333 "
                                                    "WHERE Name = (SELECT MIN(Name) FROM laufbahnempfehlung)"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.xml"));
    TKVNoProgress progress;
    // ExportXml returns the number of pupils written; all 60 sample pupils belong to 2003/2004.
    QCOMPARE(ExportXml(school.data(), QStringLiteral("2003/2004"), file, progress), 60);
    const QByteArray bytes = readFile(file);
    // 102 is exactly the length of the expected prefix: 38 bytes of declaration, a newline, 51
    // bytes of root start tag, newline and tab, and the 10 bytes of "<Programm>".
    QCOMPARE(bytes.left(102), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<KVS-Schule xmlns:ZAD=\"urn:laufbahnempfehlung:zad\">\n\t<Programm>"));
    QVERIFY(bytes.contains("\n\t<Schule/>\n\t<Schueler>\n\t\t<Schuelerdaten ID=\"{"));
    QVERIFY(bytes.contains("<Geburtsdatum>1899-12-30T00:00:00Z</Geburtsdatum>"));
    QVERIFY(bytes.contains("<ZAD:EGZeit>1899-12-30T15:30:00Z</ZAD:EGZeit>"));
    // Namespace-aware readers need the prefix declared.
    QXmlStreamReader aware(bytes);
    while (!aware.atEnd())
        aware.readNext();
    QVERIFY2(!aware.hasError(), qPrintable(aware.errorString()));

    // Reparses with the program's own tree parser to check the order of the first pupil's child
    // elements.
    const TKVXmlNode root = ParseXml(bytes);
    const TKVXmlNode &pupil = root.Child("Schueler")->children.front();
    QStringList names;
    for (const TKVXmlNode &child : pupil.children)
        names << child.name;
    // Schulempfehlung and Bemerkungen must sit between Klasse and EB1Anrede.
    QCOMPARE(names.mid(0, 17), (QStringList{"Name", "Vorname", "Geschlecht", "Geburtsdatum", "Geburtsort", "Staat", "Religion", "PLZ",
                                            "Ort", "Strasse", "Telefon", "EMail", "Stufe", "Klasse", "Schulempfehlung",
                                            "Bemerkungen", "EB1Anrede"}));
    QCOMPARE(pupil.Child("Deredozidivozidivevirev")->children.size(), size_t(14));
    // The first of its 14 children carries the school year that was exported.
    QCOMPARE(pupil.Child("Deredozidivozidivevirev")->children.front().text, QStringLiteral("2003/2004"));

    // A year without pupils still writes a file with an empty Schueler list and returns 0.
    QCOMPARE(ExportXml(school.data(), QStringLiteral("1999/2000"), file, progress), 0);
    QVERIFY(ParseXml(readFile(file)).Child("Schueler")->children.empty());
    // The all-years selector matches in any case: "<ALLE>" here and "<alle>" elsewhere both give
    // all 60 pupils.
    QCOMPARE(ExportXml(school.data(), QStringLiteral("<ALLE>"), file, progress), 60);
}

void TestXmlExchange::roundTripIntoAnEmptySchool()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    // A photo of 1000 bytes of every value, umlauts, a long note.
    QByteArray photo(1000, '\0');
    // 37 is odd and so coprime to 256, hence the first 256 bytes take every byte value exactly
    // once; for example i = 7 gives 259 % 256 = 3.
    for (int i = 0; i < photo.size(); ++i)
        photo[i] = char(i * 37 % 256);
    // The note holds &, < and > to exercise escaping and a newline for multi-line text, and the
    // place name holds an umlaut.
    school.data().Database().Execute(QStringLiteral("UPDATE laufbahnempfehlung SET Bild = ?, Notizen = ?, Ort = ?, SNR = 17 "
                                                    "WHERE rowid = (SELECT MIN(rowid) FROM laufbahnempfehlung)"),
                                     {photo, QStringLiteral("Größe & <Maß>\nzweite Zeile"), QStringLiteral("Überlingen")});
    const auto before = carriedRows(school.data());
    QCOMPARE(before.size(), 60);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.xml"));
    TKVNoProgress progress;
    ExportXml(school.data(), QStringLiteral("<alle>"), file, progress);
    // The photo in lines of 76 characters.
    const QByteArray bytes = readFile(file);
    // Adding 6 skips the six characters of "<Bild>", so bild is the offset of the first encoded
    // character.
    const qsizetype bild = bytes.indexOf("<Bild>") + 6;
    // 1000 bytes encode to far more than 76 characters, so the first line of the encoded photo
    // must end in a newline after exactly 76 of them.
    QCOMPARE(bytes.indexOf('\n', bild) - bild, 76);

    // With the table emptied, every imported pupil is new, so all 60 must count as inserted.
    QVERIFY(school.data().EmptyStudentTable());
    const TKVImportCounts counts = ImportXml(school.data(), file, progress);
    QCOMPARE(counts.inserted, 60);
    // Comparing the keyed maps checks every carried field of every pupil, the photo bytes
    // included.
    QCOMPARE(carriedRows(school.data()), before);
}

void TestXmlExchange::ownExportKeepsNotesAndSchools()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    school.data().Database().Execute(QStringLiteral("UPDATE laufbahnempfehlung SET Notizen = 'Notiz', Einschulschule = 'GS Nord', "
                                                    "Zugangschule = 'GS Süd'"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.xml"));
    TKVNoProgress progress;
    ExportXml(school.data(), QStringLiteral("<alle>"), file, progress);
    // Reading back the file just exported matches all 60 pupils to existing rows, so each one is
    // updated and none inserted.
    const TKVImportCounts counts = ImportXml(school.data(), file, progress);
    QCOMPARE(counts.updated, 60);
    QCOMPARE(counts.inserted, 0);
    // The note and both schools must survive that update unchanged.
    QCOMPARE(school.Count("Notizen = 'Notiz' AND Einschulschule = 'GS Nord' AND Zugangschule = 'GS Süd'"), 60);

    // Another writer's "Bemerkung" and an empty "Einschulschule" do count.
    QVERIFY(writeFile(file, pupilFile("<S><Name>Xylander</Name><Vorname>Zoe</Vorname><Bemerkung>neu</Bemerkung>"
                                      "<Einschulschule/><Einschuldatum>2010-08-01T00:00:00Z</Einschuldatum></S>"
                                      "<S><Name>xYLANDER</Name><Vorname>zoe</Vorname><Stufe>4</Stufe></S>")));
    QCOMPARE(ImportXml(school.data(), file, progress).inserted, 1); // the second one updates the first
    // The match ignores case: the second pupil updates the first and its spelling of the name is
    // kept, along with the first pupil's note. Bemerkung is stored in Notizen and the empty
    // Einschulschule element stores NULL.
    QCOMPARE(school.Count("Name = 'xYLANDER' AND Notizen = 'neu' AND Einschulschule IS NULL AND Stufe = 4 AND Einschuldatum = ?",
                          {DateFromQDate(QDate(2010, 8, 1))}),
             1);
}

void TestXmlExchange::refusesBadFiles_data()
{
    // One valid pupil comes before each bad one, so refusing the file must also keep the valid
    // pupil out of the school.
    const QByteArray good = "<S><Name>Erster</Name><Vorname>A</Vorname></S>";
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    // The end tag "</Nam>" does not match "<Name>", so the document is not well-formed.
    QTest::newRow("not well-formed") << pupilFile(good + "<S><Name>Zweiter</Nam></S>")
                                     << "Die ausgewählte XML-Datei enthält keine verwendbaren Daten. (Die Datei ist kein gültiges "
                                        "XML-Dokument: Fehler in Zeile 2, Spalte 112.)";
    // The root name is compared with case, so a lowercase root gives the short message without
    // parser details.
    QTest::newRow("root in other case") << pupilFile(good, "kvs-schule")
                                        << "Die ausgewählte XML-Datei enthält keine verwendbaren Daten.";
    // 2015 is not a leap year, so 29 February is refused although the text has the right format.
    QTest::newRow("29 February of a common year")
        << pupilFile(good + "<S><Name>Zweiter</Name><Vorname>B</Vorname><Geburtsdatum>2015-02-29T00:00:00Z</Geburtsdatum></S>")
        << "Die ausgewählte XML-Datei kann nicht eingelesen werden. Schüler Zweiter, B: Das Datum \"2015-02-29T00:00:00Z\" im "
           "Element Geburtsdatum ist kein gültiges Datum. Es wurden keine Daten übernommen.";
    // The characters #, * and ! are not part of the base64 alphabet.
    QTest::newRow("photo that does not decode")
        << pupilFile(good + "<S><Name>Zweiter</Name><Vorname>B</Vorname><Bild>AAAA\n  #*!x</Bild></S>")
        << "Die ausgewählte XML-Datei kann nicht eingelesen werden. Schüler Zweiter, B: Das Foto im Element Bild ist nicht "
           "lesbar. Es wurden keine Daten übernommen.";
    // The number is read from the SNR attribute, and "12a" does not parse as a whole number.
    QTest::newRow("number that is none") << pupilFile(good + "<S SNR=\"12a\"><Name>Zweiter</Name><Vorname>B</Vorname></S>")
                                         << "Die ausgewählte XML-Datei kann nicht eingelesen werden. Schüler Zweiter, B: Der "
                                            "Wert \"12a\" im Element SNR ist keine Zahl. Es wurden keine Daten übernommen.";
}

void TestXmlExchange::refusesBadFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("bad.xml"));
    QVERIFY(writeFile(name, file));
    // One snapshot of the whole school, taken before either import, is compared after each import.
    const QByteArray before = SchoolSnapshot(school.data());
    TKVNoProgress progress;
    // Both importers read the same file. Only ImportXml must refuse it with the row's message;
    // ImportXmlGrades may read or refuse it, but either way the school must stay as it was.
    for (auto import : {&ImportXml, &ImportXmlGrades}) {
        try {
            import(school.data(), name, progress);
            if (import == &ImportXml)
                QFAIL("the file was read");
        } catch (const TKVExchangeError &error) {
            if (import == &ImportXml)
                QCOMPARE(error.Message(), message);
        }
        QCOMPARE(SchoolSnapshot(school.data()), before);
    }
    QCOMPARE(school.data().tbDaten().RecordCount(), 60);
}

void TestXmlExchange::mergesOneHalfYear()
{
    TZeugnis grades;
    // The arguments are code, kind and the values of columns 1 to 4.
    grades.AddEntry("DE", "N", "1", "2", "3", "4");
    grades.AddEntry("Klasse", "D", "3a", "3a", "4a", "4a");
    grades.AddEntry("AV", "T", "gut", "gut", "gut", "gut");
    // "note_de" and "Note_DE" both name DE, so the Note_ prefix and case are ignored; the first
    // one wins, giving DE 5 rather than 6. FTG is a code not yet in grades.
    const TKVXmlNode faecher = ParseXml("<Faecher><Fach F=\"note_de\">5</Fach><Fach F=\"FTG\">3</Fach><Fach F=\"Note_DE\">6</Fach></Faecher>");
    // Half year 2 writes only column 2.
    MergeXmlGrades(grades, faecher, 2);
    const auto values = [&](const QString &code) {
        QStringList list;
        for (int column = 1; column <= 4; ++column)
            list << grades.ValueOf(code, column);
        return list;
    };
    // DE keeps its columns 1, 3 and 4; only column 2 is replaced.
    QCOMPARE(values("DE"), (QStringList{"1", "5", "3", "4"}));
    // FTG is added with a value in column 2 only.
    QCOMPARE(values("FTG"), (QStringList{"", "3", "", ""}));
    // MA was never added, yet after the merge it reads as four empty values.
    QCOMPARE(values("MA"), (QStringList{"", "", "", ""}));
    // Klasse (kind D) and AV (kind T) read empty in every column after the merge, including
    // columns 1, 3 and 4 that half year 2 does not address.
    QCOMPARE(values("Klasse"), (QStringList{"", "", "", ""}));
    QCOMPARE(values("AV"), (QStringList{"", "", "", ""}));
    // After the merge WK exists with kind N.
    QCOMPARE(grades.entries()[grades.IndexOfCode("WK")].Kind, QStringLiteral("N"));
}

void TestXmlExchange::importsReportCards()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("noten.xml"));
    // Halbjahr chooses the grade column, and each Z element carries one pupil's data and subjects.
    QVERIFY(writeFile(file, "<Zeugnisdaten><Halbjahr>2</Halbjahr><Zeugnisse>"
                            "<Z><Name>Qneu</Name><Vorname>Nina</Vorname><Stufe>3</Stufe><Klasse>3b</Klasse>"
                            "<Faecher><Fach F=\"Note_MA\">2</Fach></Faecher></Z>"
                            "<Z><Name>Qklein</Name><Vorname>Kai</Vorname><Stufe>2</Stufe>"
                            "<Faecher><Fach F=\"Note_MA\">1</Fach></Faecher></Z>"
                            "</Zeugnisse></Zeugnisdaten>"));
    TKVNoProgress progress;
    // Both pupils are new and both are inserted, Qklein of level 2 included.
    QCOMPARE(ImportXmlGrades(school.data(), file, progress).inserted, 2);
    const auto gradesOf = [&](const QString &name) {
        TZeugnis grades;
        // Zensuren holds the stored TZeugnis, which LoadFromStream reads back.
        grades.LoadFromStream(school.data().Database().Value("SELECT Zensuren FROM laufbahnempfehlung WHERE Name = ?", {name}).toByteArray());
        return grades;
    };
    QCOMPARE(gradesOf("Qneu").ValueOf("MA", 2), QStringLiteral("2"));
    // Column 1 stays empty because only half year 2 was written.
    QCOMPARE(gradesOf("Qneu").ValueOf("MA", 1), QString());
    QCOMPARE(gradesOf("Qklein").ValueOf("MA", 2), QString()); // level 2: pupil data without grades
    // The pupil fields in the grades file are stored as well.
    QCOMPARE(school.Count("Name = 'Qneu' AND Klasse = '3b' AND Stufe = 3"), 1);
}

void TestXmlExchange::exportFileNames()
{
    // The slash becomes a dash, angle brackets are dropped, and backslash and colon become
    // underscores.
    QCOMPARE(XmlExportFileName("2014/2015"), QStringLiteral("DAZ_Schulempfehlungen_2014-2015.xml"));
    QCOMPARE(XmlExportFileName("<alle>"), QStringLiteral("DAZ_Schulempfehlungen_alle.xml"));
    QCOMPARE(XmlExportFileName("a\\b:c"), QStringLiteral("DAZ_Schulempfehlungen_a_b_c.xml"));
}

void TestXmlExchange::importsDanisFiles()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    // KVAktuell() is shared state that the Danis import reads; setting the year first decides
    // which class entry applies to a pupil.
    KVAktuell().Schuljahr = QStringLiteral("2014/2015");
    // The key shortens each year to its last two digits.
    QCOMPARE(DanisSchoolYearKey(KVAktuell().Schuljahr), QStringLiteral("14/15"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("danis.xml"));
    QVERIFY(writeFile(file, R"(<danis>
  <schueler>
    <person><nachname>Qdanis</nachname><rufname>Ali</rufname><geschlecht>gMaennlich</geschlecht>
      <geburtsdatum>2004-05-06T00:00:00</geburtsdatum>
      <adressen><adresse><strasse>Weg 1</strasse><ort><plz>30159</plz><name>Hannover</name></ort></adresse></adressen>
      <kontakte><k typ="kaTelefon"><text>0511 1234</text></k><k typ="kaEMail" text="a@b.de"/><k typ="kaTelefon"><text>0171 5678</text></k></kontakte>
    </person>
    <geburtsort>Celle</geburtsort><ersteinschulJahr>2010</ersteinschulJahr><empfehlung>empfGymnasium</empfehlung>
    <trendempfehlung>empfRealschule</trendempfehlung><elternwunschneu><schulformname>GY</schulformname></elternwunschneu>
    <verantwortliche>
      <v><person><nachname>Qdanis</nachname><rufname>Aylin</rufname><geschlecht>gWeiblich</geschlecht></person></v>
      <v><person><nachname>Qdanis</nachname><rufname>Murat</rufname><geschlecht>gMaennlich</geschlecht></person></v>
    </verantwortliche>
    <jahrgangsdatenliste>
      <j><schulgliederungsbezeichnung>13/14</schulgliederungsbezeichnung><jahrgangsstufe>3</jahrgangsstufe><gruppenbezeichnung>3a</gruppenbezeichnung></j>
      <j><schulgliederungsbezeichnung>14/15</schulgliederungsbezeichnung><jahrgangsstufe>4</jahrgangsstufe><gruppenbezeichnung>4a</gruppenbezeichnung></j>
    </jahrgangsdatenliste>
  </schueler>
  <schueler><person><nachname>Qdanis</nachname><rufname>Bea</rufname></person>
    <verantwortliche><v><person><nachname>Qmutter</nachname><rufname>Eva</rufname></person></v></verantwortliche></schueler>
  <schueler><person><nachname></nachname><rufname>Niemand</rufname></person></schueler>
</danis>)"));
    TKVNoProgress progress;
    const TKVImportCounts counts = ImportDanis(school.data(), file, progress);
    // Ali and Bea are inserted; the third record, with an empty surname, is skipped.
    QCOMPARE(counts.inserted, 2);
    QCOMPARE(counts.skipped, 1);
    // Two telephone numbers, kept whole.
    QCOMPARE(school.Count("Name = 'Qdanis' AND Vorname = 'Ali' AND Geschlecht = 'M' AND Telefon = '0511 1234, 0171 5678' "
                          "AND EMail = 'a@b.de' AND PLZ = '30159' AND Ort = 'Hannover' AND Strasse = 'Weg 1' AND Geburtsort = 'Celle' "
                          "AND Stufe = 4 AND Klasse = '4a' AND EM_SF = 'GY' AND HJ_SF = 'RS' AND EW_SF = 'GY' "
                          "AND EB1Anrede = 'Herr' AND EB1Vorname = 'Murat' AND EB2Anrede = 'Frau' AND EB2Vorname = 'Aylin' "
                          "AND Geburtsdatum = ? AND Einschuldatum = ?",
                          {DateFromQDate(QDate(2004, 5, 6)), DateFromQDate(QDate(2010, 8, 1))}),
             1);
    // Bea's only guardian has no sex given and is stored as EB2 with Frau, leaving EB1 empty; Bea
    // herself is stored with W although her record has no sex.
    QCOMPARE(school.Count("Vorname = 'Bea' AND Geschlecht = 'W' AND EB1Anrede IS NULL AND EB1Name IS NULL "
                          "AND EB2Anrede = 'Frau' AND EB2Name = 'Qmutter'"),
             1);

    // A file whose root is kvs-schule is refused by the Danis import.
    QVERIFY(writeFile(file, "<kvs-schule/>"));
    QVERIFY_THROWS_EXCEPTION(TKVExchangeError, ImportDanis(school.data(), file, progress));
}

// Of the pupil element's attributes only SNR is read: a Name attribute
// neither names a pupil whose Name element is empty nor overrides an element.
void TestXmlExchange::valuesComeFromElements()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.xml"));
    // The first pupil's Klasse and Ort attributes must be ignored; the second pupil's name appears
    // only in an attribute.
    QVERIFY(writeFile(file, pupilFile("<S SNR=\"5\" Klasse=\"9z\" Ort=\"Attributort\"><Name>Qattr</Name><Vorname>A</Vorname>"
                                      "<Klasse>4a</Klasse></S>"
                                      "<S Name=\"Qversteckt\"><Name></Name><Vorname>B</Vorname></S>")));
    TKVNoProgress progress;
    const TKVImportCounts counts = ImportXml(school.data(), file, progress);
    QCOMPARE(counts.inserted, 1);
    QCOMPARE(counts.skipped, 1);
    // SNR 5 comes from the attribute, Klasse 4a from the element rather than 9z, and the Ort
    // attribute leaves Ort empty or NULL.
    QCOMPARE(school.Count("Name = 'Qattr' AND SNR = 5 AND Klasse = '4a' AND IFNULL(Ort, '') = ''"), 1);
    QCOMPARE(school.Count("Name = 'Qversteckt'"), 0);
}

void TestXmlExchange::limitsDepthAndSize_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message"); // empty: read
    const QString tooDeep = QStringLiteral("Die ausgewählte XML-Datei enthält keine verwendbaren Daten. (Die Elemente sind tiefer als %1 "
                                           "Ebenen verschachtelt.)")
                                .arg(XmlMaxDepth);
    // Root and pupil list make two levels.
    const auto nested = [](int levels, bool closed) {
        // Places levels opening tags inside the pupil list; with closed false they stay open, so
        // the document never ends properly.
        return pupilFile(QByteArray("<a>").repeated(levels) + (closed ? QByteArray("</a>").repeated(levels) : QByteArray()));
    };
    // XmlMaxDepth - 2 levels plus root and list reach exactly XmlMaxDepth, which is accepted.
    QTest::newRow("deepest allowed") << nested(XmlMaxDepth - 2, true) << QString();
    QTest::newRow("one level deeper") << nested(XmlMaxDepth - 1, true) << tooDeep;
    // A million unclosed levels must be refused with the depth message, not with the message for a
    // document that is not well-formed.
    QTest::newRow("a million levels, never closed") << QByteArray("<KVS-Schule><Schueler>" + QByteArray("<a>").repeated(1000000))
                                                    << tooDeep;
}

void TestXmlExchange::limitsDepthAndSize()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    try {
        // Only the parser runs here; an empty message means the row must parse.
        ParseXml(file);
        QVERIFY2(message.isEmpty(), "the file was read");
    } catch (const TKVExchangeError &error) {
        QCOMPARE(error.Message(), message);
    }
}

void TestXmlExchange::freesDeepTrees()
{
    // A chain as deep as this overflows the stack when each node frees its children itself.
    TKVXmlNode root;
    TKVXmlNode *node = &root;
    // Each node gets exactly one child, so no child list grows past one element and node, which
    // points into the previous list, is never moved by a reallocation.
    for (int level = 0; level < 1000000; ++level) {
        node->children.emplace_back();
        node = &node->children.back();
    }
    // Assigning a fresh node destroys the million-deep chain; the test passes only if that does
    // not crash.
    root = TKVXmlNode();
    QVERIFY(root.children.empty());
}

// A pupil's notes are cut to a sane length, and a file far larger than a school is refused unread.
void TestXmlExchange::limitsNotesAndFileSize()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.xml"));
    QVERIFY(writeFile(file, pupilFile("<S><Name>Qlang</Name><Vorname>A</Vorname><Bemerkung>" + QByteArray(100000, 'x')
                                      + "</Bemerkung></S>")));
    TKVNoProgress progress;
    QCOMPARE(ImportXml(school.data(), file, progress).inserted, 1);
    // The 100000 characters of Bemerkung are stored as 65535 in Notizen.
    QCOMPARE(school.data().Database().Value("SELECT length(Notizen) FROM laufbahnempfehlung WHERE Name = 'Qlang'").toInt(), 65535);
    QFile huge(file);
    // resize extends the file past XmlMaxFileSize without writing data, so the import must refuse
    // it on its size alone.
    QVERIFY(huge.resize(XmlMaxFileSize + 1)); // sparse: nothing is written
    try {
        ImportXml(school.data(), file, progress);
        QFAIL("the file was read");
    } catch (const TKVExchangeError &error) {
        QCOMPARE(error.Message(), QStringLiteral("Die ausgewählte XML-Datei enthält keine verwendbaren Daten. (Die Datei ist mit "
                                                 "256 MB viel größer als die Daten einer Schule.)"));
    }
}

void TestXmlExchange::databaseErrorsAreMessages()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    // Renaming the table makes the export's query fail.
    school.data().Database().Execute("ALTER TABLE laufbahnempfehlung RENAME TO verschoben");
    QTemporaryDir dir;
    TKVNoProgress progress;
    try {
        ExportXml(school.data(), QStringLiteral("2003/2004"), dir.filePath(QStringLiteral("a.xml")), progress);
        QFAIL("the export did not fail");
    } catch (const TKVExchangeError &error) {
        // The database failure must reach the caller as TKVExchangeError with code 301 and the
        // detail in parentheses.
        QVERIFY2(error.Message().startsWith(QStringLiteral("Fehler 301: Daten können nicht gelesen werden (")), qPrintable(error.Message()));
    }
    // A failed export must leave no file in the directory, neither partial nor empty.
    QVERIFY(QDir(dir.path()).isEmpty());
    school.data().Database().Execute("ALTER TABLE verschoben RENAME TO laufbahnempfehlung");
}

void TestXmlExchange::fullDiskIsNamed()
{
    QTemporaryDir disk;
    QProcess child;
    // The export runs in the separate kvexchangechild program, found next to this test binary,
    // with the directory as its target.
    child.start(QCoreApplication::applicationDirPath() + "/kvexchangechild", {"export-xml", disk.path()});
    // Waits at most 60000 ms, that is 60 seconds.
    QVERIFY(child.waitForFinished(60000));
    // Exit code 3 means the child could not set up a small disk, so there is nothing to check.
    if (child.exitCode() == 3)
        QSKIP("no mount namespace for a small disk here");
    // Exit code 1 with the message on standard output is the refusal; the message names the file
    // with native separators.
    QCOMPARE(child.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(),
             "Die Datei " + QDir::toNativeSeparators(disk.filePath("schule.xml"))
                 + " kann nicht geschrieben werden. (Auf dem Datenträger ist nicht genug Speicherplatz frei.)");
    // Running out of space must leave no partial schule.xml behind.
    QVERIFY(QDir(disk.path()).isEmpty());
}

// The recommendation part ("R") is cut out before the reader sees it; what
// only looks like it (in comments, CDATA, attribute values) stays, and what
// the scan cannot follow is handed on unchanged.
void TestXmlExchange::cutsOnlyTheSkippedElements_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QByteArray>("expected");
    // The start tag of R keeps its attributes; only the content is removed, entity references
    // included.
    QTest::newRow("content") << QByteArray("<a><R x='1'><b>&lt;t&gt;</b></R><c>2</c></a>") << QByteArray("<a><R x='1'></R><c>2</c></a>");
    // Names match in any case, and every occurrence is cut.
    QTest::newRow("any case, twice") << QByteArray("<a><r>1</r><c/><R>2</R></a>") << QByteArray("<a><r></r><c/><R></R></a>");
    // Nesting is counted, so the inner end tag does not end the outer R: "2" is dropped with it,
    // "3" stays.
    QTest::newRow("nested of the same name") << QByteArray("<a><R><R>1</R>2</R>3</a>") << QByteArray("<a><R></R>3</a>");
    // A self-closing element has no content and stays unchanged.
    QTest::newRow("empty element") << QByteArray("<a><R/><c>2</c></a>") << QByteArray("<a><R/><c>2</c></a>");
    // Rx is a different name and is not cut.
    QTest::newRow("longer name") << QByteArray("<a><Rx>1</Rx></a>") << QByteArray("<a><Rx>1</Rx></a>");
    QTest::newRow("in a comment") << QByteArray("<a><!-- <R> --><c>1</c><!-- </R> --></a>")
                                  << QByteArray("<a><!-- <R> --><c>1</c><!-- </R> --></a>");
    // The <R> inside CDATA is ignored, while the real R after it is cut.
    QTest::newRow("in CDATA") << QByteArray("<a><![CDATA[<R>]]><c>1</c><R>x</R></a>") << QByteArray("<a><![CDATA[<R>]]><c>1</c><R></R></a>");
    // Inside attribute values, < and > do not start or end tags.
    QTest::newRow("in an attribute") << QByteArray("<a t='<R>'><c v=\"a>b\">1</c></a>") << QByteArray("<a t='<R>'><c v=\"a>b\">1</c></a>");
    // An end tag inside CDATA does not close R, so the real end tag after "1" does.
    QTest::newRow("end tag inside CDATA") << QByteArray("<a><R><![CDATA[</R>]]>1</R><c/></a>") << QByteArray("<a><R></R><c/></a>");
    // Without its end tag, R is left unchanged rather than cut to the end of the input.
    QTest::newRow("not closed") << QByteArray("<a><R>1</a>") << QByteArray("<a><R>1</a>");
    // With a document type present the input passes unchanged, so R keeps its entity reference.
    QTest::newRow("document type") << QByteArray("<!DOCTYPE a [<!ENTITY e \"x\">]><a><R>&e;</R></a>")
                                   << QByteArray("<!DOCTYPE a [<!ENTITY e \"x\">]><a><R>&e;</R></a>");
    // A byte order mark FF FE and a zero byte after each < make the scan hand the bytes on
    // unchanged.
    QTest::newRow("UTF-16") << QStringLiteral("<a><R>1</R></a>").toUtf8().prepend("\xff\xfe").replace("<", QByteArray("<\0", 2))
                            << QStringLiteral("<a><R>1</R></a>").toUtf8().prepend("\xff\xfe").replace("<", QByteArray("<\0", 2));
}

void TestXmlExchange::cutsOnlyTheSkippedElements()
{
    QFETCH(QByteArray, xml);
    QFETCH(QByteArray, expected);
    QCOMPARE(WithoutElementContent(xml, {"R"}), expected);
    // With no names to skip, the output equals the input for every row.
    QCOMPARE(WithoutElementContent(xml, {}), xml);
}

QTEST_GUILESS_MAIN(TestXmlExchange)
#include "tst_xmlexchange.moc"
