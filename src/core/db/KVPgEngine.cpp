#include "core/db/KVPgEngine.h"

#include "core/db/KVDbError.h"
#include "core/db/KVGermanCollation.h"
#include "core/db/KVTableSchema.h"

#include <libpq-fe.h>

#include <QHostAddress>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>

#include <vector>

namespace {

// Type numbers of the server's catalogue (pg_type.oid).
enum : Oid { BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, OidOid = 26, Float4Oid = 700,
             Float8Oid = 701, NumericOid = 1700 };

// Counts the helpers a schema gets (kvfold, ifnull, the triggers); an older
// schema gets the current ones at its next writable open.
constexpr int kHelpersVersion = 2;

// Every change of a table announces itself on the channel of its schema, the
// table's name as the message.
const QString kChangeTrigger = QStringLiteral("kv_changed");

const QString kConnectionLost =
    QStringLiteral("Die Verbindung zum Datenbankserver ist unterbrochen. Die begonnene Änderung wurde nicht gespeichert.");

struct ResultFree
{
    void operator()(PGresult *result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

struct ConnectionFree
{
    void operator()(PGconn *conn) const { PQfinish(conn); }
};
using OwnedConnection = std::unique_ptr<PGconn, ConnectionFree>;

TKVDbErrorCode codeOf(const QByteArray &state)
{
    if (state == "23505")
        return TKVDbErrorCode::KeyViolation;
    // lock_not_available, deadlock, serialization: another user holds the row or table.
    if (state == "55P03" || state == "40P01" || state == "40001")
        return TKVDbErrorCode::TableLocked;
    return TKVDbErrorCode::Other;
}

// A failed call: a lost connection is said in the user's words (the server
// has rolled the open transaction back); the rest in the server's own.
[[noreturn]] void throwServerError(PGconn *conn, const PGresult *result)
{
    if (PQstatus(conn) != CONNECTION_OK)
        throw TKVDbError(TKVDbErrorCode::Other, kConnectionLost);
    const QByteArray state = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    const QString text = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)).trimmed();
    throw TKVDbError(codeOf(state), text);
}

// Other connections' commits, announced by the trigger kv_changed. They
// arrive on the socket, or in libpq's buffer when a statement of this
// connection read them along; both are handed on from the event loop, never
// in the middle of a statement.
class ChangeNews
{
public:
    explicit ChangeNews(PGconn *conn)
        : m_conn(conn)
    {
    }

    void Watch(std::function<void(const QString &)> changed)
    {
        m_changed = std::move(changed);
        if (m_notifier)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(PQsocket(m_conn), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
            // A lost connection would report its socket readable for ever.
            if (!PQconsumeInput(m_conn) || PQstatus(m_conn) != CONNECTION_OK)
                m_notifier->setEnabled(false);
            Collect();
        });
    }

    // Cheap where nothing came: after every statement.
    void Collect()
    {
        while (PGnotify *notify = PQnotifies(m_conn)) {
            if (m_changed && notify->be_pid != PQbackendPID(m_conn))
                m_tables.insert(QString::fromUtf8(notify->extra));
            PQfreemem(notify);
        }
        if (m_tables.isEmpty() || m_deliveryQueued)
            return;
        m_deliveryQueued = true;
        QTimer::singleShot(0, m_notifier.get(), [this] {
            m_deliveryQueued = false;
            const QSet<QString> tables = std::exchange(m_tables, {});
            for (const QString &table : tables)
                m_changed(table);
        });
    }

private:
    PGconn *m_conn;
    std::function<void(const QString &)> m_changed;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QSet<QString> m_tables;
    bool m_deliveryQueued = false;
};

// The statements this connection has had the server parse and plan, by
// their SQL and the types of their values. A statement is kept from its
// second run on (a single run would pay a round trip more), and only outside
// a transaction, where a refused preparation cannot spoil it.
class PreparedStatements
{
public:
    explicit PreparedStatements(PGconn *conn)
        : m_conn(conn)
    {
    }

