#pragma once
// The PostgreSQL server of a benchmark: the one KV_PG_ENV names (bench.sh or
// the caller started it), else one of its own through tools/kv-pg-server.sh,
// stopped again at the end. Child processes find it through KV_PG_ENV.

#include "core/db/KVDatabase.h"

#include <QTemporaryDir>

#include <optional>

class TKVBenchServer
{
public:
    TKVBenchServer();
    ~TKVBenchServer();
    TKVBenchServer(const TKVBenchServer &) = delete;
    TKVBenchServer &operator=(const TKVBenchServer &) = delete;

    // The school in `schema` of the server; none when it could not be started (why says it).
    static std::optional<TKVServerAddress> School(const QString &schema, QString &why);
    // Drops the schema with everything in it.
    static void DropSchool(const QString &schema);

private:
    std::optional<QTemporaryDir> m_state; // of the server started here
};
