// The dBase reader against files of another program, the dBase import into
// the sample school, and the reader against damaged files.

#include "KVSampleSchoolFixture.h"
#include "KVSchoolSnapshot.h"
#include "KVScriptedPrompts.h"
#include "KVTestFiles.h"
#include "core/KVDate.h"
#include "core/KVProgress.h"
#include "exchange/KVDbaseExport.h"
#include "exchange/KVDbaseImport.h"
#include "exchange/KVDbfReader.h"
#include "exchange/KVDbfWriter.h"
#include "exchange/KVExchangeError.h"
#include "exchange/KVPupilImport.h"
#include "exchange/KVSibankPhoto.h"
#include "model/Data.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Qt Test cases for the dBase table reader and writer, for importing dBase files into the sample
// school, for exporting the school to a table plus memo file, and for taking Sibank photos; kData
// is the test data folder given by KV_TEST_DATA. Reader cases use the two sample files, one per
// code page, and writer cases build tables in a temporary folder and read them back. Import cases
// open a fresh sample school each and check it through SQL via pupil() or a whole-school snapshot,
// which must stay unchanged whenever an import fails or is cancelled. One case hands the export to
// a Python script and is skipped when its dbfread module is missing.
const QString kData = QStringLiteral(KV_TEST_DATA);

// Cancels when the given position is reached.
class TKVCancelAt : public TKVNoProgress
{
public:
    explicit TKVCancelAt(int position) : m_position(position) {}
    // Answers true while position is below the limit and false from m_position on; the import then
    // stops with its cancel error, as cancelledImportChangesNothing shows.
    bool step(int position, const QString &) override { return position < m_position; }

private:
    int m_position;
};

// Reads the first laufbahnempfehlung row whose Name equals name and returns its columns keyed by
// column name; with no match the map stays empty.
QVariantMap pupil(TdmData &data, const QString &name)
{
    TKVStatement statement = data.Database().Prepare(QStringLiteral("SELECT * FROM laufbahnempfehlung WHERE Name = ?"));
    statement.Bind(1, name);
    QVariantMap values;
    if (statement.Step())
        for (int column = 0; column < statement.ColumnCount(); ++column)
            values.insert(statement.ColumnName(column), statement.Column(column));
    return values;
}

// Turns a calendar date into the program's TKVDate so expected values compare directly with the
// integer date columns.
TKVDate date(int year, int month, int day)
{
    return DateFromQDate(QDate(year, month, day));
}

// A dBase III table with one memo field, 20 wide, whose one record holds the pointer.
QByteArray memoTable(const QByteArray &pointer)
{
    // Byte 0 set to 0x83 marks a dBase III table with a memo file. Header length 65 = 32-byte file
    // header + one 32-byte field descriptor + the '\r' terminator; record length 21 = one
    // deletion-flag byte + the 20-wide field. Only the low bytes of these little-endian counts are
    // set, since both fit in one byte.
    QByteArray header(32, '\0');
    header[0] = char(0x83);
    header[4] = 1;  // records
    header[8] = 65; // header length
    header[10] = 21; // record length
    // Field descriptor: the name starts at byte 0, the type letter sits at byte 11 and the width
    // at byte 16.
    QByteArray field(32, '\0');
    field.replace(0, 3, "BEM");
    field[11] = 'M';
    field[16] = 20;
    // The record is a blank deletion flag (not deleted) followed by the pointer right-aligned in
    // 20 bytes, and 0x1a ends the data; rightJustified pads but does not cut a longer pointer.
    return header + field + '\r' + ' ' + pointer.rightJustified(20, ' ') + '\x1a';
}

} // namespace

class TestDbase : public QObject
{
    Q_OBJECT

private slots:
    void readsFilesOfAnotherProgram_data();
    void readsFilesOfAnotherProgram();
    void writtenValuesStayInTheirFields();
    void refusesDamagedFiles_data();
    void refusesDamagedFiles();
    void importsPupils();
    void importsOneClass();
    void fieldNamesAndConversions();
    void cancelledImportChangesNothing();
    void exportIsReadByAnotherProgram();
    void exportImportsBack();
    void failedExportKeepsTheOldPair();
    void sibankPhoto_data();
    void sibankPhoto();
};

