/*
 * Each instance makes its own libsodium signing key pair, so only PublicKey from the same instance
 * verifies its control files. File registers a download on the embedded HTTP server and returns
 * its entry, whose size and SHA-256 come from the same content. Offer wraps such entries into an
 * offer object, Signed turns it into control-file text, and Publish serves that text at
 * ControlPath. Start must succeed before Server or any URL carries a real port.
 */
#pragma once
// An update server for tests: a key pair of its own, signed control files
// listing files that the local HTTP server hands out.

#include "KVTestHttpServer.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sodium.h>

class TKVTestUpdateServer
{
public:
    // Path below the server root where Publish places the control file.
    static constexpr const char *ControlPath = "/software/updates/DAZ_update.inf";

    TKVTestUpdateServer()
    {
        // sodium_init must succeed before any other libsodium call; a negative result aborts the
        // test run.
        if (sodium_init() < 0)
            qFatal("libsodium");
        m_publicKey.resize(crypto_sign_PUBLICKEYBYTES);
        m_secretKey.resize(crypto_sign_SECRETKEYBYTES);
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(m_publicKey.data()),
                            reinterpret_cast<unsigned char *>(m_secretKey.data()));
    }

    bool Start() { return http.Start(); }
    QUrl Server() const { return http.Url(QString()); }
    QByteArray PublicKey() const { return m_publicKey; }

    // A file of the update, served below /software/updates/.
    QJsonObject File(const QString &target, const QString &name, const QByteArray &content)
    {
        http.Serve(QStringLiteral("/software/updates/") + name, content);
        // Size and hash are taken from the content actually served, so a client check against them
        // passes unless the served answer is changed afterwards.
        return {{QStringLiteral("Ziel"), target},
                {QStringLiteral("Adresse"), name},
                {QStringLiteral("Groesse"), content.size()},
                {QStringLiteral("SHA256"), QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex())}};
    }

    // Only version and file list vary; the other fields are fixed texts.
    static QJsonObject Offer(const QString &version, const QJsonArray &files)
    {
        return {{QStringLiteral("Kennung"), QStringLiteral("WebUpdate")},
                {QStringLiteral("Version"), version},
                {QStringLiteral("Datum"), QStringLiteral("14/12/2026 10:30")},
                {QStringLiteral("WasIstNeu"), QStringLiteral("- Updates werden geprüft\n- schneller")},
                {QStringLiteral("Paketquelle"), QStringLiteral("https://www.kavel-software.de/software/linux/")},
                {QStringLiteral("Dateien"), files}};
    }

    // Signs the JSON text exactly as serialized and appends a line "Signatur: " with the Base64
    // detached signature; a nonempty secretKey signs with a key the client does not know, while an
    // empty one uses the own key.
    QByteArray Signed(const QJsonObject &offer, const QByteArray &secretKey = {}) const
    {
        const QByteArray content = QJsonDocument(offer).toJson();
        const QByteArray &key = secretKey.isEmpty() ? m_secretKey : secretKey;
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(content.constData()), content.size(),
                             reinterpret_cast<const unsigned char *>(key.constData()));
        return content + "Signatur: " + signature.toBase64() + '\n';
    }

    // Serve replaces any earlier answer for the path, so publishing again swaps the control file.
    void Publish(const QByteArray &controlFile) { http.Serve(QLatin1String(ControlPath), controlFile); }

    // Public so tests can add their own answers, such as stalls, 404s or redirects, and read the
    // recorded requests.
    TKVTestHttpServer http;

private:
    QByteArray m_publicKey;
    QByteArray m_secretKey;
};
