// The school file: encryption, password changes that never lose the file,
// the format check with its upgrade, and the maintenance steps. Files kept in
// memory, and files from outside opened so that they can only be read.

#include "KVDbFixture.h"

#include "core/db/KVDbError.h"
#include "core/db/KVMemoryFile.h"
#include "core/db/KVSqlite.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTableMaintenance.h"
#include "core/db/KVTransaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Holds ß, Ü and a hyphen, so raw-byte checks look for non-ASCII UTF-8 and round trips must keep
// it.
const QString kPupil = QString::fromUtf8("Schößler-Übermut");

// An unreadable file gives an empty array, which encryptedFileHidesPupils rejects explicitly.
QByteArray rawBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opens and reads one value, returning the code of the first TKVDbError. When both steps succeed
// it returns Other, so a check expecting PasswordNeeded fails.
TKVDbErrorCode openError(const QString &file, const QString &password)
{
    try {
        TKVDatabase db;
        db.Open(file, {.password = password});
        db.Value("SELECT count(*) FROM laufbahnempfehlung");
    } catch (const TKVDbError &error) {
        return error.Code();
    }
    return TKVDbErrorCode::Other;
}

QString pupilName(const QString &file, const QString &password)
{
    TKVDatabase db;
    db.Open(file, {.password = password});
    return db.Value("SELECT Name FROM laufbahnempfehlung WHERE ID = '1'").toString();
}

// File names only, sorted. Comparing with a one-name list shows that no temporary or spare copy
// was left behind.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestKVDatabase : public QObject
{
    Q_OBJECT

private slots:
    void encryptedFileHidesPupils();
    void changesPasswordBothWays();
    void failedPasswordChangeKeepsFile();
    void keyIsDerivedWithArgon2AndItsSalt();
    void fileOfAnOlderVersionStillOpens();
    void upgradesOlderFormat();
    void checksAndRebuildsIndexes();
    void keepsPropertiesAndNestedTransactions();
    void exclusiveOpenLocksOthersOut();
    void bindsAndReadsValues();
    void keptStatementsHoldNoLock();
    void fullDiskIsSaidInGerman();
    void memoryFileStaysOffTheDisk();
    void fileFromOutsideIsOnlyRead_data();
    void fileFromOutsideIsOnlyRead();
};

// The pupil's name, the column name Klasse and the plain SQLite header must all be missing from
// the raw bytes. An empty password and a wrong one both give PasswordNeeded.
void TestKVDatabase::encryptedFileHidesPupils()
{
    QTemporaryDir dir;
    const QString file = CreateSchoolFile(dir.path(), "geheim");
    {
        TKVDatabase db;
        db.Open(file, {.password = "geheim"});
        InsertRow(db, {{"ID", "1"}, {"Name", kPupil}, {"Klasse", "4a"}});
    }
    const QByteArray bytes = rawBytes(file);
    QVERIFY(!bytes.isEmpty());
    QVERIFY(!bytes.contains(kPupil.toUtf8()));
    QVERIFY(!bytes.contains("Klasse"));
    QVERIFY(!bytes.startsWith("SQLite format 3"));

    QCOMPARE(openError(file, {}), TKVDbErrorCode::PasswordNeeded);
    QCOMPARE(openError(file, "falsch"), TKVDbErrorCode::PasswordNeeded);
    QCOMPARE(pupilName(file, "geheim"), kPupil);
}

