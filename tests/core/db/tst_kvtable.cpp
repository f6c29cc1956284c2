// The table cursor: order by the German indexes, navigation, search, editing
// with its events, and the errors that must leave the stored rows untouched.

#include "KVDbFixture.h"

#include "core/KVDate.h"
#include "core/db/KVDbError.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTable.h"
#include "core/db/KVTableMaintenance.h"
#include "core/db/KVTransaction.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Reads the stored name straight from the database, past the cursor, to check what a write really
// left behind.
QString storedName(const TKVDatabase &db, const QString &id)
{
    return db.Value("SELECT Name FROM laufbahnempfehlung WHERE ID = ?1", {id}).toString();
}

// Reads the row's kv_version; a missing row gives an invalid value and therefore 0.
qint64 versionOf(const TKVDatabase &db, const QString &id)
{
    return db.Value("SELECT kv_version FROM laufbahnempfehlung WHERE ID = ?1", {id}).toLongLong();
}

// The indexes of the table besides the primary key, by name.
QStringList madeIndexes(const TKVDatabase &db)
{
    // Reads SQLite's catalog, so this works on the file engine only; indexes SQLite makes on its
    // own have NULL sql and are left out. group_concat gives NULL when there are no rows, which
    // becomes the empty text and so an empty list.
    const QString names = db.Value("SELECT group_concat(name, '|') FROM (SELECT name FROM sqlite_master "
                                   "WHERE type = 'index' AND sql IS NOT NULL ORDER BY name COLLATE NOCASE)").toString();
    return names.isEmpty() ? QStringList() : names.split('|');
}

// Joins the IDs with M = 1 into one comma-separated text, empty when none is marked, so a whole
// set is compared in one QCOMPARE.
QString markedIds(const TKVDatabase &db)
{
    TKVStatement statement = db.Prepare("SELECT ID FROM laufbahnempfehlung WHERE M = 1 ORDER BY ID");
    QStringList ids;
    while (statement.Step())
        ids << statement.Column(0).toString();
    return ids.join(QLatin1Char(','));
}

} // namespace

// Tests the cursor once per engine row from AddEngineRows; init builds the table object without
// opening it, so each test chooses whether its rows come before or after Open.
class TestKVTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void init();
    void cleanup();
    void sortsGerman();
    void switchesIndex_data();
    void switchesIndex();
    void refusesUnknownIndex();
    void opensInTheIndexChosenBefore();
    void navigates();
    void locates();
    void editsAndPosts();
    void insertsWithEvents();
    void placesWrittenRows_data();
    void placesWrittenRows();
    void refusesDuplicateKey();
    void detectsForeignChange();
    void detectsEveryForeignWriteBetweenEditAndPost_data();
    void detectsEveryForeignWriteBetweenEditAndPost();
    void olderFileGetsRowVersionAndIndexesAtWritableOpen();
    void assignsToAllRecordsOfTheFilter();
    void retriesLockedTable();
    void deletes();
    void bulkChangeIsOneTransaction();
    void failedPostInBulkChangeKeepsTheOthers();
    void refusesWritesWhenReadOnly();

private:
    void addClass();
    std::unique_ptr<TKVTestSchool> m_school;
    TKVDatabase m_db;
    std::unique_ptr<TKVTable> m_table;
};

void TestKVTable::initTestCase_data()
{
    AddEngineRows();
}

void TestKVTable::init()
{
    QFETCH_GLOBAL(bool, server);
    KV_REQUIRE_ENGINE(server);
    m_school = std::make_unique<TKVTestSchool>(server);
    m_school->Open(m_db);
    m_table = std::make_unique<TKVTable>(m_db, StudentTableSchema());
}

void TestKVTable::cleanup()
{
    // Torn down in reverse: the cursor before its connection, and the connection before the school
    // it was opened on.
    m_table.reset();
    m_db.Close();
    m_school.reset();
}

// Two classes, IDs in an order of their own, pupil numbers in a third.
void TestKVTable::addClass()
{
    // In ID order the first names run Paul, Mia, Tim, Lea, Ben; by SNR they run Mia, Lea, Paul,
    // Ben, Tim; the two Müllers differ only in class, gender is the same, and first name.
    InsertRow(m_db, {{"ID", "a"}, {"Name", "Zander"}, {"Vorname", "Paul"}, {"Klasse", "4a"}, {"Geschlecht", "M"}, {"SNR", 3}});
    InsertRow(m_db, {{"ID", "b"}, {"Name", "Özil"}, {"Vorname", "Mia"}, {"Klasse", "4b"}, {"Geschlecht", "W"}, {"SNR", 1}});
    InsertRow(m_db, {{"ID", "c"}, {"Name", "Müller"}, {"Vorname", "Tim"}, {"Klasse", "4a"}, {"Geschlecht", "M"}, {"SNR", 5}});
    InsertRow(m_db, {{"ID", "d"}, {"Name", "Adler"}, {"Vorname", "Lea"}, {"Klasse", "4a"}, {"Geschlecht", "W"}, {"SNR", 2}});
    InsertRow(m_db, {{"ID", "e"}, {"Name", "Müller"}, {"Vorname", "Ben"}, {"Klasse", "4b"}, {"Geschlecht", "M"}, {"SNR", 4}});
}

