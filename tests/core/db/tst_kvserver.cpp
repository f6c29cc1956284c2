// The server engine beyond what the table tests run on both engines: the SQL
// it is given, German text rules equal to the program's, values as the file
// engine keeps them, and the errors a school's IT meets: a wrong password, a
// server out of reach, a missing schema, TLS outside the machine, a lost line.

#include "KVDbFixture.h"

#include "core/db/KVDbError.h"
#include "core/db/KVEngine.h"
#include "core/db/KVGermanCollation.h"
#include "core/db/KVPgEngine.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTable.h"
#include "core/db/KVTableMaintenance.h"
#include "core/db/KVTransaction.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

namespace {

TKVDbError openError(const TKVServerAddress &address, const QString &password = {})
{
    try {
        TKVDatabase db;
        db.OpenServer(address, password);
    } catch (const TKVDbError &error) {
        return error;
    }
    return TKVDbError(TKVDbErrorCode::Other, QStringLiteral("geöffnet"));
}

} // namespace

class TestKVServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void translatesSql_data();
    void translatesSql();
    void foldsCaseLikeTheProgram();
    void sortsLikeTheProgram();
    void keepsValuesAsTheFileEngine();
    void reportsWhatKeepsASchoolOut();
    void lostConnectionKeepsNothingHalfWritten();
    void asksAtEditForARecordHeldByAnother();
    void keepsTheTableInShape();
    void announcesAnotherUsersChange();
    void renewsTheHelpersOfAnOlderSchema();
    void keepsStatementsPrepared();

private:
    std::unique_ptr<TKVTestSchool> m_school;
    TKVDatabase m_db;
};

void TestKVServer::init()
{
    if (QByteArray(QTest::currentTestFunction()).startsWith("translates"))
        return; // no server needed
    KV_REQUIRE_ENGINE(true);
    m_school = std::make_unique<TKVTestSchool>(true);
    m_school->Open(m_db);
}

void TestKVServer::cleanup()
{
    m_db.Close();
    m_school.reset();
}

void TestKVServer::translatesSql_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("parameters");
    QTest::newRow("numbered as they come") << "SELECT ?, ? FROM t WHERE a = ?" << "SELECT $1, $2 FROM t WHERE a = $3" << 3;
    QTest::newRow("numbers of their own") << "UPDATE t SET a = ?2 WHERE b = ?1 AND c = ?" << "UPDATE t SET a = $2 WHERE b = $1 AND c = $3" << 3;
    QTest::newRow("quoted names ignore case") << R"(SELECT "Name", "EB1""x" FROM "T")" << R"(SELECT "name", "eb1""x" FROM "t")" << 0;
    QTest::newRow("text stays as written") << "SELECT 'Wo? ''Hier''?\"A\"' || ?" << "SELECT 'Wo? ''Hier''?\"A\"' || $1" << 1;
}

void TestKVServer::translatesSql()
{
    QFETCH(QString, sql);
    QFETCH(QString, server);
    QFETCH(int, parameters);
    int count = -1;
    QCOMPARE(QString::fromUtf8(ServerSql(sql, count)), server);
    QCOMPARE(count, parameters);
}

// KVFOLD on the server gives exactly what the program's C++ gives.
void TestKVServer::foldsCaseLikeTheProgram()
{
    const QStringList words{
        "Müller",  "MÜLLER", "Straße", "STRASSE", "GROẞ",   "Œuvre", "Ægir",  "Çelik", "ÉCOLE",
        "Ångström", "ΟΔΟΣ",  "µ-Wert", "ſchön",  "K-Wert", "İstanbul", "ǅemal", "ＡＢＣ", "Zoë O'Neil",
        "𐐀𐐨",       "",      "straße 12a", "ASCII allein", "K-Zeichen",
    };
    for (const QString &word : words)
        QCOMPARE(m_db.Value("SELECT KVFOLD(?)", {word}).toString(), word.toCaseFolded());
    QVERIFY(!m_db.Value("SELECT KVFOLD(NULL)").isValid());
}

