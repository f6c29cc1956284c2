#pragma once
// The server engine: a school's table in a schema of a PostgreSQL database,
// reached through libpq. Only core/db sees it.
//
// The program's SQL is turned into the server's on the way: ?N and ? become
// $N, and quoted names lose their case as the file engine ignores it. The
// schema gets what the file engine registers on each connection: the German
// collation GERMAN (ICU de-DE), KVFOLD (exactly the C++ case folding) and IFNULL.

#include "core/db/KVDatabase.h"
#include "core/db/KVEngine.h"

// The oldest server that has all of it (IFNULL needs anycompatible).
inline constexpr int OldestServerVersion = 130000;

std::unique_ptr<TKVConnection> OpenPostgres(const TKVServerAddress &address, const QString &password,
                                            const TKVOpenOptions &options);

// The program's SQL in the server's words; parameterCount gets the highest $N.
QByteArray ServerSql(const QString &sql, int &parameterCount);

// KVFOLD on the server: translate() over every character whose case folding
// in C++ is another single character.
QString ServerFoldFunctionSql();