// Plain to encrypted, to another password with a non-ASCII letter, and back to plain, with rows,
// blob and format kept each time.
void TestKVDatabase::changesPasswordBothWays()
{
    QTemporaryDir dir;
    const QString file = CreateSchoolFile(dir.path());
    {
        TKVDatabase db;
        db.Open(file);
        // A blob holding a zero byte checks that binary data survives each rewrite.
        InsertRow(db, {{"ID", "1"}, {"Name", kPupil}, {"Zensuren", QByteArray("\0\1\2", 3)}});
    }
    QVERIFY(rawBytes(file).contains(kPupil.toUtf8()));

    ChangeFilePassword(file, {}, "erstes");
    QVERIFY(!rawBytes(file).contains(kPupil.toUtf8()));
    QCOMPARE(openError(file, {}), TKVDbErrorCode::PasswordNeeded);
    QCOMPARE(pupilName(file, "erstes"), kPupil);

    ChangeFilePassword(file, "erstes", QString::fromUtf8("zweites-ä"));
    QCOMPARE(openError(file, "erstes"), TKVDbErrorCode::PasswordNeeded);
    QCOMPARE(pupilName(file, QString::fromUtf8("zweites-ä")), kPupil);

    ChangeFilePassword(file, QString::fromUtf8("zweites-ä"), {});
    QVERIFY(rawBytes(file).contains(kPupil.toUtf8()));
    TKVDatabase db;
    db.Open(file);
    QCOMPARE(db.Value("SELECT Zensuren FROM laufbahnempfehlung").toByteArray(), QByteArray("\0\1\2", 3));
    QVERIFY(IsCurrentFormat(db));
    // All three changes together leave only the school file in the folder.
    QCOMPARE(filesIn(dir.path()), QStringList{"Laufbahnempfehlung.dat"});
}

namespace {

// Opens a file the way older versions keyed it: the password itself, PBKDF2 rounds.
bool opensTheOldWay(const QString &file, const QByteArray &password)
{
    // Opening with SQLITE_OPEN_CREATE means a missing file is created with the old key, which is
    // how fileOfAnOlderVersionStillOpens makes its old file.
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_key(db, password.constData(), int(password.size()));
    sqlite3_exec(db, QByteArray("PRAGMA kdf_iter = " + QByteArray::number(CipherKdfIterations)).constData(), nullptr,
                 nullptr, nullptr);
    // Creating alt writes to a new file, and the sqlite_master count reads an existing one. A
    // wrong key makes the exec fail, so this returns false.
    const bool opens = sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS alt(a); SELECT count(*) FROM sqlite_master",
                                    nullptr, nullptr, nullptr)
        == SQLITE_OK;
    sqlite3_close(db);
    return opens;
}

} // namespace

// A stolen file resists guessing: its key comes from Argon2id over the
// password and the file's own random salt, never from the password alone.
void TestKVDatabase::keyIsDerivedWithArgon2AndItsSalt()
{
    QTemporaryDir dir;
    const QString file = CreateSchoolFile(dir.path(), "geheim");
    // The first 16 bytes are treated as the file's salt, so they must not be the plain header.
    const QByteArray salt = rawBytes(file).left(16);
    QVERIFY(!salt.startsWith("SQLite"));
    // The old keying (the password itself with PBKDF2 rounds) must not open a new file.
    QVERIFY(!opensTheOldWay(file, "geheim"));
    TKVDatabase db;
    db.Open(file, {.password = "geheim"});
    QVERIFY(!db.UsesOldKey());
    db.Close();

    // Another file with the same password has another salt, so another key.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("b"))));
    const QString second = CreateSchoolFile(dir.filePath(QStringLiteral("b")), "geheim");
    // The same password in a second file must give different first 16 bytes.
    QVERIFY(rawBytes(second).left(16) != salt);
}

void TestKVDatabase::fileOfAnOlderVersionStillOpens()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("alt.dat"));
    // This call creates the old-style file.
    QVERIFY(opensTheOldWay(file, "geheim"));
    TKVDatabase db;
    db.Open(file, {.password = "geheim"});
    QVERIFY(db.UsesOldKey());
    db.Close();
    QCOMPARE(openError(file, "falsch"), TKVDbErrorCode::PasswordNeeded);

    // Rewritten with the current key, it no longer opens the old way.
    ChangeFilePassword(file, "geheim", "geheim");
    // The same object is reopened after Close and must now report the current key.
    db.Open(file, {.password = "geheim"});
    QVERIFY(!db.UsesOldKey());
    db.Close();
    QVERIFY(!opensTheOldWay(file, "geheim"));
}