    // Empty where the statement runs unprepared.
    QByteArray Name(const QByteArray &sql, const std::vector<Oid> &types)
    {
        QByteArray key = sql;
        for (const Oid type : types)
            key += ' ' + QByteArray::number(type);
        auto found = m_names.find(key);
        if (found == m_names.end()) {
            m_names.insert(key, QByteArray()); // seen once
            return {};
        }
        if (!found->isEmpty() || PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            return *found;
        const QByteArray name = "kv_" + QByteArray::number(++m_count);
        const Result prepared(PQprepare(m_conn, name.constData(), sql.constData(), int(types.size()), types.data()));
        if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
            return {};
        *found = name;
        return name;
    }

private:
    PGconn *m_conn;
    QHash<QByteArray, QByteArray> m_names;
    int m_count = 0;
};

// What the statements of one connection share.
struct PgSession
{
    explicit PgSession(PGconn *connection)
        : conn(connection)
        , news(connection)
        , prepared(connection)
    {
    }
    PGconn *conn;
    ChangeNews news;
    PreparedStatements prepared;
};

class PgDialect : public TKVDialect
{
public:
    QString ColumnType(TKVFieldType type) const override
    {
        switch (type) {
        case TKVFieldType::Text:
        case TKVFieldType::Memo:
            // Compared by code point, as the file engine compares its text (names are lower case here).
            return QStringLiteral("text COLLATE ucs_basic");
        case TKVFieldType::Boolean:
        case TKVFieldType::Integer:
        case TKVFieldType::Date:
            return QStringLiteral("bigint");
        case TKVFieldType::Time:
        case TKVFieldType::Float:
            return QStringLiteral("double precision");
        case TKVFieldType::Blob:
            return QStringLiteral("bytea");
        }
        return {};
    }
    QString RowKeyColumn() const override
    {
        return QStringLiteral("rowid bigint GENERATED BY DEFAULT AS IDENTITY UNIQUE");
    }
    QString NullsFirst() const override { return QStringLiteral(" NULLS FIRST"); }
    QString IndexRowKey() const override { return QStringLiteral(", rowid"); }
    QString DiffersOperator() const override { return QStringLiteral("IS DISTINCT FROM"); }
    QString LockedRowCheck() const override { return QStringLiteral(" FOR UPDATE NOWAIT"); }
    QString BeginWriting() const override { return QStringLiteral("BEGIN"); }
    // Run again by the helpers' upgrade, so each trigger is dropped first.
    // The row version's trigger comes with the announcement of every change
    // to the other connections (kv_changed, a function of the schema).
    QStringList RowVersionTriggerSql(const QString &table, const QString &trigger, const QString &column) const override
    {
        const QString function = QuoteIdentifier(trigger);
        const QString version = QuoteIdentifier(column);
        const QString quotedTable = QuoteIdentifier(table);
        const QString announce = QuoteIdentifier(kChangeTrigger);
        return {QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                               "$kv$BEGIN IF NEW.%2 IS NOT DISTINCT FROM OLD.%2 THEN NEW.%2 := OLD.%2 + 1; END IF; "
                               "RETURN NEW; END$kv$")
                    .arg(function, version),
                QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(function, quotedTable),
                QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE ON %2 FOR EACH ROW EXECUTE FUNCTION %1()")
                    .arg(function, quotedTable),
                QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(announce, quotedTable),
                QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %2 FOR EACH "
                               "STATEMENT EXECUTE FUNCTION %1()")
                    .arg(announce, quotedTable)};
    }
};

class PgStatement : public TKVEngineStatement
{
public:
    PgStatement(PgSession &session, const QString &sql)
        : m_conn(session.conn)
        , m_session(session)
        , m_sql(ServerSql(sql, m_parameterCount))
        , m_params(size_t(m_parameterCount))
        , m_controlsTransaction(controlsTransaction(m_sql))
        , m_planned(firstWordIn(m_sql, {"SELECT", "INSERT", "UPDATE", "DELETE"}))
    {
    }