void TestKVTable::sortsGerman()
{
    // The expected order puts Mueller before Muller, Muller before müller, lowercase müller before
    // Müller, and Otto before Özil.
    const QStringList expected{"Maier", "Mueller", "Muller", "müller", "Müller", "Otto", "Özil", "Zander"};
    int id = 0;
    // Inserted out of order under IDs 1 to 8, so the ID order differs from the expected one.
    for (const char *name : {"Zander", "Müller", "Otto", "müller", "Özil", "Maier", "Muller", "Mueller"})
        InsertRow(m_db, {{"ID", QString::number(++id)}, {"Name", QString::fromUtf8(name)}});
    m_table->Open();
    QVERIFY(m_table->SetIndexName("ixName"));
    QCOMPARE(NamesInOrder(*m_table), expected);
}

void TestKVTable::switchesIndex_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QStringList>("order"); // Vorname, unique in the class
    // First names in the order of each index; ixGeschlecht's list runs by class, then M before W,
    // then name: Tim, Paul, Lea in 4a, then Ben, Mia in 4b.
    QTest::newRow("primary") << "" << QStringList{"Paul", "Mia", "Tim", "Lea", "Ben"};
    QTest::newRow("ixName") << "ixName" << QStringList{"Lea", "Ben", "Tim", "Mia", "Paul"};
    QTest::newRow("ixKlasse") << "ixKlasse" << QStringList{"Lea", "Tim", "Paul", "Ben", "Mia"};
    QTest::newRow("ixGeschlecht") << "ixGeschlecht" << QStringList{"Tim", "Paul", "Lea", "Ben", "Mia"};
    QTest::newRow("ixSchuelerNr") << "ixSchuelerNr" << QStringList{"Mia", "Lea", "Paul", "Ben", "Tim"};
}

void TestKVTable::switchesIndex()
{
    QFETCH(QString, index);
    QFETCH(QStringList, order);
    addClass();
    m_table->Open();
    // Starts from the pupil-number order, where row 2 is Paul with SNR 3, so each switch must
    // carry the current record to its new position.
    m_table->SetIndexName("ixSchuelerNr");
    m_table->MoveTo(2); // Paul
    QSignalSpy resets(m_table.get(), &TKVTable::rowsReset);

    // Even the row that sets ixSchuelerNr again expects exactly one rowsReset.
    QVERIFY(m_table->SetIndexName(index));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(m_table->FieldValue("Vorname").toString(), QStringLiteral("Paul"));
    QCOMPARE(m_table->CurrentRow(), int(order.indexOf("Paul")));
    QStringList names;
    // Value reads by row and column without moving the cursor, so the whole order is read while
    // Paul stays current.
    for (int row = 0; row < m_table->RecordCount(); ++row)
        names << m_table->Value(row, StudentTableSchema().FieldIndex("Vorname")).toString();
    QCOMPARE(names, order);
}

void TestKVTable::refusesUnknownIndex()
{
    addClass();
    m_table->Open();
    // Index names match regardless of case, and IndexName then reports the schema's own spelling.
    QVERIFY(m_table->SetIndexName("IXNAME"));
    // An unknown name returns false and leaves ixName in force.
    QVERIFY(!m_table->SetIndexName("ixStrasse"));
    QCOMPARE(m_table->IndexName(), QStringLiteral("ixName"));
    QCOMPARE(NamesInOrder(*m_table).first(), QStringLiteral("Adler"));
}

void TestKVTable::opensInTheIndexChosenBefore()
{
    addClass();
    // An index chosen before Open is kept and applied when the table opens; the failed choice
    // before it changes nothing.
    QVERIFY(!m_table->SetIndexName("ixStrasse"));
    QVERIFY(m_table->SetIndexName("ixName"));
    m_table->Open();
    QCOMPARE(m_table->IndexName(), QStringLiteral("ixName"));
    QCOMPARE(NamesInOrder(*m_table), (QStringList{"Adler", "Müller", "Müller", "Özil", "Zander"}));
    m_table->Close();
    // Close drops the chosen index: the reopened table is back in ID order, with Zander (ID a)
    // first.
    m_table->Open();
    QCOMPARE(m_table->IndexName(), QString());
    QCOMPARE(NamesInOrder(*m_table).first(), QStringLiteral("Zander"));
}