void TestDbase::readsFilesOfAnotherProgram_data()
{
    // Both files hold the same four records, each in its own code page, so every expected text
    // below must come out the same for both rows.
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("codePage");
    QTest::newRow("OEM") << "pupils_oem.dbf" << int(TKVCodePage::Oem850);
    QTest::newRow("ANSI") << "pupils_ansi.dbf" << int(TKVCodePage::Windows1252);
}

void TestDbase::readsFilesOfAnotherProgram()
{
    QFETCH(QString, file);
    QFETCH(int, codePage);
    // Opened by path alone, the reader still reads the memo texts, so it finds the memo file
    // beside the table itself.
    const TKVDbfReader reader(kData + QLatin1Char('/') + file, TKVCodePage(codePage));
    QCOMPARE(reader.RecordCount(), 4);
    // Field lookup ignores case: "vorname" finds Vorname at index 1, and an unknown name gives -1.
    QCOMPARE(reader.FieldIndex(QStringLiteral("vorname")), 1);
    QCOMPARE(reader.FieldIndex(QStringLiteral("Fehlt")), -1);
    QCOMPARE(reader.Text(0, QStringLiteral("Name")), QStringLiteral("Müller"));
    QCOMPARE(reader.Text(0, QStringLiteral("Vorname")), QStringLiteral("Jürgen"));
    QCOMPARE(reader.Text(0, QStringLiteral("Gebdatum")), QStringLiteral("05.03.2004"));
    QCOMPARE(reader.Text(0, QStringLiteral("PLZ")), QStringLiteral("30159"));
    // The memo text keeps its line break as \r\n and its umlauts after decoding.
    QCOMPARE(reader.Text(0, QStringLiteral("Bemerkung")), QStringLiteral("Größere Schrift: ß, Ä Ö Ü ä ö ü.\r\nZweite Zeile."));
    // Record 1 carries the deletion flag, yet its fields are still read normally.
    QVERIFY(reader.IsDeleted(1));
    QVERIFY(!reader.IsDeleted(0));
    QCOMPARE(reader.Text(1, QStringLiteral("Name")), QStringLiteral("Weiß"));
    // Blank character and date fields read back as empty strings, not as spaces or a zero date.
    QCOMPARE(reader.Text(2, QStringLiteral("Name")), QString());
    QCOMPARE(reader.Text(2, QStringLiteral("Gebdatum")), QString());
    QCOMPARE(reader.Text(3, QStringLiteral("Vorname")), QStringLiteral("Zoë"));
    QCOMPARE(reader.Text(3, QStringLiteral("Bemerkung")), QStringLiteral("Notiz"));
}

void TestDbase::writtenValuesStayInTheirFields()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.dbf"));
    // The widths are chosen so that values in the first record are too long for their fields: nine
    // characters go into 5, and a five-digit number goes into 4.
    TKVDbfWriter writer(file,
                        {{QStringLiteral("kurz"), 'C', 5}, {QStringLiteral("zahl"), 'N', 4}, {QStringLiteral("tag"), 'D', 8},
                         {QStringLiteral("text"), 'M', 10}, {QStringLiteral("rest"), 'C', 3}},
                        TKVCodePage::Oem850);
    // 1504 characters, far more than the 10-wide pointer field holds, so the text must come back
    // whole from the memo file.
    const QString longMemo = QString(1500, QChar(0xE4)) + QStringLiteral("Ende");
    writer.Append({QStringLiteral("Übergröße"), 12345, date(2004, 2, 29), longMemo, QStringLiteral("abc")});
    // A null string and date 0 must read back empty, and the field after the memo pointer must
    // keep its own value in both records.
    writer.Append({QString(), 7, 0, QString(), QStringLiteral("xyz")});
    writer.Close();
    // Close writes the memo file beside the table, with the upper-case DBT extension.
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("t.DBT"))));

    const TKVDbfReader reader(file, TKVCodePage::Oem850);
    QCOMPARE(reader.RecordCount(), 2);
    // "Übergröße" is cut to its first five characters.
    QCOMPARE(reader.Text(0, 0), QStringLiteral("Überg"));
    QCOMPARE(reader.Text(0, 1), QStringLiteral("****")); // too wide: marked, never cut to another number
    QCOMPARE(reader.Text(0, 2), QStringLiteral("29.02.2004"));
    QCOMPARE(reader.Text(0, 3), longMemo);
    QCOMPARE(reader.Text(0, 4), QStringLiteral("abc"));
    QCOMPARE(reader.Text(1, 1), QStringLiteral("7"));
    QCOMPARE(reader.Text(1, 2), QString());
    QCOMPARE(reader.Text(1, 3), QString());
    QCOMPARE(reader.Text(1, 4), QStringLiteral("xyz"));
}

