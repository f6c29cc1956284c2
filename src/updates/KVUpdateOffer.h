#pragma once
// What a control file on the update server offers, after its signature was
// checked: the version, the news and the files with their checksums.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

#include <optional>

struct TKVUpdateFile
{
    QString target;     // a folder placeholder and a relative path: "{APP}/laufbahnempfehlung"
    QUrl address;       // resolved against the control file's address, on the same host
    qint64 size = 0;
    QByteArray sha256;  // 32 bytes
    bool executable = false;

    QString Name() const;
};

struct TKVUpdateOffer
{
    QVersionNumber version;
    QDateTime date;
    QString news;           // "Was ist neu?"
    QString packageSource;  // where the system package of this version is offered
    QList<TKVUpdateFile> files; // only those for this system

    qint64 TotalSize() const;

    // Reads a control file: the signature over its content is checked against
    // the public key first, then the content. On failure error holds the German
    // reason and nothing is returned.
    static std::optional<TKVUpdateOffer> Read(const QByteArray &controlFile, const QUrl &address,
                                              const QByteArray &publicKey, QString &error);
};

// The system name that the files of a control file are marked with.
QString UpdateSystemName();
