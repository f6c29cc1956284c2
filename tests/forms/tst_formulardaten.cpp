// The answers to the data fields of forms: every group for a pupil record
// made here, the formatted answers, failures that leave a field alone, and
// the harvest of report-card fields.

#include "core/KVDate.h"
#include "core/db/KVStudentTable.h"
#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVFields.h"
#include "document/KVMerge.h"
#include "forms/Formulardaten.h"
#include "model/KVAktuell.h"
#include "model/kvBrief.h"
#include "model/kvSchueler.h"
#include "model/kvSchule.h"
#include "model/kvZeugnis.h"
#include "textmodules/KVTextbau.h"

#include <QTest>
#include <QTextCursor>

using Record = QVariantMap;

namespace {

// Goes through QDate so the test values read as calendar dates.
TKVDate day(int year, int month, int dayOfMonth)
{
    return DateFromQDate(QDate(year, month, dayOfMonth));
}

// A pupil with both guardians of one family name, an appointment and a
// recommendation; a row's changes are laid over it.
Record pupil(const Record &changes = {})
{
    // The values that the answersEveryGroup rows expect, such as "31.10.1993" or "14:00", come
    // from these entries.
    Record record{
        {"SNR", 7},
        {"Schuljahr", "2003/2004"},
        {"Name", "Schröder"},
        {"Vorname", "Greta"},
        {"Geschlecht", "W"},
        {"Geburtsdatum", day(1993, 10, 31)},
        {"Strasse", "Wiesengrund 1"},
        {"PLZ", "00000"},
        {"Ort", "Musterhausen"},
        {"Klasse", "4a"},
        {"EB1Anrede", "Frau"},
        {"EB1Name", "Schröder"},
        {"EB1Vorname", "Petra"},
        {"EB2Anrede", "Herr"},
        {"EB2Name", "Schröder"},
        {"EB2Vorname", "Frank"},
        {"HJ_SF", "HR"},
        {"EG_Zeit", 14.0 / 24.0},
        {"EM_SF", "RS"},
        {"EM_Datum", day(2004, 4, 22)},
        {"Beurteilung", "Greta arbeitet sorgfältig."},
        {"Zensuren", QByteArray("SLBE_GS_NI:1")},
    };
    // insert() replaces existing keys, so a change holding an empty QVariant blanks a column
    // rather than removing it; the rows without guardians depend on this.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        record.insert(it.key(), it.value());
    return record;
}

// Reads a record as the student table does: every column, in any letter case.
TKVFieldReader readerOf(const Record &record)
{
    // The record is captured by value, so the reader stays valid after the temporary record built
    // in answersEveryGroup is gone.
    return [record](const QString &name) -> std::optional<QVariant> {
        const TKVTableSchema &schema = StudentTableSchema();
        const int field = schema.FieldIndex(name);
        // A name the schema does not know gives no answer at all, which is not the same as an
        // empty value.
        if (field < 0)
            return std::nullopt;
        // Looks the value up under the schema's own spelling, so "name" finds the "Name" entry; a
        // known column missing from the record gives an invalid QVariant, not nullopt.
        return record.value(schema.Field(field).name);
    };
}

QString today()
{
    // Uses the same format that init() sets as the default, so the Datum rows match whatever day
    // the test runs on.
    return FormatDateText(Today(), QStringLiteral("dd.mm.yyyy"));
}

// Builds a document through the given fill function and serialises it in the given format, so a
// rich assessment can be compared character for character with the answer.
QString richText(void (*fill)(QTextCursor &), KVDocumentFormat format)
{
    KVDocument document;
    QTextCursor cursor(document.body());
    fill(cursor);
    return QString::fromUtf8(KVDocumentIO::write(document, format));
}

void boldWord(QTextCursor &cursor)
{
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("Greta arbeitet "));
    cursor.insertText(QStringLiteral("sorgfältig"), bold);
}

} // namespace

class TestFormulardaten : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void answersEveryGroup_data();
    void answersEveryGroup();
    void strikesTheHalfYearThatDoesNotApply_data();
    void strikesTheHalfYearThatDoesNotApply();
    void composesTheRecipientAddress_data();
    void composesTheRecipientAddress();
    void aMissingColumnLeavesTheFieldAlone();
    void harvestsTheReportFieldsInDocumentOrder();
};