void TestDbase::refusesDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QByteArray>("memo");
    QTest::addColumn<QString>("reason");
    const QByteArray table = readFile(kData + QStringLiteral("/pupils_oem.dbf"));
    const QByteArray memo = readFile(kData + QStringLiteral("/pupils_oem.dbt"));
    QVERIFY(!table.isEmpty() && !memo.isEmpty());
    // Header and record lengths are little-endian 16-bit values at bytes 8–9 and 10–11 of the file
    // header.
    const int headerLength = quint8(table[8]) | quint8(table[9]) << 8;
    const int recordLength = quint8(table[10]) | quint8(table[11]) << 8;

    // Dropping one record's length from the end leaves fewer bytes than the header's record count
    // needs.
    QTest::newRow("truncated") << table.left(table.size() - recordLength) << memo << "die Datei ist unvollständig.";
    // 20 bytes are less than the 32-byte file header.
    QTest::newRow("header only") << table.left(20) << memo << "der Dateikopf ist unvollständig.";
    QByteArray longHeader = table;
    // Only the low byte of the header length changes, declaring 32 bytes more than the descriptors
    // and terminator take.
    longHeader[8] = char(headerLength + 32);
    QTest::newRow("wrong header length") << longHeader << memo << "die Länge des Dateikopfs stimmt nicht.";
    QByteArray wrongRecordLength = table;
    // One byte short of the sum of the field widths plus the deletion flag.
    wrongRecordLength[10] = char(recordLength - 1);
    QTest::newRow("wrong record length") << wrongRecordLength << memo << "die Satzlänge stimmt nicht mit den Feldern überein.";
    // The 32-byte header and five descriptors, with no terminator after them.
    QByteArray noEnd = table.left(32 + 5 * 32);
    QTest::newRow("descriptors cut off") << noEnd << memo << "die Feldbeschreibungen sind unvollständig.";
    // The memo pointer of the last record's last field points far behind the memo file.
    QByteArray farPointer = table;
    // The start of the fourth record (index 3) plus its length minus 10 is the start of that
    // record's last ten bytes, the pointer of its final memo field, which is overwritten with
    // block 999.
    const int lastField = headerLength + 3 * recordLength + recordLength - 10;
    farPointer.replace(lastField, 10, "       999");
    QTest::newRow("memo pointer past the end") << farPointer << memo << "ein Verweis zeigt hinter das Ende der Memodatei.";
    // With empty memo data, the pointer of the first record's memo already lies past the end.
    QTest::newRow("memo file missing") << table << QByteArray() << "ein Verweis zeigt hinter das Ende der Memodatei.";
    // Times the block size this wraps around to a negative offset.
    QTest::newRow("memo pointer overflowing") << memoTable("27021597764222976") << memo
                                              << "ein Verweis zeigt hinter das Ende der Memodatei.";
}

void TestDbase::refusesDamagedFiles()
{
    QFETCH(QByteArray, table);
    QFETCH(QByteArray, memo);
    QFETCH(QString, reason);
    try {
        // The byte-array constructor must throw while reading; the message is a fixed prefix
        // followed by the row's reason.
        TKVDbfReader reader(table, memo, TKVCodePage::Oem850);
        QFAIL("a damaged file was read");
    } catch (const TKVExchangeError &error) {
        QCOMPARE(error.Message(), QStringLiteral("Die dBase-Datei ist beschädigt: ") + reason);
    }

    // The import refuses it before anything is written.
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Adressen.dbf"));
    QVERIFY(writeFile(file, table));
    // For "memo file missing" no DBT is written, so the import finds no memo file at all.
    if (!memo.isEmpty())
        QVERIFY(writeFile(dir.filePath(QStringLiteral("Adressen.DBT")), memo));
    // The snapshot taken here must equal the one after the thrown error, so nothing was written
    // before the damage was found.
    const QByteArray before = SchoolSnapshot(school.data());
    TKVNoProgress progress;
    QVERIFY_THROWS_EXCEPTION(TKVExchangeError, ImportDbase(school.data(), file, {QStringLiteral("2014/2015")}, progress));
    QCOMPARE(SchoolSnapshot(school.data()), before);
}