void TestKVTable::navigates()
{
    m_table->Open();
    // An empty table is at both Bof and Eof, has no current row, and gives null field values.
    QVERIFY(m_table->Bof() && m_table->Eof());
    QCOMPARE(m_table->CurrentRow(), -1);
    QVERIFY(m_table->FieldValue("Name").isNull());

    m_table->Close();
    addClass();
    m_table->Open();
    QSignalSpy moves(m_table.get(), &TKVTable::currentRowChanged);
    // Last sets Eof, and Next beyond it stays on row 4; Prior then clears Eof.
    m_table->Last();
    QVERIFY(m_table->Eof() && !m_table->Bof());
    m_table->Next();
    QCOMPARE(m_table->CurrentRow(), 4);
    m_table->Prior();
    QVERIFY(!m_table->Eof());
    QCOMPARE(m_table->CurrentRow(), 3);
    m_table->First();
    QVERIFY(m_table->Bof());
    // Prior on the first row and MoveTo beyond the end both leave the cursor on row 0.
    m_table->Prior();
    QCOMPARE(m_table->CurrentRow(), 0);
    m_table->MoveTo(99);
    QCOMPARE(m_table->CurrentRow(), 0);
    // Only moves that change the current row are announced: Last 0→4, Prior 4→3, First 3→0.
    QCOMPARE(moves.count(), 3);
    QCOMPARE(m_table->FieldValue("NameVorname"), QVariant()); // no CalcFields event installed
    QVERIFY_THROWS_EXCEPTION(TKVDbError, m_table->FieldValue("Unbekannt"));
}

void TestKVTable::locates()
{
    addClass();
    m_table->Open();
    m_table->SetIndexName("ixKlasse");
    const auto insensitive = TKVLocateOptions(TKVLocateOption::CaseInsensitive) | TKVLocateOption::PartialKey;

    // The first in the current order: Tim (4a) before Ben (4b).
    QVERIFY(m_table->Locate({"Name"}, {QString::fromUtf8("mÜL")}, insensitive));
    QCOMPARE(m_table->FieldValue("Vorname").toString(), QStringLiteral("Tim"));
    // Without the options the same text matches no name exactly, and the failed Locate leaves the
    // cursor on Tim.
    QVERIFY(!m_table->Locate({"Name"}, {QString::fromUtf8("mÜL")}));
    QCOMPARE(m_table->FieldValue("Vorname").toString(), QStringLiteral("Tim"));
    // Every listed field must match; the Müller named Ben is the one in 4b.
    QVERIFY(m_table->Locate({"Name", "Vorname"}, {QString::fromUtf8("Müller"), "Ben"}));
    QCOMPARE(m_table->FieldValue("Klasse").toString(), QStringLiteral("4b"));
    // A number field is searched with a number: SNR 2 is Adler.
    QVERIFY(m_table->Locate({"SNR"}, {2}));
    QCOMPARE(m_table->FieldValue("Name").toString(), QStringLiteral("Adler"));
    QVERIFY(m_table->Locate({"Name"}, {""}, insensitive)); // every name begins with the empty text
    QCOMPARE(m_table->CurrentRow(), 0);

    m_table->SetFilter("Klasse='4b'");
    // Locate searches only the filtered rows, so Zander in 4a is not found under Klasse='4b'.
    QVERIFY(!m_table->Locate({"Name"}, {"Zander"}));
}

void TestKVTable::editsAndPosts()
{
    addClass();
    m_table->Open();
    m_table->SetIndexName("ixName");
    m_table->SetFilter("Klasse='4a'");
    // Filtered and ordered by name, 4a holds Adler, Müller and Zander.
    QCOMPARE(m_table->RecordCount(), 3);
    m_table->Locate({"Vorname"}, {"Tim"});
    // A byte value with embedded zeros and 0xff, nine bytes long, must come back unchanged.
    const QByteArray grades("SLBE\0GS\0\xff", 9);

    QSignalSpy changed(m_table.get(), &TKVTable::rowChanged);
    QVERIFY(m_table->Edit());
    m_table->SetFieldValue("Zensuren", grades);
    m_table->SetFieldValue("Geburtsdatum", DateFromQDate(QDate(2014, 5, 6)));
    // An empty text is stored as NULL, as checked below.
    m_table->SetFieldValue("EW_SF", "");
    m_table->SetFieldValue("Ort", QString(50, 'x'));
    // The 50 characters are already cut to the field's 40 in the edit buffer, before Post.
    QCOMPARE(m_table->Value(m_table->CurrentRow(), StudentTableSchema().FieldIndex("Ort")).toString().size(), 40);
    QVERIFY(m_table->Post());
    // One Post gives one rowChanged, however many fields were set.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_db.Value("SELECT Zensuren FROM laufbahnempfehlung WHERE ID = 'c'").toByteArray(), grades);
    QCOMPARE(m_db.Value("SELECT Geburtsdatum FROM laufbahnempfehlung WHERE ID = 'c'").toInt(),
             DateFromQDate(QDate(2014, 5, 6)));
    QVERIFY(m_db.Value("SELECT EW_SF FROM laufbahnempfehlung WHERE ID = 'c'").isNull());

    // Out of the filter: the row goes, the next one becomes current.
    QSignalSpy counts(m_table.get(), &TKVTable::recordCountChanged);
    m_table->Edit();
    m_table->SetFieldValue("Klasse", "4b");
    QVERIFY(m_table->Post());
    // Moving Tim to 4b takes him out of the filter: the count signal fires once and two rows
    // remain.
    QCOMPARE(counts.count(), 1);
    QCOMPARE(NamesInOrder(*m_table), QStringList({"Adler", "Zander"}));

    // Without a current record there is nothing to edit, and nothing is made.
    const int stored = m_db.Value("SELECT COUNT(*) FROM laufbahnempfehlung").toInt();
    m_table->SetFilter("Klasse='9z'");
    // With a filter that matches nothing, Edit returns false without leaving Browse and without
    // storing a row.
    QVERIFY(!m_table->Edit());
    QCOMPARE(m_table->State(), TKVTableState::Browse);
    QCOMPARE(m_db.Value("SELECT COUNT(*) FROM laufbahnempfehlung").toInt(), stored);
    m_table->SetFilter("Klasse='4a'");

    // Cancel leaves the stored row alone.
    m_table->First();
    m_table->Edit();
    m_table->SetFieldValue("Name", "Geändert");
    // Cancel restores the buffer from the stored row; the table is then in Browse, where setting a
    // field throws.
    m_table->Cancel();
    QCOMPARE(m_table->FieldValue("Name").toString(), QStringLiteral("Adler"));
    QCOMPARE(storedName(m_db, "d"), QStringLiteral("Adler"));
    QVERIFY_THROWS_EXCEPTION(TKVDbError, m_table->SetFieldValue("Name", "x"));
}

