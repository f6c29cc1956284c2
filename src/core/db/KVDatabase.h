#pragma once
// One connection to a school's table: a database file (the file engine) or
// a schema on a PostgreSQL server (the server engine). A file with a
// database password is a SQLCipher file keyed with it; without one it is a
// plain SQLite file. Every connection knows the German collation and KVFOLD.
// The program's SQL is written in the file engine's words; Dialect() gives
// the pieces that differ (KVEngine.h).
//
// The connection opens read-only when asked to or when the file or its folder
// cannot be written (the engine needs the folder for its journal); ReadOnly()
// tells which. Locks held by other connections are waited for up to the busy
// timeout, then the call fails with TableLocked.

#include "core/db/KVStatement.h"

#include <QCache>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <map>
#include <memory>

class TKVConnection;
class TKVDialect;

struct TKVOpenOptions
{
    QString password = {};  // empty: a plain file
    bool readOnly = false;
    bool exclusive = false; // no other connection may read or write until closed
    bool create = false;    // create the file when it is missing
    bool inMemory = false;  // the file is a TKVMemoryFile of that name (never encrypted)
    // A file from outside (a class file): opened read-only, and nothing in its
    // schema may run a function (a view in place of a table, for one).
    bool untrusted = false;
};

// Where a server school's table lives: a schema of a PostgreSQL database.
// Outside 127.0.0.1/::1 the connection needs TLS: sslMode "verify-full" unless
// "require" or "verify-ca" is set; the password never belongs here.
struct TKVServerAddress
{
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString database;
    QString schema = QStringLiteral("public");
    QString user;
    QString sslMode = {}; // empty: the default for the host
};

// Key derivation rounds of files encrypted by older versions, which keyed the
// engine with the password itself (KVCipherKey.h has the current scheme).
inline constexpr int CipherKdfIterations = 256000;

class TKVDatabase
{
public:
    static constexpr int BusyTimeoutMs = 2000;

    TKVDatabase();
    ~TKVDatabase();
    TKVDatabase(const TKVDatabase &) = delete;
    TKVDatabase &operator=(const TKVDatabase &) = delete;

    // Throws TKVDbError; PasswordNeeded when the file is encrypted and the
    // password is missing or wrong.
    void Open(const QString &fileName, const TKVOpenOptions &options = {});
    // A school on a server. The password comes from libpq's own sources
    // (~/.pgpass, PGPASSWORD) unless the caller's prompt hands one in.
    // Throws TKVDbError with a German message: server not reachable, wrong
    // password (PasswordNeeded), missing schema (made when options.create),
    // server too old. Only readOnly and create of the options apply.
    void OpenServer(const TKVServerAddress &address, const QString &password = {}, const TKVOpenOptions &options = {});
    void Close();

    bool IsOpen() const { return m_connection != nullptr; }
    bool ReadOnly() const { return m_readOnly; }
    // Encrypted the way of older versions; TdmData rewrites such a school.
    bool UsesOldKey() const { return m_oldKey; }
    // The table file, or for a server school a description of the server.
    QString FileName() const { return m_fileName; }

    // A statement of the caller's own, for reading rows or running it many times.
    TKVStatement Prepare(const QString &sql) const;
    // Runs one statement with its parameters bound to ?1, ?2, ... and returns
    // how many rows it inserted, changed or deleted. Execute and Value keep
    // their statements prepared (by SQL text) until the connection closes.
    qint64 Execute(const QString &sql, const QVariantList &params = {}) const;
    // The first column of the first row; invalid when there is no row.
    QVariant Value(const QString &sql, const QVariantList &params = {}) const;

    qint64 LastInsertRowId() const;
    bool InTransaction() const;
    // How long a lock held by another connection is waited for (BusyTimeoutMs at open).
    void SetLockTimeout(int ms) const;

    // Calls back, from the event loop, with each table that another
    // connection has changed and committed: on a server school within a
    // moment, on a file school never (its users see changes at a refresh).
    // Holds across Close and Open; EndWatch with the number ends it.
    int WatchChanges(std::function<void(const QString &table)> changed) const;
    void EndWatch(int watch) const;

    const TKVDialect &Dialect() const;
    // The engine behind, for the table upkeep of core/db.
    TKVConnection &Engine() const { return *m_connection; }

private:
    // Ready to run: reset and bound to the parameters.
    TKVStatement &cached(const QString &sql, const QVariantList &params) const;

    void relayChanges();

    std::unique_ptr<TKVConnection> m_connection;
    mutable std::map<int, std::function<void(const QString &)>> m_watches;
    mutable int m_lastWatch = 0;
    mutable QCache<QString, TKVStatement> m_statements{64}; // by SQL text
    QString m_fileName;
    bool m_readOnly = false;
    bool m_oldKey = false;
};