    void Bind(int position, const QVariant &value) override
    {
        if (position < 1 || position > m_parameterCount)
            throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("SQL-Parameter %1 gibt es nicht").arg(position));
        m_params[size_t(position - 1)] = value;
    }

    int ParameterIndex(const QString &) const override { return 0; } // the server numbers its parameters only

    bool Step() override
    {
        if (!m_result)
            run();
        ++m_row;
        return m_row < PQntuples(m_result.get());
    }

    qint64 Execute() override
    {
        run();
        return QByteArray(PQcmdTuples(m_result.get())).toLongLong();
    }

    void Reset() override
    {
        m_result.reset();
        m_row = -1;
        std::fill(m_params.begin(), m_params.end(), QVariant());
    }

    int ColumnCount() const override { return m_result ? PQnfields(m_result.get()) : 0; }
    QString ColumnName(int column) const override { return QString::fromUtf8(PQfname(m_result.get(), column)); }

    QVariant Column(int column) const override
    {
        PGresult *result = m_result.get();
        if (!result || m_row < 0 || m_row >= PQntuples(result) || PQgetisnull(result, m_row, column))
            return {};
        const char *text = PQgetvalue(result, m_row, column);
        const int length = PQgetlength(result, m_row, column);
        switch (PQftype(result, column)) {
        case Int8Oid:
        case Int4Oid:
        case Int2Oid:
        case OidOid:
            return QVariant(QByteArray(text, length).toLongLong());
        case BoolOid:
            return QVariant(qlonglong(text[0] == 't' ? 1 : 0));
        case Float4Oid:
        case Float8Oid:
            return QVariant(QByteArray(text, length).toDouble());
        case NumericOid: {
            const QByteArray number(text, length);
            bool whole = false;
            const qlonglong value = number.toLongLong(&whole);
            return whole ? QVariant(value) : QVariant(number.toDouble());
        }
        case ByteaOid: {
            size_t size = 0;
            unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
            const QByteArray data(reinterpret_cast<const char *>(bytes), qsizetype(size));
            PQfreemem(bytes);
            return QVariant(data);
        }
        default:
            return QVariant(QString::fromUtf8(text, length));
        }
    }

