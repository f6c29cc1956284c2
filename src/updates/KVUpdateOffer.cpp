/*
 * Turns a signed control file into an update offer. Read first checks the libsodium detached
 * signature over everything before the last signature line, then parses that part as JSON.
 * readContent checks the header fields, and readFile checks each file entry meant for this system.
 * Any failing check rejects the whole offer with a German reason and returns no partial result.
 */
#include "updates/KVUpdateOffer.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sodium.h>

namespace {

const QByteArray kSignatureLine = QByteArrayLiteral("\nSignatur: ");

// The signed content runs up to and including the newline before the last "Signatur: " line; for
// "{…}\nSignatur: <base64>\n" it is "{…}\n". The trimmed Base64 text must decode strictly to
// exactly crypto_sign_BYTES, and the key must be crypto_sign_PUBLICKEYBYTES long. Otherwise the
// result is false without any verification.
bool signatureHolds(const QByteArray &controlFile, const QByteArray &publicKey, QByteArray &content)
{
    const qsizetype at = controlFile.lastIndexOf(kSignatureLine);
    if (at < 0 || publicKey.size() != crypto_sign_PUBLICKEYBYTES || sodium_init() < 0)
        return false;
    content = controlFile.left(at + 1);
    const auto decoded = QByteArray::fromBase64Encoding(controlFile.mid(at + kSignatureLine.size()).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_BYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(decoded.decoded.constData()),
                                       reinterpret_cast<const unsigned char *>(content.constData()),
                                       static_cast<unsigned long long>(content.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData()))
        == 0;
}

// One entry of "Dateien"; an empty reason means it is sound.
QString readFile(const QJsonObject &entry, const QUrl &controlAddress, TKVUpdateFile &file)
{
    file.target = entry.value(QStringLiteral("Ziel")).toString();
    // Relative addresses resolve against the control file's address, so "pakete/x" means a file
    // beside the control file.
    file.address = controlAddress.resolved(QUrl(entry.value(QStringLiteral("Adresse")).toString()));
    // A missing size reads as -1 and is refused below, like 0.
    file.size = entry.value(QStringLiteral("Groesse")).toInteger(-1);
    file.sha256 = QByteArray::fromHex(entry.value(QStringLiteral("SHA256")).toString().toLatin1());
    file.executable = entry.value(QStringLiteral("Ausfuehrbar")).toBool(false);
    if (file.target.isEmpty())
        return QStringLiteral("eine Datei ohne Ziel");
    // An empty raw address is refused first, since resolving it would give the control file's own
    // address and pass the host and scheme checks.
    if (entry.value(QStringLiteral("Adresse")).toString().isEmpty()
        || file.address.host().compare(controlAddress.host(), Qt::CaseInsensitive) != 0
        || file.address.scheme() != controlAddress.scheme())
        return QStringLiteral("die Adresse von \"%1\" liegt nicht auf dem Updateserver").arg(file.target);
    if (file.size <= 0)
        return QStringLiteral("\"%1\" ohne Größe").arg(file.target);
    // fromHex skips characters that are not hex digits; only 64 hex digits give the 32 bytes
    // needed.
    if (file.sha256.size() != 32)
        return QStringLiteral("\"%1\" ohne gültige SHA-256-Prüfsumme").arg(file.target);
    return {};
}

QString readContent(const QJsonObject &root, const QUrl &address, TKVUpdateOffer &offer)
{
    if (root.value(QStringLiteral("Kennung")).toString() != QLatin1String("WebUpdate"))
        return QStringLiteral("die Kennung \"WebUpdate\" fehlt");
    offer.version = QVersionNumber::fromString(root.value(QStringLiteral("Version")).toString());
    if (offer.version.isNull())
        return QStringLiteral("die Version fehlt");
    // A date that does not match this format gives an invalid QDateTime but does not reject the
    // offer.
    offer.date = QDateTime::fromString(root.value(QStringLiteral("Datum")).toString(), QStringLiteral("dd/MM/yyyy hh:mm"));
    offer.news = root.value(QStringLiteral("WasIstNeu")).toString();
    offer.packageSource = root.value(QStringLiteral("Paketquelle")).toString();
    const QString system = UpdateSystemName();
    for (const QJsonValue &value : root.value(QStringLiteral("Dateien")).toArray()) {
        const QJsonObject entry = value.toObject();
        const QString fileSystem = entry.value(QStringLiteral("System")).toString();
        // Entries without "System" apply to every system; entries for another system are skipped
        // without being checked.
        if (!fileSystem.isEmpty() && fileSystem.compare(system, Qt::CaseInsensitive) != 0)
            continue;
        TKVUpdateFile file;
        const QString reason = readFile(entry, address, file);
        // The first unsound entry rejects the whole offer.
        if (!reason.isEmpty())
            return reason;
        offer.files.append(file);
    }
    return {};
}

} // namespace

QString TKVUpdateFile::Name() const
{
    // Backslashes become slashes first, so "{APP}\bin\x.exe" gives "x.exe" on every system.
    return QFileInfo(QString(target).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
}

qint64 TKVUpdateOffer::TotalSize() const
{
    // Read admits only sizes above zero, so each listed file adds to the total.
    qint64 total = 0;
    for (const TKVUpdateFile &file : files)
        total += file.size;
    return total;
}

std::optional<TKVUpdateOffer> TKVUpdateOffer::Read(const QByteArray &controlFile, const QUrl &address,
                                                   const QByteArray &publicKey, QString &error)
{
    QByteArray content;
    // The signature is checked before any JSON is parsed, so unsigned content never reaches the
    // parser.
    if (!signatureHolds(controlFile, publicKey, content)) {
        error = QStringLiteral("Die Update-Beschreibung trägt keine gültige Signatur. Aus Sicherheitsgründen wird nichts installiert.");
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
    TKVUpdateOffer offer;
    // A document that is not an object yields the parser's message as the reason.
    const QString reason = document.isObject() ? readContent(document.object(), address, offer) : parseError.errorString();
    if (!reason.isEmpty()) {
        error = QStringLiteral("Die Update-Beschreibung ist fehlerhaft: %1.").arg(reason);
        return std::nullopt;
    }
    return offer;
}

// The name is chosen at compile time; any system other than Windows and macOS reports "linux".
QString UpdateSystemName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}
