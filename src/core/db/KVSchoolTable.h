#pragma once
// Where a school's pupils live: the table file in the school's folder, or,
// when the folder holds server.ini, a schema on a PostgreSQL server. Text
// modules, forms and settings stay files in the folder either way. Every
// place that opens a school's table goes through TKVSchoolTable::Open.
//
// server.ini, section [Server]: Host, Port, Database, Schema, User, SslMode.
// The password is never part of it: libpq finds it (~/.pgpass, PGPASSWORD) or
// the program asks.

#include "core/db/KVDatabase.h"

#include <QString>

#include <optional>

class TKVSchoolTable
{
public:
    // Reads the folder; server.ini wins over a table file beside it.
    static TKVSchoolTable Of(const QString &folder);
    // The folder's table at address, before server.ini says so (a move).
    static TKVSchoolTable ServerAt(const QString &folder, const TKVServerAddress &address);

    bool Exists() const { return m_server.has_value() || !m_file.isEmpty(); }
    bool OnServer() const { return m_server.has_value(); }
    // The table file; empty for a server school and a folder without a table.
    const QString &File() const { return m_file; }
    const TKVServerAddress &Server() const { return *m_server; }
    // The table file or server.ini: what identifies the table in messages and
    // in the passwords kept for the session.
    QString Key() const;
    // "Datei", or "Server host:port/db, Schema s".
    QString EngineText() const;

    // Opens the table: the file with options, or the server with
    // options.password as the server password (empty: libpq's own sources).
    // Throws TKVDbError, PasswordNeeded when a password is missing or wrong.
    void Open(TKVDatabase &db, const TKVOpenOptions &options = {}) const;
    // Why the table cannot be reached, asking for no password; empty when it can.
    QString Unreachable() const;

private:
    QString m_folder;
    QString m_file;
    std::optional<TKVServerAddress> m_server;
    QString m_error; // server.ini is incomplete
};

// server.ini of a folder, written whole through a temporary file; false when that failed.
bool WriteServerFile(const QString &folder, const TKVServerAddress &address);

// "postgresql://USER@HOST[:PORT]/DB[?schema=S][&sslmode=M]"; nullopt with why
// when it is none.
std::optional<TKVServerAddress> ParseServerUrl(const QString &url, QString &why);