void TestKVServer::sortsLikeTheProgram()
{
    QStringList names{"Zander", "Özil",  "Otto",   "müller", "Müller", "Muller", "Mueller", "Maier", "Ärger",
                      "Aal",    "Zoë",   "Zoe",    "Ébert",  "Ebert",  "van Dyk", "Van Dyk", "Straße", "Strasse",
                      "Strase", "O'Neil", "ONeil", "de la Cruz", "12", "2"};
    for (int i = 0; i < names.size(); ++i)
        InsertRow(m_db, {{"ID", QString::number(i)}, {"Name", names[i]}});
    TKVTable table(m_db, StudentTableSchema());
    table.Open();
    table.SetIndexName("ixName");
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return CompareGerman(a, b) < 0; });
    QCOMPARE(NamesInOrder(table), names);
}

void TestKVServer::keepsValuesAsTheFileEngine()
{
    const QByteArray photo("\0\1\x7f\x80\xff'\\", 7);
    TKVTable table(m_db, StudentTableSchema());
    table.Open();
    table.Insert();
    table.SetFieldValue("ID", "x");
    table.SetFieldValue("Name", "");
    table.SetFieldValue("Vorname", "Lüdenscheid-Ähre");
    table.SetFieldValue("M", true);
    table.SetFieldValue("Geburtsdatum", 40000);
    table.SetFieldValue("EG_Zeit", 0.5);
    table.SetFieldValue("ZD1", 2.25);
    table.SetFieldValue("Bild", photo);
    QVERIFY(table.Post());

    TKVStatement row = m_db.Prepare("SELECT Name, Vorname, M, Geburtsdatum, EG_Zeit, ZD1, Bild, Zensuren FROM "
                                    "laufbahnempfehlung WHERE ID = ?1");
    row.Bind(1, "x");
    QVERIFY(row.Step());
    QVERIFY(!row.Column(0).isValid()); // empty text is NULL
    QCOMPARE(row.Column(1), QVariant(QString::fromUtf8("Lüdenscheid-Ähre")));
    QCOMPARE(row.Column(2), QVariant(qlonglong(1)));
    QCOMPARE(row.Column(3), QVariant(qlonglong(40000)));
    QCOMPARE(row.Column(4), QVariant(0.5));
    QCOMPARE(row.Column(5), QVariant(2.25));
    QCOMPARE(row.Column(6), QVariant(photo));
    QVERIFY(!row.Column(7).isValid());
}

void TestKVServer::reportsWhatKeepsASchoolOut()
{
    const TKVServerAddress server = m_school->Server();
    TKVDbError wrong = openError(server, QStringLiteral("falsch"));
    QCOMPARE(wrong.Code(), TKVDbErrorCode::PasswordNeeded);
    QVERIFY2(wrong.Message().contains(QStringLiteral("Kennwort fehlt oder ist falsch")), qPrintable(wrong.Message()));

    TKVServerAddress closed = server;
    closed.port = 1;
    QVERIFY(openError(closed).Message().startsWith(QStringLiteral("Der Datenbankserver 127.0.0.1:1 ist nicht erreichbar.")));

    TKVServerAddress noSchema = server;
    noSchema.schema = QStringLiteral("gibt_es_nicht");
    QCOMPARE(openError(noSchema).Message(), QStringLiteral("Auf dem Datenbankserver fehlt das Schema »gibt_es_nicht« der Schule."));

    // A host name is not this machine: only TLS, which the test server does not offer, whatever the setting says.
    TKVServerAddress named = server;
    named.host = QStringLiteral("localhost");
    named.sslMode = QStringLiteral("disable");
    const TKVDbError refused = openError(named);
    QVERIFY2(refused.Message().contains(QStringLiteral("ist nicht erreichbar")) && refused.Message().contains("SSL"),
             qPrintable(refused.Message()));
}

// The server stops the connection in the middle of a bulk change: everything
// of it is rolled back and the user told.
void TestKVServer::lostConnectionKeepsNothingHalfWritten()
{
    InsertRow(m_db, {{"ID", "a"}, {"Name", "Adler"}});
    InsertRow(m_db, {{"ID", "b"}, {"Name", "Berg"}});
    TKVDatabase admin;
    m_school->Open(admin);
    TKVTable table(m_db, StudentTableSchema());
    table.Open();
    const qlonglong pid = m_db.Value("SELECT pg_backend_pid()").toLongLong();
    try {
        TKVTransaction bulk(m_db);
        table.Edit();
        table.SetFieldValue("Klasse", "4a");
        QVERIFY(table.Post());
        admin.Value("SELECT pg_terminate_backend(?)", {pid});
        table.Next();
        table.Edit();
        QFAIL("the lost connection went unnoticed");
    } catch (const TKVDbError &error) {
        QCOMPARE(error.Message(), QStringLiteral("Die Verbindung zum Datenbankserver ist unterbrochen. Die begonnene "
                                                 "Änderung wurde nicht gespeichert."));
    }
    QCOMPARE(admin.Value("SELECT count(*) FROM laufbahnempfehlung WHERE Klasse IS NOT NULL").toInt(), 0);
}

