#include "core/db/KVSchoolTable.h"

#include "core/KVIniFile.h"
#include "core/KVPaths.h"
#include "core/KVSchoolFiles.h"
#include "core/db/KVDbError.h"

#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

namespace {

const QString kSection = QStringLiteral("Server");

} // namespace

TKVSchoolTable TKVSchoolTable::Of(const QString &folder)
{
    TKVSchoolTable table;
    table.m_folder = folder;
    const QString serverName = RealFileName(JoinPath(folder, SchoolServerFile));
    if (serverName.isEmpty()) {
        const QString name = RealFileName(JoinPath(folder, SchoolTableFile));
        if (!name.isEmpty())
            table.m_file = JoinPath(folder, name);
        return table;
    }
    const TKVIniFile ini(JoinPath(folder, serverName));
    TKVServerAddress address;
    address.host = ini.ReadString(kSection, QStringLiteral("Host"), address.host);
    address.port = ini.ReadInteger(kSection, QStringLiteral("Port"), address.port);
    address.database = ini.ReadString(kSection, QStringLiteral("Database"));
    address.schema = ini.ReadString(kSection, QStringLiteral("Schema"), address.schema);
    address.user = ini.ReadString(kSection, QStringLiteral("User"));
    address.sslMode = ini.ReadString(kSection, QStringLiteral("SslMode"));
    if (address.database.isEmpty() || address.user.isEmpty())
        table.m_error = QStringLiteral("Die Datei %1 nennt keine Datenbank oder keinen Benutzer.").arg(ini.FileName());
    table.m_server = address;
    return table;
}

TKVSchoolTable TKVSchoolTable::ServerAt(const QString &folder, const TKVServerAddress &address)
{
    TKVSchoolTable table;
    table.m_folder = folder;
    table.m_server = address;
    return table;
}

QString TKVSchoolTable::Key() const
{
    return QFileInfo(m_server ? JoinPath(m_folder, SchoolServerFile) : m_file).absoluteFilePath();
}

QString TKVSchoolTable::EngineText() const
{
    if (!m_server)
        return QStringLiteral("Datei");
    return QStringLiteral("Server %1:%2/%3, Schema %4").arg(m_server->host).arg(m_server->port).arg(m_server->database, m_server->schema);
}

void TKVSchoolTable::Open(TKVDatabase &db, const TKVOpenOptions &options) const
{
    if (!m_error.isEmpty())
        throw TKVDbError(TKVDbErrorCode::Other, m_error);
    if (!Exists())
        throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Im Ordner %1 gibt es keine Schülerdaten.").arg(m_folder));
    if (m_server)
        db.OpenServer(*m_server, options.password, options);
    else
        db.Open(m_file, options);
}

QString TKVSchoolTable::Unreachable() const
{
    if (!m_server)
        return Exists() ? QString() : QStringLiteral("ohne Schülerdaten");
    try {
        TKVDatabase db;
        Open(db, {.readOnly = true});
        return QString();
    } catch (const TKVDbError &error) {
        return error.Message().section(QStringLiteral("\n\n"), 0, 0);
    }
}

bool WriteServerFile(const QString &folder, const TKVServerAddress &address)
{
    TKVIniFile ini(JoinPath(folder, SchoolServerFile));
    ini.EraseSection(kSection);
    ini.WriteString(kSection, QStringLiteral("Host"), address.host);
    ini.WriteInteger(kSection, QStringLiteral("Port"), address.port);
    ini.WriteString(kSection, QStringLiteral("Database"), address.database);
    ini.WriteString(kSection, QStringLiteral("Schema"), address.schema);
    ini.WriteString(kSection, QStringLiteral("User"), address.user);
    if (!address.sslMode.isEmpty())
        ini.WriteString(kSection, QStringLiteral("SslMode"), address.sslMode);
    return ini.UpdateFile();
}

std::optional<TKVServerAddress> ParseServerUrl(const QString &text, QString &why)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString database = url.path().mid(1);
    if (!url.isValid() || url.scheme() != QLatin1String("postgresql") || url.host().isEmpty() || url.userName().isEmpty()
        || database.isEmpty() || database.contains(QLatin1Char('/')) || !url.password().isEmpty()) {
        why = QStringLiteral("Keine gültige Serveradresse (postgresql://BENUTZER@RECHNER[:PORT]/DATENBANK[?schema=S]): ")
            + url.toDisplayString(QUrl::RemovePassword);
        return std::nullopt;
    }
    TKVServerAddress address;
    address.host = url.host();
    address.port = url.port(address.port);
    address.database = database;
    address.user = url.userName();
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("schema")))
        address.schema = query.queryItemValue(QStringLiteral("schema"));
    address.sslMode = query.queryItemValue(QStringLiteral("sslmode"));
    return address;
}
