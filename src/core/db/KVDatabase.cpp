/*
 * Holds one engine connection behind the program's single database API and passes calls on to it.
 * Open and OpenServer both close first, then build a connection, hook it to the watch list and
 * copy its read-only state. Close drops the cached statements before the connection. Execute and
 * Value run through a cache of up to 64 prepared statements keyed by SQL text; each statement is
 * reset and rebound for every call and reset again on leaving. Watchers live in a numbered map
 * that survives Close and Open, and relayChanges passes each change on to them.
 */
#include "core/db/KVDatabase.h"

#include "core/db/KVDbError.h"
#include "core/db/KVPgEngine.h"
#include "core/db/KVSqliteEngine.h"

TKVDatabase::TKVDatabase() = default;

TKVDatabase::~TKVDatabase()
{
    Close();
}

void TKVDatabase::Open(const QString &fileName, const TKVOpenOptions &options)
{
    // Because the old connection is closed first, an open that throws leaves the object closed
    // rather than on the old connection.
    Close();
    bool oldKey = false;
    m_connection = OpenSqliteFile(fileName, options, oldKey);
    // Each new connection needs the relay, because the watch list outlives connections.
    relayChanges();
    m_readOnly = m_connection->ReadOnly();
    m_oldKey = oldKey;
    m_fileName = fileName;
}

void TKVDatabase::OpenServer(const TKVServerAddress &address, const QString &password, const TKVOpenOptions &options)
{
    Close();
    m_connection = OpenPostgres(address, password, options);
    relayChanges();
    m_readOnly = m_connection->ReadOnly();
    m_fileName = QStringLiteral("postgresql://%1@%2:%3/%4?schema=%5")
                     .arg(address.user, address.host, QString::number(address.port), address.database, address.schema);
}

void TKVDatabase::Close()
{
    m_statements.clear(); // the engine closes only a connection without statements
    m_connection.reset();
    m_fileName.clear();
    m_readOnly = false;
}

int TKVDatabase::WatchChanges(std::function<void(const QString &table)> changed) const
{
    // Numbers start at 1 and only count up, so the number of an ended watch is not given out
    // again.
    m_watches.emplace(++m_lastWatch, std::move(changed));
    return m_lastWatch;
}

void TKVDatabase::EndWatch(int watch) const
{
    m_watches.erase(watch);
}

void TKVDatabase::relayChanges()
{
    m_connection->WatchChanges([this](const QString &table) {
        // A watcher may end its watch or another's while it is told.
        const auto watches = m_watches;
        for (const auto &[watch, changed] : watches) {
            if (m_watches.contains(watch))
                changed(table);
        }
    });
}

TKVStatement TKVDatabase::Prepare(const QString &sql) const
{
    if (!m_connection)
        throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Die Datenbank ist nicht geöffnet."));
    return TKVStatement(m_connection->Prepare(sql));
}

TKVStatement &TKVDatabase::cached(const QString &sql, const QVariantList &params) const
{
    // QCache takes ownership on insert; past 64 entries it deletes the least recently used
    // statement.
    TKVStatement *statement = m_statements.object(sql);
    if (!statement) {
        statement = new TKVStatement(Prepare(sql));
        m_statements.insert(sql, statement);
    }
    // Resetting before binding clears the state of the previous run.
    statement->Reset();
    statement->BindAll(params);
    return *statement;
}

namespace {

// A statement left running would hold its read lock, and its bindings may be
// blobs or keys: both end with the call.
struct ResetAtEnd
{
    TKVStatement &statement;
    ~ResetAtEnd() { statement.Reset(); }
};

} // namespace

qint64 TKVDatabase::Execute(const QString &sql, const QVariantList &params) const
{
    TKVStatement &statement = cached(sql, params);
    // Its destructor resets the statement even when Execute throws.
    const ResetAtEnd reset{statement};
    return statement.Execute();
}

QVariant TKVDatabase::Value(const QString &sql, const QVariantList &params) const
{
    TKVStatement &statement = cached(sql, params);
    const ResetAtEnd reset{statement};
    return statement.Step() ? statement.Column(0) : QVariant();
}

// Needs an open connection, as SetLockTimeout and Dialect do.
qint64 TKVDatabase::LastInsertRowId() const
{
    return m_connection->LastInsertRowId();
}

bool TKVDatabase::InTransaction() const
{
    return m_connection && m_connection->InTransaction();
}

void TKVDatabase::SetLockTimeout(int ms) const
{
    m_connection->SetLockTimeout(ms);
}

const TKVDialect &TKVDatabase::Dialect() const
{
    return m_connection->Dialect();
}