// Resets every global the resolver reads (school, settings, report card, text modules, letter,
// pupil) before each test, so no data row inherits another row's changes.
void TestFormulardaten::init()
{
    // The expected dates, such as "31.10.1993", depend on this default format.
    SetDefaultDateFormat(QStringLiteral("dd.mm.yyyy"));
    TKVSchule &school = KVSchule();
    school.ClearSchoolData();
    school.Schulname1 = QStringLiteral("Grundschule Musterhausen");
    school.Strasse = QStringLiteral("Schulweg 12");
    school.PLZ = QStringLiteral("00000");
    school.Ort = QStringLiteral("Musterhausen");
    school.Telefon = QStringLiteral("00000-000000");
    school.eMail = QStringLiteral("schule@example.de");
    TAktuell &settings = KVAktuell();
    // The three schools make up the AS_Schulen answer; noSchools clears them.
    settings.WFSchulen = QStringList{"Hauptschule A", "Realschule B", "Gymnasium C"};
    settings.SchuleRS = QStringLiteral("RS Musterhausen");
    // Shows up as "24.06.2004" in the EM_AOrtDatum answer.
    settings.ADatumEM = day(2004, 6, 24);
    KVZeugnis() = TKVZeugnis();
    KVZeugnis().Halbjahr = 1;
    KVZeugnis().Schuljahr = QStringLiteral("2003/2004");
    // Names the text module added below; its <Er/Sie> becomes "Sie" in the promotion remark
    // expected for this pupil.
    KVZeugnis().VersetzungsvermerkKZ = QStringLiteral("VV");
    KVTextbausteine().Clear();
    KVTextbausteine().AddOrReplace(QStringLiteral("VV"), QStringLiteral("<Er/Sie> wird versetzt."), 0, QString());
    KVBrief() = TKVBrief();
    // The date a Datum field of the letter group answers, "01.02.2004".
    KVBrief().Datum = day(2004, 2, 1);
    KVSchueler().ClearPupil();
    KVSchueler().Geschlecht = QStringLiteral("W");
}