// The server locks rows: one that another user's open change holds gives the
// "gesperrt" question already at Edit, and a retry after he is done edits it.
void TestKVServer::asksAtEditForARecordHeldByAnother()
{
    InsertRow(m_db, {{"ID", "a"}, {"Name", "Adler"}});
    InsertRow(m_db, {{"ID", "b"}, {"Name", "Berg"}});
    TKVDatabase other;
    m_school->Open(other);
    auto held = std::make_unique<TKVTransaction>(other);
    other.Execute("UPDATE laufbahnempfehlung SET Klasse = '4c' WHERE ID = 'a'");

    TKVTable table(m_db, StudentTableSchema());
    table.Open(); // on ID a
    QList<TKVDbErrorCode> seen;
    table.OnEditError = [&](TKVTable &, const TKVDbError &error) {
        seen << error.Code();
        return TKVErrorAction::Abort;
    };
    QVERIFY(!table.Edit());
    QCOMPARE(seen, QList<TKVDbErrorCode>{TKVDbErrorCode::TableLocked});
    table.Next(); // another row is free
    QVERIFY(table.Edit());
    table.Cancel();

    table.First();
    table.OnEditError = [&](TKVTable &, const TKVDbError &error) {
        seen << error.Code();
        held.reset(); // he gives up his change
        return TKVErrorAction::Retry;
    };
    QVERIFY(table.Edit());
    table.SetFieldValue("Vorname", "Anna");
    QVERIFY(table.Post());
    QCOMPARE(seen.size(), 2);
    QCOMPARE(other.Value("SELECT IFNULL(Klasse, '') || Vorname FROM laufbahnempfehlung WHERE ID = 'a'").toString(),
             QStringLiteral("Anna"));
}

// The upkeep of a school's table works on its schema as on a file.
void TestKVServer::keepsTheTableInShape()
{
    for (int i = 0; i < 20; ++i)
        InsertRow(m_db, {{"ID", QString::number(i)}, {"Name", QStringLiteral("Name %1").arg(i % 7)}, {"SNR", i}});
    m_db.Execute("DROP INDEX ixKlasse");
    m_db.Execute("CREATE INDEX ixFremd ON laufbahnempfehlung (Ort)");
    RebuildIndexes(m_db, StudentTableSchema());
    QStringList indexes = m_db.Engine().CreatedIndexes(StudentTableName);
    indexes.sort();
    const QStringList expected{"ixgeschlecht", "ixklasse", "ixname", "ixschuelernr", "kv_m", "kv_schuljahr", "kv_statistik"};
    QCOMPARE(indexes, expected);

    UpgradeTable(m_db, StudentTableSchema());
    QVERIFY(IsCurrentFormat(m_db));
    QVERIFY(HasRowVersion(m_db, StudentTableName));
    indexes = m_db.Engine().CreatedIndexes(StudentTableName);
    indexes.sort();
    QCOMPARE(indexes, expected);
    QCOMPARE(CheckIntegrity(m_db), QStringList());
    Compact(m_db);
    QCOMPARE(m_db.Value("SELECT count(*) FROM laufbahnempfehlung WHERE Name = 'Name 3'").toInt(), 3);

    TKVTable table(m_db, StudentTableSchema());
    table.Open();
    QVERIFY(table.Edit());
    table.SetFieldValue("Name", "Neu");
    QVERIFY(table.Post());
    QCOMPARE(m_db.Value("SELECT kv_version FROM laufbahnempfehlung WHERE Name = 'Neu'").toInt(), 1);
}