void TestDbase::importsPupils()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    // Count with the condition "1" counts every pupil row.
    const int stored = school.Count(QStringLiteral("1"));
    TKVNoProgress progress;
    TKVDbaseImportOptions options{QStringLiteral("2014/2015")};
    const QString file = kData + QStringLiteral("/pupils_oem.dbf");
    // The deleted row is read like all others; the row without a name is skipped.
    TKVImportCounts counts = ImportDbase(school.data(), file, options, progress);
    // Of the four records, the three with a name are inserted and the nameless one is counted as
    // unusable.
    QCOMPARE(DbaseImportCountsText(counts),
             QStringLiteral("Datenimport abgeschlossen:\r\n\r\n3  Datensätze eingefügt\r\n0  Datensätze aktualisiert\r\n"
                            "1  unbrauchbare Datensätze ausgelassen\r\n"));
    QCOMPARE(school.Count(QStringLiteral("1")), stored + 3);
    // The open table sees the new rows as well as SQL does.
    QCOMPARE(school.data().tbDaten().RecordCount(), stored + 3);

    const QVariantMap mueller = pupil(school.data(), QStringLiteral("Müller"));
    QCOMPARE(mueller.value("Vorname").toString(), QStringLiteral("Jürgen"));
    QCOMPARE(mueller.value("Schuljahr").toString(), QStringLiteral("2014/2015"));
    QCOMPARE(mueller.value("Klasse").toString(), QStringLiteral("4a"));
    QCOMPARE(mueller.value("Stufe").toInt(), 4);
    QCOMPARE(mueller.value("Geschlecht").toString(), QStringLiteral("M"));
    QCOMPARE(mueller.value("Staat").toString(), QStringLiteral("D"));
    QCOMPARE(mueller.value("Telefon").toString(), QStringLiteral("0511-12-34"));
    QCOMPARE(mueller.value("Geburtsdatum").toInt(), date(2004, 3, 5));
    QCOMPARE(mueller.value("Einschuldatum").toInt(), date(2010, 8, 1));
    QCOMPARE(mueller.value("PLZ").toString(), QStringLiteral("30159"));

    const QVariantMap weiss = pupil(school.data(), QStringLiteral("Weiß"));
    QCOMPARE(weiss.value("Geschlecht").toString(), QStringLiteral("W"));
    QCOMPARE(weiss.value("Staat").toString(), QStringLiteral("TR"));
    QVERIFY(weiss.value("Einschuldatum").isNull()); // "x" is no year
    const QVariantMap oestermann = pupil(school.data(), QStringLiteral("Östermann"));
    QCOMPARE(oestermann.value("PLZ").toString(), QStringLiteral("01067")); // kept as a number in the file
    QCOMPARE(oestermann.value("Staat").toString(), QStringLiteral("D"));
    QCOMPARE(oestermann.value("Vorname").toString(), QStringLiteral("Zoë"));

    // The same file again updates the same pupils, also after the school
    // changed a birth date (then name and first name find the pupil).
    school.data().Database().Execute(QStringLiteral("UPDATE laufbahnempfehlung SET Geburtsdatum = NULL WHERE Name = 'Weiß'"));
    // Refresh lets the open table see the change made by direct SQL.
    school.data().tbDaten().Refresh();
    // The ANSI file holds the same records, so the three named pupils are updated and none are
    // inserted.
    counts = ImportDbase(school.data(), kData + QStringLiteral("/pupils_ansi.dbf"),
                         {QStringLiteral("2014/2015"), QStringLiteral("<alle>"), TKVCodePage::Windows1252}, progress);
    QCOMPARE(counts.inserted, 0);
    QCOMPARE(counts.updated, 3);
    QCOMPARE(school.Count(QStringLiteral("1")), stored + 3);
    // The update writes the file's birth date back into the cleared column.
    QCOMPARE(pupil(school.data(), QStringLiteral("Weiß")).value("Geburtsdatum").toInt(), date(2003, 12, 31));
}

