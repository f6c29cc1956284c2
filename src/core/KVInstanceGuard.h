#pragma once
// One running instance per user: the first instance listens on a local socket
// named after the application title; a later start hands over to it (the
// first window comes to the front), says so and ends.

#include <QObject>
#include <QString>

class QLocalServer;

class TKVInstanceGuard : public QObject
{
    Q_OBJECT
public:
    explicit TKVInstanceGuard(const QString &applicationTitle, QObject *parent = nullptr);
    ~TKVInstanceGuard() override;

    // True when this is the first instance; false after the running instance
    // was asked to come to the front and the user was told so.
    bool Acquire();
    QString ServerName() const { return m_serverName; }

signals:
    void activationRequested();

private:
    QString m_title;
    QString m_serverName;
    QLocalServer *m_server = nullptr;
};