// Another user's committed change reaches an open table within a second, a
// bulk change as one piece of news; the table's own writes bring none.
void TestKVServer::announcesAnotherUsersChange()
{
    InsertRow(m_db, {{"ID", "a"}, {"Name", "Adler"}});
    TKVTable table(m_db, StudentTableSchema());
    table.Open();
    QSignalSpy changed(&table, &TKVTable::changedByAnotherUser);
    QVERIFY(table.Edit());
    table.SetFieldValue("Vorname", "Anna");
    QVERIFY(table.Post());
    QVERIFY(!changed.wait(300));

    TKVDatabase other;
    m_school->Open(other);
    TKVTransaction transaction(other);
    InsertRow(other, {{"ID", "b"}, {"Name", "Berg"}});
    InsertRow(other, {{"ID", "c"}, {"Name", "Cramer"}});
    QVERIFY(!changed.wait(300)); // nothing before the commit
    transaction.Commit();
    QVERIFY(changed.wait(1000));
    QTest::qWait(100);
    QCOMPARE(changed.size(), 1);
    table.Refresh();
    QCOMPARE(NamesInOrder(table), (QStringList{"Adler", "Berg", "Cramer"}));

    other.Execute("DELETE FROM laufbahnempfehlung WHERE ID = 'c'");
    QVERIFY(changed.wait(1000));
    table.Close(); // a closed table hears no more
    other.Execute("DELETE FROM laufbahnempfehlung WHERE ID = 'b'");
    QVERIFY(!changed.wait(300));
}

// A schema of an older version gets the current helpers at the next writable
// open: here one without the announcing trigger and with an older KVFOLD.
void TestKVServer::renewsTheHelpersOfAnOlderSchema()
{
    m_db.Execute("DROP TRIGGER kv_changed ON laufbahnempfehlung");
    m_db.Execute("DROP FUNCTION kv_helpers_version()");
    m_db.Execute("CREATE OR REPLACE FUNCTION kvfold(text) RETURNS text LANGUAGE sql AS 'SELECT $1'");
    TKVDatabase reader;
    m_school->Open(reader, {.readOnly = true});
    QVERIFY(!reader.Engine().HasTrigger(StudentTableName, "kv_changed"));

    m_db.Close();
    m_school->Open(m_db);
    QVERIFY(m_db.Engine().HasTrigger(StudentTableName, "kv_changed"));
    QCOMPARE(m_db.Value("SELECT kvfold('ÄRGER')").toString(), QStringLiteral("ärger"));
    QVERIFY(HasRowVersion(m_db, StudentTableName));
    InsertRow(m_db, {{"ID", "a"}, {"Name", "Adler"}});
    m_db.Execute("UPDATE laufbahnempfehlung SET Name = 'Amsel'");
    QCOMPARE(m_db.Value("SELECT kv_version FROM laufbahnempfehlung").toInt(), 1);

    // The reader, open all along, hears of changes from now on.
    TKVTable table(reader, StudentTableSchema());
    table.Open();
    QSignalSpy changed(&table, &TKVTable::changedByAnotherUser);
    m_db.Execute("UPDATE laufbahnempfehlung SET Name = 'Adler'");
    QVERIFY(changed.wait(1000));
}

// A statement run again is parsed and planned once per connection, also
// when it comes from a new statement object; the table's upkeep between the
// runs does not disturb it.
void TestKVServer::keepsStatementsPrepared()
{
    InsertRow(m_db, {{"ID", "a"}, {"Name", "Adler"}});
    const QString sql = QStringLiteral("SELECT Name FROM laufbahnempfehlung WHERE ID = ?");
    const auto kept = [this] {
        return m_db.Value("SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE '%WHERE ID = $1'").toInt();
    };
    for (int run = 0; run < 3; ++run) {
        TKVStatement statement = m_db.Prepare(sql);
        statement.Bind(1, QStringLiteral("a"));
        QVERIFY(statement.Step());
        QCOMPARE(statement.Column(0).toString(), QStringLiteral("Adler"));
        QCOMPARE(kept(), run == 0 ? 0 : 1);
    }
    UpgradeTable(m_db, StudentTableSchema());
    QCOMPARE(m_db.Value(sql, {QStringLiteral("a")}).toString(), QStringLiteral("Adler"));
    QCOMPARE(kept(), 1);
}

QTEST_GUILESS_MAIN(TestKVServer)
#include "tst_kvserver.moc"