void TestDbase::importsOneClass()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    TKVNoProgress progress;
    const QString file = kData + QStringLiteral("/pupils_oem.dbf");
    // The class choice lists "<alle>" first, then the classes found in the file.
    QCOMPARE(DbaseClasses(file, TKVCodePage::Oem850), (QStringList{QStringLiteral("<alle>"), QStringLiteral("4a"), QStringLiteral("4b")}));
    // Choosing 4b inserts only Weiß; the other three of the four records count as skipped.
    const TKVImportCounts counts = ImportDbase(school.data(), file, {QStringLiteral("2014/2015"), QStringLiteral("4b")}, progress);
    QCOMPARE(counts.inserted, 1);
    QCOMPARE(counts.skipped, 3);
    QCOMPARE(school.Count(QStringLiteral("Name = 'Weiß'")), 1);
}

void TestDbase::fieldNamesAndConversions()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Adressen.dbf"));
    // Field names as other programs write them, each of which the import maps to a school column.
    TKVDbfWriter writer(file,
                        {{QStringLiteral("NAME"), 'C', 20}, {QStringLiteral("FAMILIENNA"), 'C', 20},
                         {QStringLiteral("NAMENSPRAE"), 'C', 10}, {QStringLiteral("VORNAME"), 'C', 20},
                         {QStringLiteral("KLASSE"), 'C', 10}, {QStringLiteral("SEX"), 'C', 10},
                         {QStringLiteral("SNR"), 'C', 5}, {QStringLiteral("EINSCH_GS"), 'C', 4},
                         {QStringLiteral("SGL"), 'C', 2}, {QStringLiteral("EMPFEHLUNG"), 'C', 12},
                         {QStringLiteral("NAME_M"), 'C', 20}, {QStringLiteral("NAME_W"), 'C', 20},
                         {QStringLiteral("NAT"), 'C', 12}},
                        TKVCodePage::Windows1252);
    writer.Append({"Name", "Berg", "von", "Ben", "10b", "j", "12", "2011", "x", "Gymnasium", "Berg", "", "Italien"});
    writer.Append({"", "Quast", "", "Kai", "Vorklasse", "männlich", "", "", "", "realschule", "", "Kurz", "Polen"});
    writer.Append({"", "Yxlang", "", "Lea", "4c", "n", "abc", "", "", "", "", "", "TÜRKEI"});
    writer.Close();
    // The umlaut in "männlich" survives the Windows-1252 round trip before the import relies on
    // it.
    QCOMPARE(TKVDbfReader(file, TKVCodePage::Windows1252).Text(1, QStringLiteral("Sex")), QStringLiteral("männlich"));

    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    TKVNoProgress progress;
    QCOMPARE(ImportDbase(school.data(), file, {QStringLiteral("2014/2015"), QStringLiteral("<alle>"), TKVCodePage::Windows1252}, progress).inserted, 3);

    // The pupil's name is NAMENSPRAE, a space and FAMILIENNA; the text in the NAME field does not
    // appear.
    const QVariantMap berg = pupil(school.data(), QStringLiteral("von Berg"));
    // The grade comes from the digits in front of the class: "10b" gives 10, "Vorklasse" 0 and
    // "4c" 4.
    QCOMPARE(berg.value("Stufe").toInt(), 10);
    // SEX "j" and "männlich" both give M, and "n" gives W.
    QCOMPARE(berg.value("Geschlecht").toString(), QStringLiteral("M"));
    QCOMPARE(berg.value("SNR").toInt(), 12);
    // EINSCH_GS "2011" becomes 1 August 2011.
    QCOMPARE(berg.value("Einschuldatum").toInt(), date(2011, 8, 1));
    // Recommendation names map to codes regardless of case: "Gymnasium" to GY and "realschule" to
    // RS.
    QCOMPARE(berg.value("EM_SF").toString(), QStringLiteral("GY"));
    // A name in NAME_M fills the first guardian with Herr, and a name in NAME_W fills the second
    // with Frau.
    QCOMPARE(berg.value("EB1Anrede").toString(), QStringLiteral("Herr"));
    QCOMPARE(berg.value("EB1Name").toString(), QStringLiteral("Berg"));
    QVERIFY(berg.value("EB2Anrede").isNull());
    QCOMPARE(berg.value("Staat").toString(), QStringLiteral("I"));

    const QVariantMap kurz = pupil(school.data(), QStringLiteral("Quast"));
    QCOMPARE(kurz.value("Stufe").toInt(), 0);
    QCOMPARE(kurz.value("Geschlecht").toString(), QStringLiteral("M"));
    QCOMPARE(kurz.value("EM_SF").toString(), QStringLiteral("RS"));
    QCOMPARE(kurz.value("EB2Anrede").toString(), QStringLiteral("Frau"));
    QVERIFY(kurz.value("Staat").isNull()); // not a code of this program
    QVERIFY(kurz.value("SNR").isNull());   // an empty number is not written

    const QVariantMap lang = pupil(school.data(), QStringLiteral("Yxlang"));
    QCOMPARE(lang.value("Geschlecht").toString(), QStringLiteral("W"));
    QCOMPARE(lang.value("SNR").toInt(), 0); // not a number
    QCOMPARE(lang.value("Stufe").toInt(), 4);
    QCOMPARE(lang.value("Staat").toString(), QStringLiteral("TR"));
}

