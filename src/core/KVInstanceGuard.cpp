#include "core/KVInstanceGuard.h"

#include "core/KVPaths.h"
#include "core/KVPrompt.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
constexpr int kHandOverTimeoutMs = 2000;
} // namespace

TKVInstanceGuard::TKVInstanceGuard(const QString &applicationTitle, QObject *parent)
    : QObject(parent)
    , m_title(applicationTitle)
{
    // One guard per user: several users on one machine each run their own instance.
    const QByteArray key = (applicationTitle + QLatin1Char('|') + CurrentUserName()).toUtf8();
    m_serverName = QStringLiteral("kvs-") + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
}

TKVInstanceGuard::~TKVInstanceGuard() = default;

bool TKVInstanceGuard::Acquire()
{
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(kHandOverTimeoutMs)) {
        probe.write("activate\n");
        probe.waitForBytesWritten(kHandOverTimeoutMs);
        probe.disconnectFromServer();
        KVPrompt().message(QStringLiteral("Das Programm läuft bereits"), m_title);
        return false;
    }

    // No instance answers: a socket left behind by a crashed run is removed.
    QLocalServer::removeServer(m_serverName);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName))
        return true; // without the guard the program still runs
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().startsWith("activate"))
                    emit activationRequested();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}