void TestFormulardaten::answersEveryGroup_data()
{
    // A field name is "column@group"; current is the text the field shows before the merge.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("current");
    QTest::addColumn<Record>("record");
    // One value is written into both the school's and the report card's half-year, and 0 leaves
    // what init() set.
    QTest::addColumn<int>("halfYear"); // of the school and of the report card; 0 leaves both
    QTest::addColumn<bool>("noSchools");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    // Kinds are stored as ints so the table can hold them in a plain int column.
    const int unknown = int(KVFieldAnswer::Kind::Unknown);
    const int plain = int(KVFieldAnswer::Kind::Plain);
    const int rich = int(KVFieldAnswer::Kind::Rich);
    const Record none;
    // Every guardian column is blanked, which makes the composed guardian texts fall back to the
    // pupil.
    const Record noGuardians{{"EB1Name", QVariant()}, {"EB2Name", QVariant()}, {"EB1Anrede", QVariant()}, {"EB2Anrede", QVariant()},
                             {"EB1Vorname", QVariant()}, {"EB2Vorname", QVariant()}};
    const Record firstGuardianOnly{{"EB2Name", QVariant()}, {"EB2Anrede", QVariant()}, {"EB2Vorname", QVariant()}};
    const Record twoFamilies{{"EB2Name", "Wolf"}, {"EB2Vorname", "Jan"}};

    // Unknown with empty text means the field keeps what it shows; a bare name with no group is
    // answered only for Datum.
    QTest::newRow("FELD keeps its text") << "FELD" << "FELD" << none << 0 << false << unknown << "";
    QTest::newRow("Feld has no group and is not Datum") << "Feld" << "Feld" << none << 0 << false << unknown << "";
    QTest::newRow("Datum without group") << "Datum" << "" << none << 0 << false << plain << today();
    QTest::newRow("Datum of an unknown group") << "Datum@sonstwas" << "" << none << 0 << false << plain << today();
    // Unlike the fallback to today, a Datum in the letter group answers with the letter's own
    // date.
    QTest::newRow("Datum of a letter is its date") << "Datum@brief" << "" << none << 0 << false << plain << "01.02.2004";
    QTest::newRow("other name of no group") << "Name" << "Name" << none << 0 << false << unknown << "";

    // Group and column names match in any letter case and give the column's value.
    QTest::newRow("group in capitals") << "Name@SCHUELER" << "Name" << none << 0 << false << plain << "Schröder";
    QTest::newRow("column in lower case") << "name@schueler" << "Name" << none << 0 << false << plain << "Schröder";
    QTest::newRow("date column") << "Geburtsdatum@schueler" << "" << none << 0 << false << plain << "31.10.1993";
    QTest::newRow("number column") << "SNR@schueler" << "" << none << 0 << false << plain << "7";
    // The grades column holds bytes, not text, and is not answered.
    QTest::newRow("grades record is no text") << "Zensuren@schueler" << "Z" << none << 0 << false << unknown << "";
    QTest::newRow("not a column") << "Linie@schueler" << "Linie" << none << 0 << false << unknown << "";
    QTest::newRow("Postanschrift") << "Postanschrift@schueler" << "" << none << 0 << false << plain
                                   << "Greta Schröder\r\nWiesengrund 1\r\n00000 Musterhausen";
    // Composed names such as Postanschrift match only in their exact spelling, unlike plain
    // columns.
    QTest::newRow("postanschrift in lower case is no column") << "postanschrift@schueler" << "Adresse" << none << 0 << false << unknown << "";
    // When both guardians share a family name it is written once, and the second guardian comes
    // first: "Frank und Petra Schröder".
    QTest::newRow("PostanschriftEB one family") << "PostanschriftEB@schueler" << "" << none << 0 << false << plain
                                                << "Herrn und Frau\r\nFrank und Petra Schröder\r\nWiesengrund 1\r\n00000 Musterhausen";
    QTest::newRow("PostanschriftEB two families") << "PostanschriftEB@schueler" << "" << twoFamilies << 0 << false << plain
                                                  << "Herrn und Frau\r\nJan Wolf und Petra Schröder\r\nWiesengrund 1\r\n00000 Musterhausen";
    QTest::newRow("PostanschriftEB without guardians") << "PostanschriftEB@schueler" << "" << noGuardians << 0 << false << plain
                                                       << "An die Erziehungsberechtigten von\r\nGreta Schröder\r\nWiesengrund 1\r\n00000 Musterhausen";
    QTest::newRow("AnredeEB one guardian") << "AnredeEB@schueler" << "" << firstGuardianOnly << 0 << false << plain
                                           << "Sehr geehrte Frau Schröder";
    QTest::newRow("AnredeEB both guardians") << "AnredeEB@schueler" << "" << none << 0 << false << plain
                                             << "Sehr geehrter Herr Schröder,\r\nsehr geehrte Frau Schröder";
    QTest::newRow("AnredeEB without guardians") << "AnredeEB@schueler" << "" << noGuardians << 0 << false << plain
                                                << "Sehr geehrte Erziehungsberechtigte";
    QTest::newRow("NameEB one family name once") << "NameEB@schueler" << "" << none << 0 << false << plain << "Schröder";
    QTest::newRow("NameEB two families") << "NameEB@schueler" << "" << twoFamilies << 0 << false << plain << "Wolf und Schröder";
    QTest::newRow("NameEB without guardians") << "NameEB@schueler" << "" << noGuardians << 0 << false << plain << "Schröder";

    QTest::newRow("HJ_SF OS") << "HJ_SF@laufbahnempfehlung" << "" << Record{{"HJ_SF", "OS"}} << 0 << false << plain << "Oberschule";
    // An empty plain answer still replaces the current text "Trend", unlike an unknown answer.
    QTest::newRow("HJ_SF GES") << "HJ_SF@laufbahnempfehlung" << "Trend" << Record{{"HJ_SF", "GES"}} << 0 << false << plain << "";
    // The school kind comes in the genitive form used in the recommendation sentence.
    QTest::newRow("EM_SF GY") << "EM_SF@laufbahnempfehlung" << "" << Record{{"EM_SF", "GY"}} << 0 << false << plain << "Gymnasiums";
    QTest::newRow("EM_T2 OS") << "EM_T2@laufbahnempfehlung" << "" << Record{{"EM_SF", "OS"}} << 0 << false << plain
                              << "Die Klassenkonferenz schlägt den Besuch der Oberschule\r\n bzw. eines entsprechenden Bildungsangebots vor. *";
    QTest::newRow("EM_T2 GES") << "EM_T2@laufbahnempfehlung" << "" << Record{{"EM_SF", "GES"}} << 0 << false << plain
                               << "Die Klassenkonferenz schlägt den Besuch der Gesamtschule\r\n bzw. eines entsprechenden Bildungsangebots vor. *";
    // With no code, a blank line stands in the sentence where the school kind would go.
    QTest::newRow("EM_T2 without code") << "EM_T2@laufbahnempfehlung" << "" << Record{{"EM_SF", QVariant()}} << 0 << false << plain
                                        << "Die Klassenkonferenz schlägt den Besuch eines/einer ____________________\r\n bzw. eines entsprechenden Bildungsangebots vor. *";
    // Joins first and family name with two spaces and ends with the date of EM_Datum.
    QTest::newRow("EM_T3") << "EM_T3@laufbahnempfehlung" << "" << none << 0 << false << plain
                           << "Deredozidivozidivevirev für Greta  Schröder vom 22.04.2004";
    // The time is a fraction of a day: 14/24 gives 14:00, while 0.0 counts as no time and gives
    // empty text, just like null.
    QTest::newRow("EG_Zeit") << "EG_Zeit@laufbahnempfehlung" << "" << none << 0 << false << plain << "14:00";
    QTest::newRow("EG_Zeit empty") << "EG_Zeit@laufbahnempfehlung" << "Zeit" << Record{{"EG_Zeit", QVariant()}} << 0 << false << plain << "";
    QTest::newRow("EG_Zeit midnight") << "EG_Zeit@laufbahnempfehlung" << "Zeit" << Record{{"EG_Zeit", 0.0}} << 0 << false << plain << "";
    // EG_Datum is not in the record, so the answer is empty text rather than unknown.
    QTest::newRow("EG_Datum empty") << "EG_Datum@laufbahnempfehlung" << "Datum" << none << 0 << false << plain << "";
    // Each school is framed by "  -  " separators, and an empty list leaves only "  -".
    QTest::newRow("AS_Schulen three") << "AS_Schulen@laufbahnempfehlung" << "" << none << 0 << false << plain
                                      << "  -  Hauptschule A  -  Realschule B  -  Gymnasium C  -";
    QTest::newRow("AS_Schulen none") << "AS_Schulen@laufbahnempfehlung" << "" << none << 0 << true << plain << "  -";
    QTest::newRow("Standardschule") << "Standardschule@laufbahnempfehlung" << "" << none << 0 << false << plain << "RS Musterhausen";
    QTest::newRow("EM_AOrtDatum") << "EM_AOrtDatum@laufbahnempfehlung" << "" << none << 0 << false << plain << "Musterhausen, den 24.06.2004";
    QTest::newRow("names here are case-sensitive") << "em_t3@laufbahnempfehlung" << "T3" << none << 0 << false << unknown << "";
    // A plain assessment is answered as plain text, while native or RTF content is handed over
    // unchanged as a rich answer.
    QTest::newRow("Begründung plain") << "Begründung@laufbahnempfehlung" << "" << none << 0 << false << plain << "Greta arbeitet sorgfältig.";
    const QString native = richText(boldWord, KVDocumentFormat::Native);
    const QString rtf = richText(boldWord, KVDocumentFormat::Rtf);
    QTest::newRow("Begründung native") << "Begründung@laufbahnempfehlung" << "" << Record{{"Beurteilung", native}} << 0 << false << rich << native;
    QTest::newRow("Begründung RTF") << "Begründung@laufbahnempfehlung" << "" << Record{{"Beurteilung", rtf}} << 0 << false << rich << rtf;

    // Half-year 3 stands for both half-years and is written "1. und 2.".
    QTest::newRow("Halbjahr 3 of the school") << "Halbjahr@schule" << "" << none << 3 << false << plain << "1. und 2.";
    QTest::newRow("Halbjahr 2 of the school") << "Halbjahr@schule" << "" << none << 2 << false << plain << "2.";
    QTest::newRow("school names ignore case") << "SCHULNAME@schule" << "" << none << 0 << false << plain << "Grundschule Musterhausen";
    // School addresses are joined with "\n", while the pupil's addresses use "\r\n".
    QTest::newRow("composed school address") << "Postanschrift@schule" << "" << none << 0 << false << plain
                                             << "Grundschule Musterhausen\nSchulweg 12\n00000 Musterhausen";
    QTest::newRow("school contact lines") << "BriefTelFaxMail@schule" << "" << none << 0 << false << plain
                                          << "Tel. 00000-000000\nE-Mail schule@example.de";
    QTest::newRow("unknown school name") << "Leitbild@schule" << "Leitbild" << none << 0 << false << unknown << "";

    // Answered as empty plain text even though the school's Schulname1 is set in init().
    QTest::newRow("Schulname1 of the report card is empty") << "Schulname1@zeugnis" << "Schule" << none << 0 << false << plain << "";
    // The part before the slash applies in half-year 1 and the part after it in half-year 2.
    QTest::newRow("slash name in half-year 1") << "Versetzung/Aufrücken@zeugnis" << "" << none << 1 << false << plain << "Versetzung";
    QTest::newRow("slash name in half-year 2") << "Versetzung/Aufrücken@zeugnis" << "" << none << 2 << false << plain << "Aufrücken";
    QTest::newRow("pupil's sex") << "VS_BE_Z2@zeugnis" << "" << none << 2 << false << plain << "Schülerin der Jahrgangsstufe 1.";
    // The year after the report card's 2003/2004.
    QTest::newRow("report names ignore case") << "neuesschuljahr@zeugnis" << "" << none << 0 << false << plain << "2004/2005";
    QTest::newRow("but not every one") << "einschuljahr@zeugnis" << "Jahr" << none << 0 << false << unknown << "";
    QTest::newRow("promotion remark for the pupil") << "Versetzungsvermerk@zeugnis" << "" << none << 0 << false << plain
                                                    << "Sie wird versetzt.";

    QTest::newRow("letter salutation") << "Briefanrede@brief" << "" << none << 0 << false << plain << "Sehr geehrte Damen und Herren";
    QTest::newRow("letter names are case-sensitive") << "briefanrede@brief" << "Anrede" << none << 0 << false << unknown << "";
}