private:
    // Values go as text with a type the server infers from where they stand,
    // blobs as bytes; fractions as double, so that they compare as numbers.
    void run()
    {
        const size_t count = size_t(m_parameterCount);
        std::vector<QByteArray> data(count);
        std::vector<const char *> values(count, nullptr);
        std::vector<int> lengths(count, 0);
        std::vector<int> formats(count, 0);
        std::vector<Oid> types(count, 0);
        for (size_t i = 0; i < count; ++i) {
            const QVariant &value = m_params[i];
            if (value.isNull())
                continue;
            switch (value.typeId()) {
            case QMetaType::QByteArray:
                data[i] = value.toByteArray();
                formats[i] = 1;
                types[i] = ByteaOid;
                break;
            case QMetaType::Bool:
                data[i] = value.toBool() ? "1" : "0";
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                data[i] = QByteArray::number(value.toDouble(), 'g', 17);
                types[i] = Float8Oid;
                break;
            default:
                data[i] = value.toString().toUtf8();
                break;
            }
            values[i] = data[i].constData();
            lengths[i] = int(data[i].size());
        }
        // A failed statement spoils the server's whole transaction; the file
        // engine takes back only the statement, and a bulk change relies on it.
        const bool guarded = !m_controlsTransaction && PQtransactionStatus(m_conn) == PQTRANS_INTRANS;
        const QByteArray prepared = m_planned ? m_session.prepared.Name(m_sql, types) : QByteArray();
        const auto send = [&] {
            return prepared.isEmpty() ? PQsendQueryParams(m_conn, m_sql.constData(), m_parameterCount, types.data(),
                                                          values.data(), lengths.data(), formats.data(), 0)
                                      : PQsendQueryPrepared(m_conn, prepared.constData(), m_parameterCount,
                                                            values.data(), lengths.data(), formats.data(), 0);
        };
        if (guarded)
            m_result = runGuarded(send);
        else if (prepared.isEmpty())
            m_result.reset(PQexecParams(m_conn, m_sql.constData(), m_parameterCount, types.data(), values.data(),
                                        lengths.data(), formats.data(), 0));
        else
            m_result.reset(PQexecPrepared(m_conn, prepared.constData(), m_parameterCount, values.data(),
                                          lengths.data(), formats.data(), 0));
        m_row = -1;
        if (!succeeded(m_result.get())) {
            const Result failed = std::move(m_result);
            if (guarded && PQstatus(m_conn) == CONNECTION_OK)
                command("ROLLBACK TO SAVEPOINT kv_anweisung");
            throwServerError(m_conn, failed.get());
        }
        m_session.news.Collect();
    }

    static bool succeeded(const PGresult *result)
    {
        const ExecStatusType status = PQresultStatus(result);
        return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
    }

    // SAVEPOINT, the statement and RELEASE in one round trip, as an import
    // sends thousands. After a failed statement the server skips the RELEASE;
    // the failed result comes back, and the caller rolls back to the savepoint.
    Result runGuarded(const std::function<int()> &sendStatement)
    {
        const auto sendCommand = [this](const char *sql) {
            return PQsendQueryParams(m_conn, sql, 0, nullptr, nullptr, nullptr, nullptr, 0);
        };
        // Each step's result, then the end of the step.
        const auto take = [this] {
            Result result(PQgetResult(m_conn));
            while (PGresult *rest = PQgetResult(m_conn))
                PQclear(rest);
            return result;
        };
        if (!PQenterPipelineMode(m_conn))
            throwServerError(m_conn, nullptr);
        const bool sent = sendCommand("SAVEPOINT kv_anweisung") && sendStatement()
                          && sendCommand("RELEASE SAVEPOINT kv_anweisung") && PQpipelineSync(m_conn);
        Result savepoint = sent ? take() : Result();
        Result statement = sent ? take() : Result();
        Result release = sent ? take() : Result();
        const Result sync(sent ? PQgetResult(m_conn) : nullptr);
        PQexitPipelineMode(m_conn);
        if (!succeeded(savepoint.get()))
            return savepoint;
        if (!succeeded(statement.get()) || !succeeded(release.get()))
            return succeeded(statement.get()) ? std::move(release) : std::move(statement);
        return statement;
    }

    void command(const char *sql)
    {
        const Result result(PQexec(m_conn, sql));
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
            throwServerError(m_conn, result.get());
    }

    static bool firstWordIn(const QByteArray &sql, const QList<QByteArray> &words)
    {
        return words.contains(sql.trimmed().split(' ').value(0).toUpper());
    }

    static bool controlsTransaction(const QByteArray &sql)
    {
        return firstWordIn(sql, {"BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE"});
    }

    PGconn *m_conn = nullptr;
    PgSession &m_session;
    int m_parameterCount = 0;
    QByteArray m_sql;
    std::vector<QVariant> m_params;
    bool m_controlsTransaction = false;
    bool m_planned = false; // worth keeping prepared: the server plans it
    Result m_result;
    int m_row = -1;
};

bool isLocalHost(const QString &host)
{
    if (host.startsWith(QLatin1Char('/')))
        return true; // a socket folder
    const QHostAddress address(host);
    return address.isLoopback() && (address == QHostAddress(QHostAddress::LocalHost)
                                    || address == QHostAddress(QHostAddress::LocalHostIPv6));
}

// Outside the machine only a checked TLS connection, or at least TLS where the setting asks for it.
QString sslModeFor(const TKVServerAddress &address)
{
    if (isLocalHost(address.host))
        return address.sslMode.isEmpty() ? QStringLiteral("prefer") : address.sslMode;
    const QStringList allowed{QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return allowed.contains(address.sslMode) ? address.sslMode : QStringLiteral("verify-full");
}

[[noreturn]] void throwConnectError(PGconn *conn, const TKVServerAddress &address)
{
    const QString server = QStringLiteral("%1:%2").arg(address.host).arg(address.port);
    const QString detail = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    // The server answers in its own language; a missing database comes after a passed login.
    if (detail.contains(QLatin1String("does not exist")) || detail.contains(QLatin1String("existiert nicht")))
        throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Auf dem Datenbankserver %1 gibt es die Datenbank »%2« "
                                                               "oder den Benutzer »%3« nicht.\n\n%4")
                                                    .arg(server, address.database, address.user, detail));
    if (PQconnectionNeedsPassword(conn) || PQconnectionUsedPassword(conn))
        throw TKVDbError(TKVDbErrorCode::PasswordNeeded,
                         QStringLiteral("Die Anmeldung als »%1« am Datenbankserver %2 ist fehlgeschlagen: Das Kennwort "
                                        "fehlt oder ist falsch.")
                             .arg(address.user, server));
    throw TKVDbError(TKVDbErrorCode::Other,
                     QStringLiteral("Der Datenbankserver %1 ist nicht erreichbar.\n\n%2").arg(server, detail));
}

