/*
 * Builds student tables for the database tests, either as a file in a temporary folder or as a
 * schema of its own on a PostgreSQL test server whose address TestServer reads from the file named
 * by KV_PG_ENV. TKVTestSchool creates the table when it is constructed, hands further connections
 * to the same place through Open, and drops its server schema in its destructor. AddEngineRows
 * adds the two QTest global rows, and the file or server choice of each row selects the engine.
 * InsertRow and NamesInOrder write and read rows without going through any normalising code.
 */
#include "KVDbFixture.h"

#include "core/KVPaths.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTable.h"
#include "core/db/KVTableMaintenance.h"

#include <QCoreApplication>
#include <QFile>
#include <QtTest>

QString CreateSchoolFile(const QString &folder, const QString &password)
{
    // The file name is fixed, so each folder holds at most one school file.
    const QString file = JoinPath(folder, QStringLiteral("Laufbahnempfehlung.dat"));
    TKVDatabase db;
    // create = true lets Open make the file that does not exist yet.
    db.Open(file, {.password = password, .create = true});
    TKVTableProperties properties;
    properties.description = QStringLiteral("Deredozidivozidivevirev GS");
    CreateTable(db, StudentTableSchema(), properties);
    return file;
}

void InsertRow(const TKVDatabase &db, const QVariantMap &values)
{
    // One "?" per key. For {ID, Name} the statement is "INSERT INTO laufbahnempfehlung (ID, Name)
    // VALUES (?, ?)". QVariantMap gives keys() and values() in the same key order, so each value
    // binds to its own column.
    QStringList placeholders;
    for (int i = 0; i < values.size(); ++i)
        placeholders << QStringLiteral("?");
    db.Execute(QStringLiteral("INSERT INTO laufbahnempfehlung (%1) VALUES (%2)")
                   .arg(values.keys().join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
               values.values());
}

QStringList NamesInOrder(TKVTable &table)
{
    QStringList names;
    // The walk leaves the table's cursor at Eof.
    for (table.First(); !table.Eof(); table.Next())
        names << table.FieldValue(QStringLiteral("Name")).toString();
    return names;
}

void ShortenBusyTimeout(const TKVDatabase &db)
{
    // The other connection's lock timeout drops to 50, so a blocked test fails with a lock error
    // rather than waiting long.
    db.SetLockTimeout(50);
}

std::optional<TKVServerAddress> TestServer(QString &why)
{
    const QString envFile = qEnvironmentVariable("KV_PG_ENV");
    QFile file(envFile);
    // With KV_PG_ENV unset or its file unreadable, the result is nullopt, and why names the
    // variable's value and how to start the server.
    if (envFile.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("Kein Test-Datenbankserver (KV_PG_ENV=%1): tools/kv-pg-server.sh start").arg(envFile);
        return std::nullopt;
    }
    QHash<QString, QString> values;
    // Lines read as NAME=value, split at the first '='. Lines with no '=', or one in first place,
    // are skipped.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            values.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    // libpq reads the password from the server's own .pgpass.
    qputenv("PGPASSFILE", values.value(QStringLiteral("PGPASSFILE")).toUtf8());
    TKVServerAddress address;
    address.host = values.value(QStringLiteral("PGHOST"));
    // A missing PGPORT becomes port 0 through toInt().
    address.port = values.value(QStringLiteral("PGPORT")).toInt();
    address.database = values.value(QStringLiteral("PGDATABASE"));
    address.user = values.value(QStringLiteral("PGUSER"));
    return address;
}

namespace {

TKVServerAddress newSchema()
{
    // The process id plus this counter give each server school a new schema. The second one in
    // process 4711 is kvtest_4711_2.
    static int counter = 0;
    QString why;
    // Needs a configured test server, because the optional is dereferenced without a check;
    // KV_REQUIRE_ENGINE checks for it in init().
    TKVServerAddress address = *TestServer(why);
    address.schema = QStringLiteral("kvtest_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    return address;
}

} // namespace

TKVTestSchool::TKVTestSchool(bool onServer)
{
    TKVTableProperties properties;
    properties.description = QStringLiteral("Deredozidivozidivevirev GS");
    if (!onServer) {
        // The file goes into m_dir, which is removed together with this object.
        m_file = CreateSchoolFile(m_dir.path());
        return;
    }
    m_server = newSchema();
    TKVDatabase db;
    // create = true makes the new schema before CreateTable fills it.
    db.OpenServer(*m_server, {}, {.create = true});
    CreateTable(db, StudentTableSchema(), properties);
}

TKVTestSchool::~TKVTestSchool()
{
    // A file school needs nothing here; m_dir deletes its folder itself.
    if (!m_server)
        return;
    try {
        // Connects through the public schema instead of the one being dropped.
        TKVServerAddress admin = *m_server;
        admin.schema = QStringLiteral("public");
        TKVDatabase db;
        db.OpenServer(admin);
        // CASCADE drops the table together with the schema; QuoteIdentifier quotes the generated
        // name.
        db.Execute(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(QuoteIdentifier(m_server->schema)));
    } catch (const std::exception &error) {
        qWarning("Schema %s bleibt: %s", qPrintable(m_server->schema), error.what());
    }
}

void TKVTestSchool::Open(TKVDatabase &db, const TKVOpenOptions &options) const
{
    if (m_server)
        db.OpenServer(*m_server, {}, options);
    else
        db.Open(m_file, options);
}

// Gives every test function two runs, "Datei" with server false and "Server" with server true.
void AddEngineRows()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("Datei") << false;
    QTest::newRow("Server") << true;
}