void TestFormulardaten::answersEveryGroup()
{
    QFETCH(QString, field);
    QFETCH(QString, current);
    QFETCH(Record, record);
    QFETCH(int, halfYear);
    QFETCH(bool, noSchools);
    QFETCH(int, kind);
    QFETCH(QString, text);
    // Chained assignment writes the same half-year into the school and the report card.
    if (halfYear)
        KVSchule().Halbjahr = KVZeugnis().Halbjahr = halfYear;
    if (noSchools)
        KVAktuell().WFSchulen.clear();
    // The row's changes are laid over the base pupil, and the reader is the only way the resolver
    // sees that record.
    TKVFormFieldResolver resolver(readerOf(pupil(record)));
    const KVFieldAnswer answer = resolver.answerFor(field, current);
    QCOMPARE(int(answer.kind), kind);
    QCOMPARE(answer.text, text);
}

void TestFormulardaten::strikesTheHalfYearThatDoesNotApply_data()
{
    QTest::addColumn<int>("halfYear");
    QTest::addColumn<QString>("struck");
    QTest::addColumn<QString>("applies");
    QTest::newRow("half-year 1") << 1 << "Schuljahr" << "1. Halbjahr";
    QTest::newRow("half-year 2") << 2 << "1. Halbjahr" << "Schuljahr";
}