OwnedConnection connect(const TKVServerAddress &address, const QString &password)
{
    const QByteArray host = address.host.toUtf8();
    const QByteArray port = QByteArray::number(address.port);
    const QByteArray database = address.database.toUtf8();
    const QByteArray user = address.user.toUtf8();
    const QByteArray sslMode = sslModeFor(address).toUtf8();
    const QByteArray secret = password.toUtf8();
    std::vector<const char *> keys{"host", "port", "dbname", "user", "sslmode", "connect_timeout",
                                   "client_encoding", "application_name"};
    std::vector<const char *> values{host.constData(), port.constData(), database.constData(), user.constData(),
                                     sslMode.constData(), "10", "UTF8", "Laufbahnempfehlung"};
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(secret.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    OwnedConnection conn(PQconnectdbParams(keys.data(), values.data(), 0));
    if (!conn)
        throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Kein Speicher für die Verbindung zum Datenbankserver."));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throwConnectError(conn.get(), address);
    // The server's notices (what a DROP took along) are for its log, not the program's output.
    PQsetNoticeProcessor(conn.get(), [](void *, const char *) {}, nullptr);
    if (PQserverVersion(conn.get()) < OldestServerVersion)
        throw TKVDbError(TKVDbErrorCode::Other,
                         QStringLiteral("Der Datenbankserver ist zu alt (Version %1). Nötig ist PostgreSQL %2 oder neuer.")
                             .arg(QString::fromUtf8(PQparameterStatus(conn.get(), "server_version")))
                             .arg(OldestServerVersion / 10000));
    return conn;
}

class PgConnection : public TKVConnection
{
public:
    PgConnection(OwnedConnection conn, bool readOnly)
        : m_conn(std::move(conn))
        , m_session(m_conn.get())
        , m_readOnly(readOnly)
    {
    }

    const TKVDialect &Dialect() const override
    {
        static const PgDialect dialect;
        return dialect;
    }
    std::unique_ptr<TKVEngineStatement> Prepare(const QString &sql) override
    {
        return std::make_unique<PgStatement>(m_session, sql);
    }
    qint64 LastInsertRowId() override { return value(QStringLiteral("SELECT lastval()")).toLongLong(); }
    bool InTransaction() const override
    {
        const PGTransactionStatusType status = PQtransactionStatus(m_conn.get());
        return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
    }
    bool ReadOnly() const override { return m_readOnly; }
    void SetLockTimeout(int ms) override
    {
        value(QStringLiteral("SELECT set_config('lock_timeout', ?, false)"), {QString::number(ms)});
    }
    void WatchChanges(std::function<void(const QString &table)> changed) override { m_session.news.Watch(std::move(changed)); }

    bool HasTable(const QString &table) override
    {
        return value(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema() "
                                    "AND tablename = lower(?)"),
                     {table})
                   .toInt()
               > 0;
    }
    QStringList Columns(const QString &table) override
    {
        // The catalogue itself: information_schema's view costs more than the rest of an open.
        return texts(QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(quote_ident("
                                    "current_schema()) || '.' || quote_ident(lower(?))) AND attnum > 0 AND NOT "
                                    "attisdropped AND attname <> 'rowid' ORDER BY attnum"),
                     {table});
    }
    QStringList CreatedIndexes(const QString &table) override
    {
        return texts(QStringLiteral("SELECT c.relname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                                    "JOIN pg_class t ON t.oid = i.indrelid WHERE t.relname = lower(?) "
                                    "AND t.relnamespace = current_schema()::regnamespace AND NOT EXISTS "
                                    "(SELECT 1 FROM pg_constraint k WHERE k.conindid = i.indexrelid)"),
                     {table});
    }
    bool HasTrigger(const QString &table, const QString &trigger) override
    {
        return value(QStringLiteral("SELECT count(*) FROM pg_trigger g JOIN pg_class t ON t.oid = g.tgrelid "
                                    "WHERE t.relname = lower(?) AND t.relnamespace = current_schema()::regnamespace "
                                    "AND g.tgname = lower(?)"),
                     {table, trigger})
                   .toInt()
               > 0;
    }
    // The server keeps its pages sound itself; it has no check a school could act on.
    QStringList CheckIntegrity() override { return {}; }
    void RebuildEngineIndexes(const QString &table) override
    {
        PgStatement(m_session, QStringLiteral("REINDEX TABLE %1").arg(QuoteIdentifier(table))).Execute();
    }

    QVariant value(const QString &sql, const QVariantList &params = {})
    {
        PgStatement statement(m_session, sql);
        for (int i = 0; i < params.size(); ++i)
            statement.Bind(i + 1, params[i]);
        return statement.Step() ? statement.Column(0) : QVariant();
    }

    QStringList texts(const QString &sql, const QVariantList &params)
    {
        PgStatement statement(m_session, sql);
        for (int i = 0; i < params.size(); ++i)
            statement.Bind(i + 1, params[i]);
        QStringList result;
        while (statement.Step())
            result << statement.Column(0).toString();
        return result;
    }

    void run(const QString &sql) { PgStatement(m_session, sql).Execute(); }

private:
    OwnedConnection m_conn;
    PgSession m_session;
    bool m_readOnly = false;
};

int helpersVersion(PgConnection &connection)
{
    if (connection.value(QStringLiteral("SELECT to_regprocedure(current_schema() || '.kv_helpers_version()') IS NOT NULL"))
            .toLongLong()
        == 0)
        return 0;
    return connection.value(QStringLiteral("SELECT kv_helpers_version()")).toInt();
}

// What the file engine registers on every connection lives in the schema,
// with the triggers of its tables. Replaced as a whole where older, under a
// lock: clients that open the school at once must not write them together.
void installHelpers(PgConnection &connection)
{
    connection.run(QStringLiteral("BEGIN"));
    try {
        connection.value(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(current_schema()))"));
        if (helpersVersion(connection) < kHelpersVersion) {
            connection.run(QStringLiteral("CREATE COLLATION IF NOT EXISTS %1 (provider = icu, locale = 'de-DE')")
                               .arg(QuoteIdentifier(GermanCollationName)));
            connection.run(QStringLiteral("CREATE OR REPLACE FUNCTION ifnull(anycompatible, anycompatible) RETURNS "
                                          "anycompatible LANGUAGE sql IMMUTABLE PARALLEL SAFE AS "
                                          "'SELECT COALESCE($1, $2)'"));
            connection.run(ServerFoldFunctionSql());
            connection.run(QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                                          "$kv$BEGIN PERFORM pg_notify(TG_TABLE_SCHEMA, TG_TABLE_NAME); RETURN NULL; "
                                          "END$kv$")
                               .arg(QuoteIdentifier(kChangeTrigger)));
            // The tables that have their row version keep it under the same trigger name.
            const QStringList triggers = connection.texts(
                QStringLiteral("SELECT t.relname || '/' || g.tgname FROM pg_trigger g JOIN pg_class t ON t.oid = "
                               "g.tgrelid WHERE t.relnamespace = current_schema()::regnamespace AND g.tgname = ? || "
                               "'_' || t.relname"),
                {RowVersionColumn});
            for (const QString &tableAndTrigger : triggers) {
                const QString table = tableAndTrigger.section(QLatin1Char('/'), 0, 0);
                const QString trigger = tableAndTrigger.section(QLatin1Char('/'), 1);
                for (const QString &sql : connection.Dialect().RowVersionTriggerSql(table, trigger, RowVersionColumn))
                    connection.run(sql);
            }
            connection.run(QStringLiteral("CREATE OR REPLACE FUNCTION kv_helpers_version() RETURNS integer LANGUAGE "
                                          "sql IMMUTABLE AS 'SELECT %1'")
                               .arg(kHelpersVersion));
        }
        connection.run(QStringLiteral("COMMIT"));
    } catch (...) {
        if (connection.InTransaction())
            connection.run(QStringLiteral("ROLLBACK"));
        throw;
    }
}

} // namespace

