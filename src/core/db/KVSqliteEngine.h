#pragma once
// The file engine: a school's table file in SQLite, or SQLCipher when the
// school has a database password. Only core/db sees it; the program reaches it
// through TKVDatabase.

#include "core/db/KVDatabase.h"
#include "core/db/KVEngine.h"

struct sqlite3;

// Throws TKVDbError; see TKVDatabase::Open.
std::unique_ptr<TKVConnection> OpenSqliteFile(const QString &fileName, const TKVOpenOptions &options, bool &oldKey);