// A wrong old password throws PasswordNeeded and leaves the file byte for byte as it was, with no
// extra file and the old password still working.
void TestKVDatabase::failedPasswordChangeKeepsFile()
{
    QTemporaryDir dir;
    const QString file = CreateSchoolFile(dir.path(), "alt");
    {
        TKVDatabase db;
        db.Open(file, {.password = "alt"});
        InsertRow(db, {{"ID", "1"}, {"Name", kPupil}});
    }
    const QByteArray before = rawBytes(file);
    try {
        ChangeFilePassword(file, "falsch", "neu");
        QFAIL("the password was changed with a wrong old password");
    } catch (const TKVDbError &error) {
        QCOMPARE(error.Code(), TKVDbErrorCode::PasswordNeeded);
    }
    QCOMPARE(rawBytes(file), before);
    QCOMPARE(filesIn(dir.path()), QStringList{"Laufbahnempfehlung.dat"});
    QCOMPARE(pupilName(file, "alt"), kPupil);
}

void TestKVDatabase::upgradesOlderFormat()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("laufbahnempfehlung.dat");
    TKVDatabase db;
    db.Open(file, {.create = true});
    // An older layout: fewer fields, one the program no longer knows, other case, no metadata.
    db.Execute("CREATE TABLE laufbahnempfehlung (id TEXT PRIMARY KEY, NAME TEXT, Klasse TEXT, Alt TEXT)");
    // An index on the old column, which the upgrade must replace with the schema's own indexes.
    db.Execute("CREATE INDEX ixName ON laufbahnempfehlung (NAME)");
    db.Execute("INSERT INTO laufbahnempfehlung VALUES ('1', ?1, '4a', 'weg')", {kPupil});
    QVERIFY(!IsCurrentFormat(db));

    // Rows must survive the upgrade even though the old columns were named id and NAME.
    UpgradeTable(db, StudentTableSchema());
    QVERIFY(IsCurrentFormat(db));
    const TKVTableProperties properties = ReadTableProperties(db);
    // The test expects these values in the properties written by the upgrade.
    QCOMPARE(properties.userMajor, 1);
    QCOMPARE(properties.userMinor, 4);
    QCOMPARE(properties.locale, 1031);
    QCOMPARE(db.Value("SELECT Name || '/' || Klasse FROM laufbahnempfehlung WHERE ID = '1'").toString(),
             kPupil + "/4a");
    // The stored fields in their order, then the row version.
    QStringList expected;
    // The expected order is the schema's stored fields, then the row version column; Alt is not
    // among them.
    for (int field = 0; field < StudentTableSchema().StoredCount(); ++field)
        expected << StudentTableSchema().Field(field).name;
    expected << RowVersionColumn;
    QStringList columns;
    TKVStatement info = db.Prepare("PRAGMA table_info(laufbahnempfehlung)");
    while (info.Step())
        columns << info.Column(1).toString();
    QCOMPARE(columns, expected);
    QVERIFY(HasRowVersion(db, StudentTableName));
    // Only indexes with SQL text are counted, since SQLite's automatic ones, such as the one for
    // the primary key, have NULL sql.
    QCOMPARE(db.Value("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL").toInt(), 7);
    // No table of that name may remain after the upgrade.
    QCOMPARE(db.Value("SELECT count(*) FROM sqlite_master WHERE name = 'laufbahnempfehlung_alt'").toInt(), 0);
}