void TestKVTable::insertsWithEvents()
{
    addClass();
    // OnNewRecord fills defaults for each new record, BeforePost turns the marker -- into NULL
    // before writing, and OnCalcFields builds NameVorname from the buffer.
    m_table->OnNewRecord = [](TKVTable &table) {
        table.SetFieldValue("ID", "neu");
        table.SetFieldValue("Geschlecht", "M");
    };
    m_table->BeforePost = [](TKVTable &table) {
        if (table.FieldValue("HJ_SF").toString() == "--")
            table.SetFieldValue("HJ_SF", QVariant());
    };
    m_table->OnCalcFields = [](TKVRecord &record) {
        record.SetValue("NameVorname", record.Value("Name").toString() + ", " + record.Value("Vorname").toString());
    };
    m_table->Open();
    m_table->SetIndexName("ixName");
    m_table->First();
    QCOMPARE(m_table->FieldValue("NameVorname").toString(), QStringLiteral("Adler, Lea"));

    // Each state is announced once it holds, a new record with its defaults.
    QList<TKVTableState> states;
    QString genderWhenAnnounced;
    // The handler reads the buffer at the moment the state is announced, so the M it sees shows
    // OnNewRecord has run before stateChanged fires.
    connect(m_table.get(), &TKVTable::stateChanged, this, [&](TKVTableState state) {
        states << state;
        genderWhenAnnounced = m_table->FieldValue("Geschlecht").toString();
    });
    m_table->Insert();
    QCOMPARE(m_table->State(), TKVTableState::Insert);
    QCOMPARE(genderWhenAnnounced, QStringLiteral("M"));
    m_table->SetFieldValue("Name", "Becker");
    m_table->SetFieldValue("Vorname", "Jan");
    m_table->SetFieldValue("HJ_SF", "--");
    // The calculated field follows the edited buffer before anything is posted.
    QCOMPARE(m_table->FieldValue("NameVorname").toString(), QStringLiteral("Becker, Jan"));
    QVERIFY(m_table->Post());
    m_table->Edit();
    m_table->Cancel();
    m_table->Insert();
    m_table->Cancel();
    using S = TKVTableState;
    QCOMPARE(states, QList<S>({S::Insert, S::Browse, S::Edit, S::Browse, S::Insert, S::Browse}));
    disconnect(m_table.get(), &TKVTable::stateChanged, this, nullptr);

    QCOMPARE(m_table->RecordCount(), 6);
    // In name order Becker sits at row 1, after Adler, and the cursor is back on him after the
    // cancelled edit and insert.
    QCOMPARE(m_table->CurrentRow(), 1);
    QCOMPARE(m_table->FieldValue("ID").toString(), QStringLiteral("neu"));
    QVERIFY(m_db.Value("SELECT HJ_SF IS NULL FROM laufbahnempfehlung WHERE ID = 'neu'").toBool());
}

void TestKVTable::placesWrittenRows_data()
{
    QTest::addColumn<QString>("index");
    // One data row per index; the empty name stands for the primary order.
    for (const char *index : {"", "ixName", "ixKlasse", "ixGeschlecht", "ixSchuelerNr"})
        QTest::newRow(*index ? index : "primary") << QString(index);
}