QByteArray ServerSql(const QString &sql, int &parameterCount)
{
    parameterCount = 0;
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote; // inside '...' or "..." when set
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar ch = sql[i];
        if (!quote.isNull()) {
            out += quote == QLatin1Char('"') ? ch.toLower() : ch;
            if (ch == quote)
                quote = QChar(); // a doubled quote opens again at once
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
            out += ch;
            continue;
        }
        if (ch != QLatin1Char('?')) {
            out += ch;
            continue;
        }
        qsizetype end = i + 1;
        while (end < sql.size() && sql[end].isDigit())
            ++end;
        // A bare ? takes the number after the highest so far, as the file engine counts.
        const int number = end > i + 1 ? sql.mid(i + 1, end - i - 1).toInt() : parameterCount + 1;
        parameterCount = std::max(parameterCount, number);
        out += QLatin1Char('$') + QString::number(number);
        i = end - 1;
    }
    return out.toUtf8();
}

QString ServerFoldFunctionSql()
{
    // translate() looks each character up in its list, so texts of Latin-1
    // alone (nearly every German name) use the short list of that range, and
    // ASCII alone the server's lower(), which changes A-Z only in this
    // collation. Not STRICT: the server inlines only such a function.
    QString from;
    QString to;
    QString latinFrom;
    QString latinTo;
    for (char32_t code = 1; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        const QString text = QString::fromUcs4(&code, 1);
        const QString folded = text.toCaseFolded();
        if (folded == text || folded.toUcs4().size() != 1)
            continue; // translate() maps one character to one
        from += text;
        to += folded;
        if (code <= 0xFF) {
            latinFrom += text;
            latinTo += folded;
        }
    }
    return QStringLiteral("CREATE OR REPLACE FUNCTION kvfold(text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE "
                          "AS $kv$SELECT CASE WHEN $1 !~ '[^\\x01-\\x7f]' THEN lower($1 COLLATE ucs_basic) "
                          "WHEN $1 !~ '[^\\x01-\\xff]' THEN translate($1, '%1', '%2') "
                          "ELSE translate($1, '%3', '%4') END$kv$")
        .arg(latinFrom, latinTo, from, to);
}