void TestFormulardaten::strikesTheHalfYearThatDoesNotApply()
{
    QFETCH(int, halfYear);
    QFETCH(QString, struck);
    QFETCH(QString, applies);
    KVZeugnis().Halbjahr = halfYear;
    KVDocument form;
    QTextCursor body(form.body());
    body.insertText(QStringLiteral("Zeugnis für das "));
    // This one field answers both "1. Halbjahr" and "Schuljahr", and the one that does not apply
    // is struck out: "Schuljahr" in half-year 1, "1. Halbjahr" in half-year 2.
    KVFields::insertDataField(body, QStringLiteral("#HJ1SJ@zeugnis"), QStringLiteral("Halbjahr"));
    TKVFormFieldResolver resolver(readerOf(pupil()));
    MergeDataFields(form, resolver);

    QTextDocument *text = form.body();
    // The merge replaces the field within its paragraph and adds no new one.
    QCOMPARE(text->blockCount(), 1);
    QVERIFY(text->toPlainText().contains(QStringLiteral("1. Halbjahr")));
    QVERIFY(text->toPlainText().contains(QStringLiteral("Schuljahr")));
    QVERIFY(text->find(struck).charFormat().fontStrikeOut());
    QVERIFY(!text->find(applies).charFormat().fontStrikeOut());
}

void TestFormulardaten::composesTheRecipientAddress_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("address");
    // An empty salutation gives no line, "D" adds no country before the postal code, and postal
    // code and town are separated by two spaces.
    QTest::newRow("street, no country for D") << QStringList{"Herrn", "Jan Wolf", "", ""} << "D"
                                              << "Herrn\r\nJan Wolf\r\nAm Deich 3\r\n00000  Musterhausen";
    // Another country, here "A", is put in front of the postal code, and this row expects no
    // street line.
    QTest::newRow("post-office box, country") << QStringList{"", "Stadt Musterhausen", "Postfach 12", ""} << "A"
                                              << "Stadt Musterhausen\r\nPostfach 12\r\nA 00000  Musterhausen";
}