// A written row goes where a full reading of the table would put it.
void TestKVTable::placesWrittenRows()
{
    QFETCH(QString, index);
    addClass();
    m_table->Open();
    m_table->SetIndexName(index);
    // The filter hides class 4c, so some writes move rows out of view, and those rows must still
    // be placed among all rows.
    m_table->SetFilter("Klasse<>'4c'");
    const auto rows = [this] {
        QStringList ids;
        for (int row = 0; row < m_table->RecordCount(); ++row)
            ids << m_table->Value(row, 0).toString();
        return ids;
    };
    // Keys equal to others' (then the row number decides), and keys with empty fields.
    struct Pupil { const char *id, *name, *vorname, *klasse, *geschlecht; QVariant snr; };
    // f repeats c's keys and k repeats a's; g differs from Müller only in case and has an empty
    // first name and a NULL number; h is empty throughout; i has a negative number; j lands in the
    // hidden class; l is a third Müller.
    const QList<Pupil> pupils{{"f", "Müller", "Tim", "4a", "M", 5}, {"g", "muller", "", "4a", "M", QVariant()},
                              {"h", "", "", "", "", 0},             {"i", "Mueller", "Ben", "4b", "W", -3},
                              {"j", "Özil", "Mia", "4c", "M", 9},   {"k", "Zander", "Paul", "4a", "M", 3},
                              {"l", "Müller", "Anna", "4a", "W", 4}};
    for (const Pupil &pupil : pupils) {
        m_table->Insert();
        m_table->SetFieldValue("ID", pupil.id);
        m_table->SetFieldValue("Name", QString::fromUtf8(pupil.name));
        m_table->SetFieldValue("Vorname", pupil.vorname);
        m_table->SetFieldValue("Klasse", pupil.klasse);
        m_table->SetFieldValue("Geschlecht", pupil.geschlecht);
        m_table->SetFieldValue("SNR", pupil.snr);
        QVERIFY(m_table->Post());
        // A posted row that stays in the filter becomes current; j in 4c leaves the view at once.
        if (pupil.klasse != QLatin1String("4c"))
            QCOMPARE(m_table->FieldValue("ID").toString(), QString(pupil.id));
    }
    // Then an edit moves c in every index, a leaves the filter, and b is deleted.
    m_table->Locate({"ID"}, {"c"});
    m_table->Edit();
    m_table->SetFieldValue("Name", "Aaron");
    m_table->SetFieldValue("Klasse", "4b");
    m_table->SetFieldValue("SNR", 0);
    m_table->Post();
    m_table->Locate({"ID"}, {"a"});
    m_table->Edit();
    m_table->SetFieldValue("Klasse", "4c"); // leaves the filter
    m_table->Post();
    QVERIFY(m_table->Locate({"ID"}, {"b"}));
    QVERIFY(m_table->Delete());

    const QStringList written = rows();
    // Eleven of twelve rows remain after b's deletion; j and a are in 4c, which leaves nine, so h
    // with its empty class passes Klasse<>'4c'.
    QCOMPARE(written.size(), 9);
    m_table->Refresh();
    // The order built up by the writes must equal a fresh read.
    QCOMPARE(written, rows());
    // The rows the filter hid were placed by the writes too.
    m_table->SetFilter(QString());
    const QStringList all = rows();
    QCOMPARE(all.size(), 11);
    m_table->Refresh();
    QCOMPARE(all, rows());
}

void TestKVTable::refusesDuplicateKey()
{
    addClass();
    m_table->Open();

    m_table->Insert();
    m_table->SetFieldValue("ID", "a");
    m_table->SetFieldValue("Name", "Doppelt");
    try {
        // With no OnPostError handler the key violation is thrown.
        m_table->Post();
        QFAIL("a second row with the same key was stored");
    } catch (const TKVDbError &error) {
        QCOMPARE(error.Code(), TKVDbErrorCode::KeyViolation);
    }
    // The failed insert stays in Insert state, and nothing reached the database.
    QCOMPARE(m_table->State(), TKVTableState::Insert);
    QCOMPARE(m_db.Value("SELECT count(*) FROM laufbahnempfehlung").toInt(), 5);
    m_table->Cancel();

    // Changing a key to one in use: the event gives up, the stored row stays.
    QList<TKVDbErrorCode> seen;
    m_table->OnPostError = [&](TKVTable &, const TKVDbError &error) {
        seen << error.Code();
        return TKVErrorAction::Abort;
    };
    m_table->First(); // ID a
    m_table->Edit();
    m_table->SetFieldValue("ID", "b");
    m_table->SetFieldValue("Name", "Geändert");
    // With a handler that answers Abort, Post returns false instead of throwing, and the table
    // stays in Edit with the changed buffer.
    QVERIFY(!m_table->Post());
    QCOMPARE(seen, QList<TKVDbErrorCode>{TKVDbErrorCode::KeyViolation});
    QCOMPARE(m_table->State(), TKVTableState::Edit);
    QCOMPARE(m_table->FieldValue("Name").toString(), QStringLiteral("Geändert"));
    QCOMPARE(storedName(m_db, "a"), QStringLiteral("Zander"));
    QCOMPARE(storedName(m_db, "b"), QString::fromUtf8("Özil"));
}