void TestKVDatabase::checksAndRebuildsIndexes()
{
    QTemporaryDir dir;
    TKVDatabase db;
    db.Open(CreateSchoolFile(dir.path()));
    // 50 rows with 3000-character notes make a file large enough that the later delete of SNR 6 to
    // 49 (44 rows) leaves pages for Compact to give back.
    for (int i = 0; i < 50; ++i)
        InsertRow(db, {{"ID", QString::number(i)}, {"Name", QStringLiteral("Name %1").arg(i % 7)}, {"SNR", i},
                       {"Notizen", QString(3000, 'n')}});
    QCOMPARE(CheckIntegrity(db), QStringList());

    // A required index is removed and a foreign one added. RebuildIndexes must restore exactly the
    // schema's seven, bringing back ixKlasse and removing ixFremd.
    db.Execute("DROP INDEX ixKlasse");
    db.Execute("CREATE INDEX ixFremd ON laufbahnempfehlung (Ort)");
    RebuildIndexes(db, StudentTableSchema());
    QStringList names;
    TKVStatement indexes = db.Prepare(
        "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
    while (indexes.Step())
        names << indexes.Column(0).toString();
    QCOMPARE(names, QStringList({"ixGeschlecht", "ixKlasse", "ixName", "ixSchuelerNr", "kv_M", "kv_Schuljahr",
                                 "kv_Statistik"}));
    QCOMPARE(CheckIntegrity(db), QStringList());

    db.Execute("DELETE FROM laufbahnempfehlung WHERE SNR > 5");
    const qint64 before = QFileInfo(db.FileName()).size();
    Compact(db);
    QVERIFY(QFileInfo(db.FileName()).size() < before);
    QCOMPARE(db.Value("SELECT count(*) FROM laufbahnempfehlung").toInt(), 6);
}

void TestKVDatabase::keepsPropertiesAndNestedTransactions()
{
    QTemporaryDir dir;
    TKVDatabase db;
    db.Open(CreateSchoolFile(dir.path()));
    QCOMPARE(ReadTableProperties(db).description, QStringLiteral("Deredozidivozidivevirev GS"));

    {
        TKVTransaction outer(db);
        TKVTableProperties properties = ReadTableProperties(db);
        properties.description = "Laufbahnempfehlung GS NI";
        // The outer commit keeps both the new description and row 1.
        WriteTableProperties(db, properties); // a savepoint inside
        InsertRow(db, {{"ID", "1"}});
        outer.Commit();
    }
    {
        TKVTransaction outer(db);
        {
            TKVTransaction inner(db);
            InsertRow(db, {{"ID", "2"}});
            inner.Commit();
        }
        // failing inserts 3 and then the existing ID 1, throwing KeyViolation, and only 3 is
        // rolled back. Row 2 stays until the outer transaction ends without Commit, which also
        // discards it, leaving "1".
        try {
            TKVTransaction failing(db);
            InsertRow(db, {{"ID", "3"}});
            InsertRow(db, {{"ID", "1"}});
            failing.Commit();
        } catch (const TKVDbError &error) {
            QCOMPARE(error.Code(), TKVDbErrorCode::KeyViolation);
        }
        QCOMPARE(db.Value("SELECT group_concat(ID) FROM laufbahnempfehlung").toString(), QStringLiteral("1,2"));
    }
    QCOMPARE(db.Value("SELECT group_concat(ID) FROM laufbahnempfehlung").toString(), QStringLiteral("1"));
    QCOMPARE(ReadTableProperties(db).description, QStringLiteral("Laufbahnempfehlung GS NI"));
    QVERIFY(!db.InTransaction());
}

void TestKVDatabase::exclusiveOpenLocksOthersOut()
{
    QTemporaryDir dir;
    const QString file = CreateSchoolFile(dir.path());
    TKVDatabase other;
    // The reader opens first and gets a short lock timeout, so the read below fails quickly.
    other.Open(file, {.readOnly = true});
    ShortenBusyTimeout(other);

    TKVDatabase exclusive;
    exclusive.Open(file, {.exclusive = true});
    exclusive.Execute("DELETE FROM laufbahnempfehlung");
    // While the exclusive connection is open, a read from the other gives TableLocked; after Close
    // it sees the delete, 0 rows.
    try {
        other.Value("SELECT count(*) FROM laufbahnempfehlung");
        QFAIL("another connection read an exclusively opened file");
    } catch (const TKVDbError &error) {
        QCOMPARE(error.Code(), TKVDbErrorCode::TableLocked);
    }
    exclusive.Close();
    QCOMPARE(other.Value("SELECT count(*) FROM laufbahnempfehlung").toInt(), 0);
}

void TestKVDatabase::bindsAndReadsValues()
{
    TKVDatabase db;
    db.Open(":memory:");
    TKVStatement statement = db.Prepare("SELECT :text AS Text, :blob AS Blob, :number AS Number, :real AS Real, "
                                        ":flag AS Flag, :none AS Nothing");
    const QByteArray blob("\0\xff'\"", 4);
    statement.Bind(":text", QString::fromUtf8("Grundschule Süd 'x'"));
    statement.Bind(":blob", blob);
    // 2147483648 is 2^31, one more than the largest 32-bit int, so it must come back as a 64-bit
    // integer.
    statement.Bind(":number", 2147483648LL);
    statement.Bind(":real", 0.5);
    statement.Bind(":flag", true);
    statement.Bind(":none", QVariant());
    QVERIFY(statement.Step());
    QCOMPARE(statement.ColumnCount(), 6);
    QCOMPARE(statement.ColumnName(1), QStringLiteral("Blob"));
    QCOMPARE(statement.Column(0), QVariant(QString::fromUtf8("Grundschule Süd 'x'")));
    QCOMPARE(statement.Column(1), QVariant(blob));
    QCOMPARE(statement.Column(2), QVariant(2147483648LL));
    QCOMPARE(statement.Column(3), QVariant(0.5));
    // A bound bool comes back as the integer 1.
    QCOMPARE(statement.Column(4), QVariant(1LL));
    QVERIFY(statement.Column(5).isNull());
    QVERIFY(!statement.Step());

    // An unknown parameter name throws, and so does Prepare of text with two statements.
    QVERIFY_THROWS_EXCEPTION(TKVDbError, statement.Bind(":unbekannt", 1));
    QVERIFY_THROWS_EXCEPTION(TKVDbError, db.Prepare("SELECT 1; DROP TABLE kv_metadata"));
}

void TestKVDatabase::fullDiskIsSaidInGerman()
{
    QTemporaryDir dir;
    TKVDatabase db;
    db.Open(dir.filePath("voll.dat"), {.create = true});
    db.Execute("CREATE TABLE t (x BLOB)");
    // A file that may not grow stands for a full disk.
    db.Execute("PRAGMA max_page_count = " + db.Value("PRAGMA page_count").toString());
    try {
        db.Execute("INSERT INTO t VALUES (zeroblob(100000))");
        QFAIL("the insert went through");
    } catch (const TKVDbError &error) {
        QCOMPARE(error.Message(), QStringLiteral("Auf dem Datenträger ist nicht genug Speicherplatz frei."));
    }
}

void TestKVDatabase::keptStatementsHoldNoLock()
{
    QTemporaryDir dir;
    const QString file = CreateSchoolFile(dir.path());
    TKVDatabase db;
    db.Open(file);
    for (const char *id : {"1", "2", "3"})
        InsertRow(db, {{"ID", id}, {"Name", QStringLiteral("Name %1").arg(QLatin1String(id))}});
    // The rows the statement changed itself, not those the row version's trigger touches.
    QCOMPARE(db.Execute("UPDATE laufbahnempfehlung SET Klasse = '4a'"), qint64(3));
    QCOMPARE(db.Execute("SELECT count(*) FROM laufbahnempfehlung"), qint64(0));
    QCOMPARE(db.Execute("UPDATE laufbahnempfehlung SET Klasse = '4b' WHERE ID = ?1", {"2"}), qint64(1));
    QCOMPARE(db.Execute("UPDATE laufbahnempfehlung SET Klasse = '4b' WHERE ID = ?1", {"4"}), qint64(0));

    // A value read from the first of many rows leaves no read lock behind.
    QCOMPARE(db.Value("SELECT Name FROM laufbahnempfehlung ORDER BY ID").toString(), QStringLiteral("Name 1"));
    // BEGIN EXCLUSIVE on a second connection with a short timeout only succeeds if the Value call
    // above left no read lock.
    TKVDatabase other;
    other.Open(file);
    ShortenBusyTimeout(other);
    other.Execute("BEGIN EXCLUSIVE");
    other.Execute("COMMIT");
    QCOMPARE(db.Value("SELECT Name FROM laufbahnempfehlung ORDER BY ID").toString(), QStringLiteral("Name 1"));
}

void TestKVDatabase::memoryFileStaysOffTheDisk()
{
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    // Any file created under the memory name would appear in this empty folder, so the folder must
    // still be empty afterwards.
    QVERIFY(QDir::setCurrent(work.path())); // where a file of that name would land
    QByteArray bytes;
    {
        TKVMemoryFile table;
        TKVDatabase db;
        db.Open(table.Name(), {.create = true, .inMemory = true});
        db.Execute(StudentTableSchema().CreateTableSql(db.Dialect()));
        TKVTransaction transaction(db); // with its journal
        db.Execute("INSERT INTO laufbahnempfehlung (ID, Name) VALUES ('1', ?)", {kPupil});
        transaction.Commit();
        db.Close();
        bytes = table.Content();
    }
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // The content is a plain SQLite image, which is then reopened untrusted and must be read-only.
    QVERIFY(bytes.startsWith("SQLite format 3"));

    const TKVMemoryFile copy(bytes);
    TKVDatabase db;
    db.Open(copy.Name(), {.inMemory = true, .untrusted = true});
    QVERIFY(db.ReadOnly());
    QCOMPARE(db.Value("SELECT Name FROM laufbahnempfehlung WHERE ID = '1'").toString(), kPupil);
}

void TestKVDatabase::fileFromOutsideIsOnlyRead_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("allowed");

    // Statements are separated by ';' and the test splits them there. hidden plus a view named
    // laufbahnempfehlung hides the real table behind a view.
    const QString table = "CREATE TABLE laufbahnempfehlung (Name TEXT);INSERT INTO laufbahnempfehlung VALUES ('Meier')";
    const QString hidden = "CREATE TABLE echt (Name TEXT);INSERT INTO echt VALUES ('Meier');";
    const QString read = "SELECT Name FROM laufbahnempfehlung";
    QTest::newRow("its table") << table << read << true;
    QTest::newRow("our own function") << table << "SELECT upper(Name) FROM laufbahnempfehlung" << true;
    QTest::newRow("a view that reads") << hidden + "CREATE VIEW laufbahnempfehlung AS SELECT Name FROM echt" << read << true;
    // A view that calls randomblob is refused; upper, called directly, is allowed.
    QTest::newRow("a view that calls a function")
        << hidden + "CREATE VIEW laufbahnempfehlung AS SELECT Name FROM echt WHERE length(randomblob(8)) > 0" << read << false;
    QTest::newRow("a change") << table << "DELETE FROM laufbahnempfehlung" << false;
    QTest::newRow("another file") << table << "ATTACH DATABASE 'neben.dat' AS neben" << false;
}