void TestFormulardaten::composesTheRecipientAddress()
{
    QFETCH(QStringList, names);
    QFETCH(QString, country);
    QFETCH(QString, address);
    TKVBrief &letter = KVBrief();
    letter.EmpfängerAnrede = names[0];
    letter.EmpfängerName1 = names[1];
    letter.EmpfängerName2 = names[2];
    letter.EmpfängerName3 = names[3];
    letter.EmpfängerStrasse = QStringLiteral("Am Deich");
    letter.EmpfängerHausNr = QStringLiteral("3");
    letter.EmpfängerStaat = country;
    letter.EmpfängerPLZ = QStringLiteral("00000");
    letter.EmpfängerOrt = QStringLiteral("Musterhausen");
    TKVFormFieldResolver resolver(readerOf(pupil()));
    QCOMPARE(resolver.answerFor(QStringLiteral("EmpfängerPostanschrift@brief"), QString()), KVFieldAnswer::plain(address));
    // A recipient address that is set takes precedence over the composed one.
    letter.EmpfängerPostanschrift = QStringLiteral("Wie angegeben");
    QCOMPARE(resolver.answerFor(QStringLiteral("EmpfängerPostanschrift@brief"), QString()),
             KVFieldAnswer::plain(QStringLiteral("Wie angegeben")));
}

void TestFormulardaten::aMissingColumnLeavesTheFieldAlone()
{
    // A record of another table: the composed texts and the recommendation
    // cannot be made, the field keeps its text.
    const TKVFieldReader other = [](const QString &name) -> std::optional<QVariant> {
        if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
            return QVariant(QStringLiteral("Schröder"));
        return std::nullopt;
    };
    TKVFormFieldResolver resolver(other);
    // Without the guardian columns NameEB is not composed at all, unlike the null guardians of a
    // pupil record, which fall back to the pupil's name.
    QCOMPARE(resolver.answerFor(QStringLiteral("NameEB@schueler"), QStringLiteral("Eltern")), KVFieldAnswer::unknown());
    QCOMPARE(resolver.answerFor(QStringLiteral("EM_T1@laufbahnempfehlung"), QString()), KVFieldAnswer::unknown());
    // A plain column that the reader knows is still answered.
    QCOMPARE(resolver.answerFor(QStringLiteral("Name@schueler"), QString()), KVFieldAnswer::plain(QStringLiteral("Schröder")));
}

void TestFormulardaten::harvestsTheReportFieldsInDocumentOrder()
{
    KVDocument report;
    QTextCursor body(report.body());
    // The surrounding spaces are trimmed when the value is harvested.
    KVFields::insertDataField(body, QStringLiteral("Klasse@zeugnis"), QStringLiteral("  4a "));
    KVFields::insertDataField(body, QStringLiteral("Name@schueler"), QStringLiteral("Schröder"));
    // The group is matched only in lower case here, so this field is not harvested.
    KVFields::insertDataField(body, QStringLiteral("Vorname@Zeugnis"), QStringLiteral("Greta"));
    body.insertBlock();
    KVFields::insertDataField(body, QStringLiteral("Klasse@zeugnis@alt"), QStringLiteral("4b"));
    KVFields::insertFormField(body, QStringLiteral("Bemerkung@zeugnis"), QStringLiteral("frei"));
    QTextCursor footer(report.section(0).ensureFooter(KVPageRange::AllPages));
    KVFields::insertDataField(footer, QStringLiteral("FTG@zeugnis"), QStringLiteral("3"));

    const TFormularDaten values = HarvestReportFields(report);
    // The three are the two Klasse fields and FTG from the footer; the schueler field, the
    // capital-Z group and the form field are left out.
    QCOMPARE(values.Count(), 3);
    // The second entry is the "@alt" Klasse, so fields are kept in document order, duplicates
    // included.
    QCOMPARE(values.Field(1).Name, QStringLiteral("Klasse"));
    QCOMPARE(values.ValueOf(QStringLiteral("Klasse")), QStringLiteral("4a")); // the first of two
    // Lookup by name is case-sensitive.
    QCOMPARE(values.ValueOf(QStringLiteral("klasse")), QString());
    QCOMPARE(values.ValueOf(QStringLiteral("FTG")), QStringLiteral("3"));
    QCOMPARE(values.ValueOf(QStringLiteral("Vorname")), QString());
}

QTEST_MAIN(TestFormulardaten)
#include "tst_formulardaten.moc"