void TestKVTable::detectsForeignChange()
{
    addClass();
    TKVDatabase other;
    m_school->Open(other);
    m_table->Open(); // on ID a

    // Changed between Edit and Post: nothing is overwritten.
    m_table->Edit();
    m_table->SetFieldValue("Vorname", "Peter");
    // The other connection writes between this cursor's Edit and Post; Post must notice even
    // though a different field changed.
    other.Execute("UPDATE laufbahnempfehlung SET Name = 'Zimmer' WHERE ID = 'a'");
    try {
        m_table->Post();
        QFAIL("a row changed by another connection was overwritten");
    } catch (const TKVDbError &error) {
        QCOMPARE(error.Code(), TKVDbErrorCode::RecordChanged);
    }
    // Vorname is still Paul, so the refused Post wrote nothing.
    QCOMPARE(other.Value("SELECT Vorname FROM laufbahnempfehlung WHERE ID = 'a'").toString(), QStringLiteral("Paul"));
    m_table->Cancel();

    // Changed before Edit: the event refreshes and retries, then editing starts on the new values.
    other.Execute("UPDATE laufbahnempfehlung SET Name = 'Zorn' WHERE ID = 'a'");
    int events = 0;
    // The handler refreshes the cursor so that the retried Edit starts from the other user's
    // values; it runs exactly once.
    m_table->OnEditError = [&](TKVTable &table, const TKVDbError &error) {
        ++events;
        if (error.Code() != TKVDbErrorCode::RecordChanged)
            return TKVErrorAction::Fail;
        table.Refresh();
        return TKVErrorAction::Retry;
    };
    QVERIFY(m_table->Edit());
    QCOMPARE(events, 1);
    QCOMPARE(m_table->FieldValue("Name").toString(), QStringLiteral("Zorn"));
    QVERIFY(m_table->Post());

    // Deleted by the other connection.
    m_table->OnEditError = nullptr;
    other.Execute("DELETE FROM laufbahnempfehlung WHERE ID = 'a'");
    // With no handler, Edit on a row deleted elsewhere throws.
    QVERIFY_THROWS_EXCEPTION(TKVDbError, m_table->Edit());
}

void TestKVTable::detectsEveryForeignWriteBetweenEditAndPost_data()
{
    QTest::addColumn<QString>("write");
    QTest::newRow("another cursor posts another field") << "post";
    QTest::newRow("SQL changes another field") << "sql";
    QTest::newRow("another cursor marks all") << "mark all";
    QTest::newRow("another cursor deletes the row") << "delete";
}

void TestKVTable::detectsEveryForeignWriteBetweenEditAndPost()
{
    QFETCH(QString, write);
    addClass();
    TKVDatabase other;
    m_school->Open(other);
    TKVTable theirs(other, StudentTableSchema());
    // Both cursors start on ID a.
    theirs.Open(); // both on ID a
    m_table->Open();

    QVERIFY(m_table->Edit());
    m_table->SetFieldValue("Vorname", "Peter");
    if (write == "post") {
        QVERIFY(theirs.Edit());
        theirs.SetFieldValue("Klasse", "4c");
        QVERIFY(theirs.Post());
    } else if (write == "sql") {
        other.Execute("UPDATE laufbahnempfehlung SET Klasse = '4c' WHERE ID = 'a'");
    } else if (write == "mark all") {
        // Marking all changes only M, so the later retried edit keeps Klasse 4a.
        QVERIFY(theirs.AssignToAll("M", true));
    } else {
        QVERIFY(theirs.Delete());
    }
    try {
        m_table->Post();
        QFAIL("a row written by another connection was overwritten");
    } catch (const TKVDbError &error) {
        QCOMPARE(error.Code(), TKVDbErrorCode::RecordChanged);
    }
    // The refused Post leaves the cursor in Edit; the stored row keeps Paul, or is gone after a
    // delete.
    QCOMPARE(m_table->State(), TKVTableState::Edit);
    const QVariant stored = other.Value("SELECT Vorname FROM laufbahnempfehlung WHERE ID = 'a'");
    QCOMPARE(stored, write == "delete" ? QVariant() : QVariant(QStringLiteral("Paul")));
    if (write == "delete")
        return;

    // Read again, the change goes through, and now the other cursor holds an old row.
    m_table->Cancel();
    m_table->Refresh();
    QVERIFY(m_table->Edit());
    m_table->SetFieldValue("Vorname", "Peter");
    QVERIFY(m_table->Post());
    QCOMPARE(other.Value("SELECT Vorname || Klasse FROM laufbahnempfehlung WHERE ID = 'a'").toString(),
             write == "mark all" ? QStringLiteral("Peter4a") : QStringLiteral("Peter4c"));
    // theirs still holds the row as it read it before this Post, so its Edit throws.
    QVERIFY_THROWS_EXCEPTION(TKVDbError, theirs.Edit());
}