void TestDbase::cancelledImportChangesNothing()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    // Both the open table's row count and a full snapshot are kept to show that nothing stays
    // behind.
    const int stored = school.data().tbDaten().RecordCount();
    const QByteArray before = SchoolSnapshot(school.data());
    TKVCancelAt progress(3); // after two pupils were written
    try {
        ImportDbase(school.data(), kData + QStringLiteral("/pupils_oem.dbf"), {QStringLiteral("2014/2015")}, progress);
        QFAIL("the import went on");
    } catch (const TKVExchangeError &error) {
        QCOMPARE(error.Message(), QStringLiteral("Der Datenimport wurde abgebrochen. Die Schuldatenbank ist unverändert."));
    }
    // Although two pupils were written before the cancel, the school matches its earlier snapshot.
    QCOMPARE(SchoolSnapshot(school.data()), before);
    QCOMPARE(school.data().tbDaten().RecordCount(), stored);
}

void TestDbase::exportIsReadByAnotherProgram()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    TKVTable &table = school.data().tbDaten();
    // Only class 4a, in name order. Its first row becomes the edge cases: a name longer than the
    // 40-wide field, a null number and birth date, and a memo with a line break.
    school.data().SetStudentFilter(QStringLiteral("Klasse='4a'"));
    table.SetIndexName(QStringLiteral("ixName"));
    table.First();
    table.Edit();
    table.SetFieldValue(QStringLiteral("Name"), QStringLiteral("Überlang-Größenwahn-Maßstab-Äquivalent-Ende"));
    table.SetFieldValue(QStringLiteral("SNR"), QVariant());
    table.SetFieldValue(QStringLiteral("Notizen"), QStringLiteral("Notiz mit ß\nzweite Zeile"));
    table.SetFieldValue(QStringLiteral("Geburtsdatum"), QVariant());
    QVERIFY(table.Post());
    table.First();

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("laufbahn.dbf"));
    TKVNoProgress progress;
    for (int run = 0; run < 2; ++run) // the second export replaces the first
        QCOMPARE(ExportDbase(table, file, TKVCodePage::Oem850, progress), 20);
    // After exporting, the table cursor rests on the last row, index 19.
    QCOMPARE(table.CurrentRow(), 19);
    // The third CRLF-separated line of the done text names both files of the pair.
    QCOMPARE(DbaseExportDoneText(file).section(QStringLiteral("\r\n"), 2, 2), QStringLiteral("'laufbahn.dbf' und 'laufbahn.DBT'"));

    QProcess python;
    // A Python script from the data folder reads the export with code page cp850 and prints its
    // "fields" and "records" as JSON.
    python.start(QStringLiteral("/usr/bin/python3"), {kData + QStringLiteral("/read_dbf.py"), file, QStringLiteral("cp850")});
    QVERIFY(python.waitForFinished(30000));
    // If the dbfread module is missing, the case is skipped instead of failed.
    if (python.exitCode() != 0 && python.readAllStandardError().contains("No module named 'dbfread'"))
        QSKIP("python3-dbfread is not installed");
    QCOMPARE(python.exitCode(), 0);
    const QJsonObject read = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    const QJsonArray fields = read.value("fields").toArray();
    // 34 fields: field 1 is the 4-wide numeric snr, and field 32 is the 10-wide memo field "text".
    QCOMPARE(fields.size(), 34);
    QCOMPARE(fields[1].toArray(), (QJsonArray{"snr", "N", 4}));
    QCOMPARE(fields[32].toArray(), (QJsonArray{"text", "M", 10}));
    const QJsonArray records = read.value("records").toArray();
    QCOMPARE(records.size(), 20);
    // Records are compared against the table in its current order, so the export must follow the
    // filter and the index.
    table.First();
    for (const QJsonValue &value : records) {
        const QJsonObject record = value.toObject();
        // Names longer than the field are cut to 40 characters.
        QCOMPARE(record.value("name").toString(), table.FieldValue("Name").toString().left(40));
        QCOMPARE(record.value("vorname").toString(), table.FieldValue("Vorname").toString());
        QCOMPARE(record.value("klasse").toString(), QStringLiteral("4a"));
        // A null SNR gives 0 on both sides.
        QCOMPARE(record.value("snr").toInt(), table.FieldValue("SNR").toInt());
        QCOMPARE(record.value("gebdatum").toString(), FormatDateText(table.FieldValue("Geburtsdatum").toInt(), "dd.mm.yyyy"));
        QCOMPARE(record.value("ort").toString(), table.FieldValue("Ort").toString());
        QCOMPARE(record.value("notizen").toString(), table.FieldValue("Notizen").toString());
        // HJ_SF is found under the field tk_sf, and ew_sf stays empty.
        QCOMPARE(record.value("tk_sf").toString(), table.FieldValue("HJ_SF").toString());
        QCOMPARE(record.value("ew_sf").toString(), QString());
        table.Next();
    }
    const auto cut = std::find_if(records.begin(), records.end(), [](const QJsonValue &record) {
        return record.toObject().value("name").toString().startsWith(QStringLiteral("Überlang"));
    });
    QVERIFY(cut != records.end());
    // "Überlang-Größenwahn-Maßstab-Äquivalent-E" has exactly 40 characters: 8 + 1 + 10 + 1 + 7 + 1
    // + 10 + 1 + 1.
    QCOMPARE(cut->toObject().value("name").toString(), QStringLiteral("Überlang-Größenwahn-Maßstab-Äquivalent-E"));
    QCOMPARE(cut->toObject().value("snr").toInt(), 0);
    // The null birth date is written blank and comes back as JSON null.
    QVERIFY(cut->toObject().value("gebdatum").isNull());
}