void TestKVDatabase::fileFromOutsideIsOnlyRead()
{
    QFETCH(QString, schema);
    QFETCH(QString, statement);
    QFETCH(bool, allowed);
    // The file is built in one memory file and its bytes copied into another, which is opened
    // untrusted, as a received file would be.
    const TKVMemoryFile made;
    {
        TKVDatabase db;
        db.Open(made.Name(), {.create = true, .inMemory = true});
        // One statement per Execute, since more than one per text is rejected.
        for (const QString &sql : schema.split(';'))
            db.Execute(sql);
    }
    const TKVMemoryFile received(made.Content());
    TKVDatabase db;
    db.Open(received.Name(), {.inMemory = true, .untrusted = true});
    QString result;
    // A refusal by Prepare or Step becomes "<abgelehnt>", and only that outcome is compared with
    // allowed.
    try {
        TKVStatement query = db.Prepare(statement);
        result = query.Step() ? query.Column(0).toString() : QStringLiteral("<leer>");
    } catch (const TKVDbError &) {
        result = QStringLiteral("<abgelehnt>");
    }
    QCOMPARE(result == QStringLiteral("<abgelehnt>"), !allowed);
    // Allowed SELECTs must return Meier, compared in lower case because upper() gives MEIER;
    // ATTACH is not a SELECT and skips this check.
    if (allowed && statement.startsWith("SELECT"))
        QCOMPARE(result.toLower(), QStringLiteral("meier"));
}

QTEST_GUILESS_MAIN(TestKVDatabase)
#include "tst_kvdatabase.moc"