// A file written before rows had versions: read-only it opens as it is, the
// first writable open gives it the version.
void TestKVTable::olderFileGetsRowVersionAndIndexesAtWritableOpen()
{
    QFETCH_GLOBAL(bool, server);
    // Only the file engine can hold a table made without the program's additions, so the server
    // row is skipped.
    if (server)
        QSKIP("Tabellen älterer Versionen gibt es nur als Datei.");
    QTemporaryDir dir;
    const QString file = dir.filePath("Laufbahnempfehlung.dat");
    {
        TKVDatabase db;
        db.Open(file, {.create = true});
        // Built from the bare CREATE TABLE plus the table properties only, which leaves no row
        // version and no indexes.
        db.Execute(StudentTableSchema().CreateTableSql(db.Dialect()));
        WriteTableProperties(db, TKVTableProperties());
        InsertRow(db, {{"ID", "a"}, {"Name", "Zander"}, {"Vorname", "Paul"}});
    }
    {
        TKVDatabase db;
        db.Open(file, {.readOnly = true});
        TKVTable table(db, StudentTableSchema());
        table.Open();
        QCOMPARE(table.FieldValue("Name").toString(), QStringLiteral("Zander"));
        QVERIFY(!HasRowVersion(db, StudentTableName));
        // The read-only open changes nothing in the file.
        QCOMPARE(madeIndexes(db), QStringList());
    }
    TKVDatabase db;
    db.Open(file);
    TKVTable table(db, StudentTableSchema());
    table.Open();
    QVERIFY(HasRowVersion(db, StudentTableName));
    QStringList expected = StudentTableSchema().IndexNames();
    expected.sort(Qt::CaseInsensitive);
    // The writable open created every index of the schema.
    QCOMPARE(madeIndexes(db), expected);
    QVERIFY(expected.contains("kv_Statistik"));
    QCOMPARE(table.FieldValue("Name").toString(), QStringLiteral("Zander"));

    TKVDatabase other;
    other.Open(file);
    QVERIFY(table.Edit());
    table.SetFieldValue("Vorname", "Peter");
    // With the version now in place, a write by another connection between Edit and Post is
    // caught.
    other.Execute("UPDATE laufbahnempfehlung SET Klasse = '4a' WHERE ID = 'a'");
    QVERIFY_THROWS_EXCEPTION(TKVDbError, table.Post());
    QCOMPARE(other.Value("SELECT Vorname FROM laufbahnempfehlung").toString(), QStringLiteral("Paul"));
}

void TestKVTable::assignsToAllRecordsOfTheFilter()
{
    addClass();
    TKVDatabase other;
    m_school->Open(other);
    // c is marked beforehand by plain SQL on the other connection, so AssignToAll finds it already
    // true.
    other.Execute("UPDATE laufbahnempfehlung SET M = 1 WHERE ID = 'c'");
    const qint64 markedBefore = versionOf(m_db, "c");
    m_table->Open();
    m_table->SetFilter("Klasse='4a'"); // a, c, d

    QVERIFY(m_table->AssignToAll("M", true));
    QCOMPARE(markedIds(m_db), QStringLiteral("a,c,d"));
    // A record that held the value already is not written, the others are.
    QCOMPARE(versionOf(m_db, "c"), markedBefore);
    // a, written once, now has version 1, while b, outside the filter, keeps 0.
    QCOMPARE(versionOf(m_db, "a"), qint64(1));
    QCOMPARE(versionOf(m_db, "b"), qint64(0));
    QVERIFY(m_table->FieldValue("M").toBool());

    // A shown record changed by another user is reported; the event's retry then marks.
    m_table->SetFilter({});
    other.Execute("UPDATE laufbahnempfehlung SET Name = 'Zorn' WHERE ID = 'a'");
    QList<TKVDbErrorCode> seen;
    m_table->OnEditError = [&](TKVTable &table, const TKVDbError &error) {
        seen << error.Code();
        table.Refresh();
        return TKVErrorAction::Retry;
    };
    QVERIFY(m_table->AssignToAll("M", false));
    // The change to a is reported once; after the handler's refresh and retry, no record is
    // marked.
    QCOMPARE(seen, QList<TKVDbErrorCode>{TKVDbErrorCode::RecordChanged});
    QCOMPARE(markedIds(m_db), QString());
    QCOMPARE(m_table->FieldValue("Name").toString(), QStringLiteral("Zorn"));

    // A filter that reads the field loses the records it no longer passes.
    m_table->SetFilter("M=False");
    // All five are unmarked and pass M=False; marking them all empties the filtered table.
    QCOMPARE(m_table->RecordCount(), 5);
    QVERIFY(m_table->AssignToAll("M", true));
    QCOMPARE(m_table->RecordCount(), 0);
    // AssignToAll on an empty set returns true.
    QVERIFY(m_table->AssignToAll("M", false)); // nothing left to change
    QCOMPARE(markedIds(m_db), QStringLiteral("a,b,c,d,e"));
    other.Execute("UPDATE laufbahnempfehlung SET M = 0");
    m_table->SetFilter({});

    // Given up: nothing is marked.
    other.Execute("UPDATE laufbahnempfehlung SET Name = 'Zander' WHERE ID = 'a'");
    // Abort on the changed record a makes AssignToAll return false, and no record ends up marked.
    m_table->OnEditError = [](TKVTable &, const TKVDbError &) { return TKVErrorAction::Abort; };
    QVERIFY(!m_table->AssignToAll("M", true));
    QCOMPARE(markedIds(m_db), QString());
}