void TestDbase::exportImportsBack()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    const QString columns = QStringLiteral("Name, Vorname, SNR, Geschlecht, Klasse, Stufe, Geburtsdatum, Geburtsort, Strasse, PLZ, Ort, "
                                           "EMail, EB1Name, EB1Vorname, EB2Name, EB2Vorname");
    // Each pupil row of the listed columns is joined with '|', in name order, so the lists from
    // before and after compare line by line.
    const auto rows = [&] {
        QStringList lines;
        TKVStatement statement = school.data().Database().Prepare("SELECT " + columns + " FROM laufbahnempfehlung ORDER BY Name, Vorname");
        while (statement.Step()) {
            QStringList values;
            for (int column = 0; column < statement.ColumnCount(); ++column)
                values << statement.Column(column).toString();
            lines << values.join('|');
        }
        return lines;
    };
    // Blanks of telephone numbers come back as "-", and the code page has no "ń" and no "ı".
    school.data().Database().Execute("UPDATE laufbahnempfehlung SET Telefon = NULL, Geburtsort = replace(Geburtsort, 'ń', 'n'), "
                                     "Name = replace(Name, 'ı', 'i'), EB1Name = replace(EB1Name, 'ı', 'i'), "
                                     "EB2Name = replace(EB2Name, 'ı', 'i')");
    const QStringList before = rows();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("laufbahn.dbf"));
    TKVNoProgress progress;
    // An empty filter exports every pupil.
    school.data().SetStudentFilter(QString());
    ExportDbase(school.data().tbDaten(), file, TKVCodePage::Windows1252, progress);
    // The student table is emptied, so the import must insert every pupil anew.
    QVERIFY(school.data().EmptyStudentTable());
    const TKVImportCounts counts =
        ImportDbase(school.data(), file, {QStringLiteral("2003/2004"), QStringLiteral("<alle>"), TKVCodePage::Windows1252}, progress);
    // All 60 exported pupils come back, and every listed column matches.
    QCOMPARE(counts.inserted, 60);
    QCOMPARE(rows(), before);
}

