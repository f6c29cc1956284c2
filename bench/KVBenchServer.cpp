/*
 * Provides the PostgreSQL server for the benchmarks. The constructor reuses a server when
 * KV_PG_ENV is set. Otherwise it starts one through the repository script, keeps its state in a
 * temporary directory, and sets KV_PG_ENV only if the start succeeded. The destructor stops only a
 * server started here. The static School and DropSchool reach the server through TestServer.
 */
#include "KVBenchServer.h"

#include "KVDbFixture.h"

#include "core/db/KVTableSchema.h"

#include <QProcess>

namespace {

bool runServerScript(const QString &command, const QString &state)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(QStringLiteral(KV_SOURCE_DIR "/tools/kv-pg-server.sh"), {command, state});
    // Waits up to 240 s. A timeout, a crash or a nonzero exit code all count as failure.
    return script.waitForFinished(240000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

} // namespace

TKVBenchServer::TKVBenchServer()
{
    if (!qEnvironmentVariableIsEmpty("KV_PG_ENV"))
        return;
    // m_state is created before the start, so the destructor runs stop even after a failed start.
    m_state.emplace();
    const QString state = m_state->filePath(QStringLiteral("pg-server"));
    if (!runServerScript(QStringLiteral("start"), state))
        return;
    qputenv("KV_PG_ENV", (state + QStringLiteral("/env")).toUtf8());
}

TKVBenchServer::~TKVBenchServer()
{
    if (m_state)
        runServerScript(QStringLiteral("stop"), m_state->filePath(QStringLiteral("pg-server")));
}

std::optional<TKVServerAddress> TKVBenchServer::School(const QString &schema, QString &why)
{
    std::optional<TKVServerAddress> address = TestServer(why);
    if (address)
        address->schema = schema;
    return address;
}

void TKVBenchServer::DropSchool(const QString &schema)
{
    QString why;
    // Connects through the public schema to drop the other. QuoteIdentifier keeps the name an
    // identifier.
    std::optional<TKVServerAddress> address = School(QStringLiteral("public"), why);
    if (!address)
        return;
    TKVDatabase db;
    db.OpenServer(*address);
    db.Execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(QuoteIdentifier(schema)));
}