void TestKVTable::retriesLockedTable()
{
    addClass();
    TKVDatabase other;
    m_school->Open(other);
    // Shortens how long m_db waits on a lock, so the held row shows up as TableLocked instead of
    // holding up the test.
    ShortenBusyTimeout(m_db);
    m_table->Open();
    m_table->Edit();
    m_table->SetFieldValue("Vorname", "Peter");

    // The same row: the server locks rows, the file the whole table.
    auto lock = std::make_unique<TKVTransaction>(other);
    // other's open transaction holds row a while this cursor is in Edit.
    other.Execute("UPDATE laufbahnempfehlung SET Name = 'Zimmer' WHERE ID = 'a'");
    QList<TKVDbErrorCode> seen;
    m_table->OnPostError = [&](TKVTable &, const TKVDbError &error) {
        seen << error.Code();
        lock.reset(); // the other user gives up his change and the lock
        return TKVErrorAction::Retry;
    };
    QVERIFY(m_table->Post());
    QCOMPARE(seen, QList<TKVDbErrorCode>{TKVDbErrorCode::TableLocked});
    QCOMPARE(other.Value("SELECT Vorname FROM laufbahnempfehlung WHERE ID = 'a'").toString(), QStringLiteral("Peter"));
    // Destroying the uncommitted transaction took back other's Name change, so Zander remains
    // while this Post stored Peter.
    QCOMPARE(storedName(other, "a"), QStringLiteral("Zander"));
}

void TestKVTable::deletes()
{
    m_table->Open();
    // Delete on an empty table returns false.
    QVERIFY(!m_table->Delete());

    m_table->Close();
    addClass();
    m_table->Open();
    m_table->SetIndexName("ixName");
    bool allow = false;
    m_table->BeforeDelete = [&](TKVTable &) { return allow; };
    // BeforeDelete returning false vetoes the delete: Delete returns false and all five rows stay.
    QVERIFY(!m_table->Delete());
    QCOMPARE(m_table->RecordCount(), 5);

    allow = true;
    m_table->MoveTo(1); // Müller, Ben
    QVERIFY(m_table->Delete());
    QCOMPARE(m_table->RecordCount(), 4);
    // Müller Tim, next in name order after the deleted Ben, becomes current.
    QCOMPARE(m_table->FieldValue("Vorname").toString(), QStringLiteral("Tim"));
    QCOMPARE(m_db.Value("SELECT count(*) FROM laufbahnempfehlung WHERE ID = 'e'").toInt(), 0);
    m_table->Last();
    QVERIFY(m_table->Delete());
    // Deleting the last row makes the new last row, Özil, current.
    QCOMPARE(m_table->FieldValue("Name").toString(), QString::fromUtf8("Özil"));
}

void TestKVTable::bulkChangeIsOneTransaction()
{
    addClass();
    m_table->Open();
    {
        TKVTransaction bulk(m_db);
        for (m_table->First(); !m_table->Eof(); m_table->Next()) {
            // Each Edit and Post runs inside the one transaction, and the count below sees the
            // changes on this connection before any commit.
            m_table->Edit();
            m_table->SetFieldValue("M", true);
            m_table->Post();
        }
        QCOMPARE(m_db.Value("SELECT count(*) FROM laufbahnempfehlung WHERE M = 1").toInt(), 5);
        // Leaving without Commit takes every change back.
    }
    QCOMPARE(m_db.Value("SELECT count(*) FROM laufbahnempfehlung WHERE M = 1").toInt(), 0);
    // The cursor still holds M as posted, so it is read again; addClass never set M, so it comes
    // back NULL.
    m_table->Refresh();
    QCOMPARE(m_table->FieldValue("M"), QVariant());
}

// Within a bulk change a refused record costs only itself, on the server too.
void TestKVTable::failedPostInBulkChangeKeepsTheOthers()
{
    addClass();
    m_table->Open();
    m_table->OnPostError = [](TKVTable &, const TKVDbError &) { return TKVErrorAction::Abort; };
    TKVTransaction bulk(m_db);
    // ID a is already in use, so its Post fails; Abort makes Post return false and Cancel discards
    // it, while x and y are still committed.
    for (const QString id : {"x", "a", "y"}) {
        m_table->Insert();
        m_table->SetFieldValue("ID", id);
        m_table->SetFieldValue("Name", "Neu");
        if (!m_table->Post())
            m_table->Cancel();
    }
    bulk.Commit();
    QCOMPARE(m_db.Value("SELECT count(*) FROM laufbahnempfehlung WHERE Name = 'Neu'").toInt(), 2);
    QCOMPARE(storedName(m_db, "a"), QStringLiteral("Zander"));
}

void TestKVTable::refusesWritesWhenReadOnly()
{
    addClass();
    // Opens the same school again on m_db, this time read-only.
    m_school->Open(m_db, {.readOnly = true});
    QVERIFY(m_db.ReadOnly());
    TKVTable table(m_db, StudentTableSchema());
    table.Open();
    // A table on a read-only connection is read-only itself, but it still reads all five rows.
    QVERIFY(table.ReadOnly());
    QCOMPARE(table.RecordCount(), 5);
    QVERIFY_THROWS_EXCEPTION(TKVDbError, table.Edit());
    QVERIFY_THROWS_EXCEPTION(TKVDbError, table.Insert());
    QVERIFY_THROWS_EXCEPTION(TKVDbError, table.Delete());
}

QTEST_GUILESS_MAIN(TestKVTable)
#include "tst_kvtable.moc"