void TestDbase::failedExportKeepsTheOldPair()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("laufbahn.dbf"));
    // The memo name derived from the table name; this file must survive the failed export.
    const QString memo = TKVDbfWriter::MemoFileName(file);
    // The table cannot be written where a folder of its name stands; the old memo file must stay.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("laufbahn.dbf")));
    QVERIFY(writeFile(memo, "old memo"));
    TKVNoProgress progress;
    try {
        ExportDbase(school.data().tbDaten(), file, TKVCodePage::Oem850, progress);
        QFAIL("the export did not fail");
    } catch (const TKVExchangeError &error) {
        // Only the start of the message, "Die Datei ", is checked.
        QVERIFY2(error.Message().startsWith(QStringLiteral("Die Datei ")), qPrintable(error.Message()));
    }
    QCOMPARE(readFile(memo), QByteArray("old memo"));
    // The only file left in the folder, hidden ones included, is the old memo, so the failed
    // export left no other file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(memo).fileName()});
}

void TestDbase::sibankPhoto_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("replaced");
    // A small picture replaces the old photo.
    QTest::newRow("picture") << QSize(30, 40) << true;
    // Scaled to 200 pixels high it is wider than JPEG can hold.
    QTest::newRow("picture JPEG cannot hold") << QSize(400, 1) << false;
}

void TestDbase::sibankPhoto()
{
    QFETCH(QSize, size);
    QFETCH(bool, replaced);
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    // The first pupil by rowid supplies the values that name the photo file and find the pupil.
    TKVStatement row = school.data().Database().Prepare(
        QStringLiteral("SELECT Name, Vorname, Geburtsdatum, Geschlecht FROM laufbahnempfehlung ORDER BY rowid LIMIT 1"));
    QVERIFY(row.Step());
    const QString name = row.Column(0).toString(), vorname = row.Column(1).toString(), geschlecht = row.Column(3).toString();
    const TKVDate born = row.Column(2).toInt();
    // The known bytes "old photo" show whether the photo was replaced.
    school.data().Database().Execute(QStringLiteral("UPDATE laufbahnempfehlung SET Bild = ? WHERE Name = ? AND Vorname = ?"),
                                     {QByteArray("old photo"), name, vorname});
    QTemporaryDir folder;
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    // SibankPhotoName builds the file name from name, first name, birth date and sex, and the
    // picture is saved under it as BMP.
    QVERIFY(picture.save(folder.filePath(SibankPhotoName(name, vorname, born, geschlecht)), "BMP"));

    {
        // The import matches by name and birth date. Open, TakeSibankPhoto, Post and Commit run in
        // that order, and the block ends the import object before the stored photo is read.
        TKVPupilImport import(school.data(), TKVPupilMatch::NameBirthDate);
        import.Open(name, vorname, born);
        TakeSibankPhoto(import, folder.path());
        import.Post();
        import.Commit();
    }
    const QByteArray stored = school.data()
                                  .Database()
                                  .Value(QStringLiteral("SELECT Bild FROM laufbahnempfehlung WHERE Name = ? AND Vorname = ?"), {name, vorname})
                                  .toByteArray();
    // The stored photo equals the old bytes exactly when it was not replaced, and it is never
    // empty.
    QCOMPARE(stored == QByteArray("old photo"), !replaced);
    QCOMPARE(stored.isEmpty(), false);
}

QTEST_GUILESS_MAIN(TestDbase)
#include "tst_dbase.moc"