std::unique_ptr<TKVConnection> OpenPostgres(const TKVServerAddress &address, const QString &password,
                                            const TKVOpenOptions &options)
{
    // Names ignore case, as everywhere on the server.
    const QString schema = address.schema.toLower();
    auto connection = std::make_unique<PgConnection>(connect(address, password), options.readOnly);
    const bool schemaExists = connection->value(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = ?"),
                                                {schema})
                                  .toInt()
                              > 0;
    if (!schemaExists) {
        if (!options.create || options.readOnly)
            throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Auf dem Datenbankserver fehlt das Schema »%1« "
                                                                   "der Schule.")
                                                        .arg(address.schema));
        connection->run(QStringLiteral("CREATE SCHEMA %1").arg(QuoteIdentifier(schema)));
    }
    connection->value(QStringLiteral("SELECT set_config('search_path', quote_ident(?), false)"), {schema});
    connection->SetLockTimeout(TKVDatabase::BusyTimeoutMs);
    if (!options.readOnly && helpersVersion(*connection) < kHelpersVersion)
        installHelpers(*connection);
    connection->run(QStringLiteral("LISTEN %1").arg(QuoteIdentifier(schema)));
    if (options.readOnly)
        connection->run(QStringLiteral("SET default_transaction_read_only = on"));
    return connection;
}
