/*
 * Tests register answers by path with Serve and build client URLs with Url after Start has bound a
 * free local port. Each accepted socket buffers incoming bytes until the request head is complete.
 * The server then records the path and any User-Agent, looks up the answer, runs its hook and
 * writes the whole response at once. Requests and UserAgents keep what clients sent in arrival
 * order, so tests can check which paths were fetched and how the client named itself.
 */
#pragma once
// A small HTTP server on 127.0.0.1 for download tests. It answers fixed paths
// with fixed answers; every other path gets a 404 with an error page. A
// stalled answer sends its head and a few bytes, then nothing.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>

class TKVTestHttpServer : public QObject
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray location; // for redirects
        bool stall = false;
        std::function<void()> onRequest; // runs when the path is asked for
    };

    // Port 0 lets the system choose a free port; false means listening failed and Url has no
    // usable port.
    bool Start() { return m_server.listen(QHostAddress::LocalHost, 0); }

    QUrl Url(const QString &path) const
    {
        // The path is appended as is, so it should start with "/"; an empty path gives the bare
        // server address.
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    quint16 Port() const { return m_server.serverPort(); }

    void Serve(const QString &path, const Answer &answer) { m_answers.insert(path, answer); }
    // Plain 200 answer: no redirect, no stall, no hook.
    void Serve(const QString &path, const QByteArray &body) { Serve(path, Answer{200, body, {}, false, {}}); }

    const QStringList &Requests() const { return m_requests; }
    const QStringList &UserAgents() const { return m_userAgents; }

    TKVTestHttpServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can cover several waiting connections, hence the loop until
            // none is left.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // Parenting to the server ties each socket's lifetime to the server object.
                socket->setParent(this);
                // The socket as context object drops this connection when the socket is destroyed.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
            }
        });
    }

private:
    void read(QTcpSocket *socket)
    {
        // A request head may arrive in several reads, so bytes are kept per socket until the blank
        // line appears.
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        // Splitting at '\n' leaves '\r' on each line; the path is the middle field of the request
        // line, so the '\r' does not reach it.
        const QList<QByteArray> lines = buffer.left(buffer.indexOf("\r\n\r\n")).split('\n');
        buffer.clear();
        const QString path = QString::fromLatin1(lines.first().split(' ').value(1));
        m_requests.append(path);
        for (const QByteArray &line : lines)
            if (line.toLower().startsWith("user-agent:"))
                m_userAgents.append(QString::fromLatin1(line.mid(11).trimmed()));
        // The answer is copied before the hook runs, so a hook that calls Serve for this path only
        // changes later requests.
        const Answer answer = m_answers.value(path, Answer{404, "<html><body>Not Found</body></html>", {}, false, {}});
        if (answer.onRequest)
            answer.onRequest();
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) + "\r\n";
        if (!answer.location.isEmpty())
            head += "Location: " + answer.location + "\r\n";
        // A stalled answer announces 1000 bytes more than it sends and keeps the connection open,
        // so the client waits for data that never comes.
        head += "Content-Length: " + QByteArray::number(answer.stall ? answer.body.size() + 1000 : answer.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head + answer.body);
        if (!answer.stall)
            socket->disconnectFromHost();
    }

    static QByteArray reason(int status)
    {
        switch (status) {
        case 200: return "OK";
        case 302: return "Found";
        case 404: return "Not Found";
        default: return "Error";
        }
    }

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QStringList m_requests;
    QStringList m_userAgents;
};
