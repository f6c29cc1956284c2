/*
 * Runs one program update in two calls: Check downloads the control file into memory and lets
 * TKVUpdateOffer verify and parse it, and Install then works from that stored offer. Install
 * resolves every target first, downloads each file through a hashing writer into a QSaveFile
 * beside its target, and commits nothing until every size and SHA-256 sum matches. Before
 * committing it copies each existing target to a .alt backup, so a failed commit puts the earlier
 * files back. Each failure goes through fail, which keeps the wizard's line and the reason in
 * m_error and returns false.
 */
#include "updates/KVUpdater.h"

#include "core/KVPaths.h"
#include "core/KVProgress.h"
#include "core/KVPrompt.h"
#include "updates/KVDownload.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <vector>

namespace {

const QString kCannotConnect = QStringLiteral("Konnte den Updateserver nicht erreichen");
const QString kNoUpdate = QStringLiteral("Kein Update vorhanden auf Server ...");
const QString kDownloadFailed = QStringLiteral("Fehler beim Download des Updates");
const QString kNoFiles = QStringLiteral("Auf dem Server wurden keine Dateien gefunden");
const QString kInstallFailed = QStringLiteral("Das Update konnte nicht installiert werden.");

// The update server knows the requests of the update by this name.
const QString kUpdateAgent = QStringLiteral("TWebUpdate");

// The control file is small; anything this large is not one.
constexpr qint64 kControlFileLimit = 1024 * 1024;

// Writes through to the temporary file and hashes what passes.
class TKVHashingWriter : public QIODevice
{
public:
    explicit TKVHashingWriter(QIODevice &target)
        : m_target(target)
    {
        // Opened at once, since QIODevice::write refuses a device that is not open.
        open(QIODevice::WriteOnly);
    }
    QByteArray Result() const { return m_hash.result(); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        // Only the bytes the target accepted enter the hash, so a short write leaves hash and file
        // matching, and a failed write passes the target's reason on.
        const qint64 written = m_target.write(data, size);
        if (written > 0)
            m_hash.addData(QByteArrayView(data, written));
        if (written < 0)
            setErrorString(m_target.errorString());
        return written;
    }

private:
    QIODevice &m_target;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
};

// A downloaded file waiting beside its target, and the copy of the old file
// that puts it back when a later file cannot be put in place.
struct TKVStagedFile
{
    QString target;
    std::unique_ptr<QSaveFile> file;
    QString backup; // empty when there was no old file
};

QString backupName(const QString &target)
{
    return target + QStringLiteral(".alt");
}

void removeBackups(const std::vector<TKVStagedFile> &staged)
{
    for (const TKVStagedFile &file : staged)
        if (!file.backup.isEmpty())
            QFile::remove(file.backup);
}

// Removes the newly committed file and moves the backup back; with no backup the target simply
// disappears, since a backup is missing only when no file was there.
void restore(const TKVStagedFile &staged)
{
    QFile::remove(staged.target);
    if (!staged.backup.isEmpty())
        QFile::rename(staged.backup, staged.target);
}

} // namespace

TKVUpdater::TKVUpdater(const TKVUpdateSettings &settings, const QByteArray &publicKey, const TKVUpdateFolders &folders)
    : m_settings(settings)
    , m_publicKey(publicKey)
    , m_folders(folders)
{
}

bool TKVUpdater::fail(const QString &instruction, const QString &reason)
{
    m_error = {instruction, reason};
    return false;
}

TKVDownloadOptions TKVUpdater::downloadOptions() const
{
    TKVDownloadOptions options;
    options.agent = kUpdateAgent;
    options.timeout = std::chrono::seconds(m_settings.timeoutSeconds);
    return options;
}

bool TKVUpdater::Check()
{
    const QUrl address = m_settings.ControlFile();
    QBuffer controlFile;
    controlFile.open(QIODevice::WriteOnly);
    TKVDownloadOptions options = downloadOptions();
    options.maximumBytes = kControlFileLimit;
    const TKVDownloadResult result = DownloadTo(address, controlFile, options);
    if (!result.ok()) {
        // A 404 or an empty answer means the server replied without an offer (kNoUpdate); any
        // other failure counts as not reaching it.
        const bool missing = result.failure == TKVDownloadFailure::HttpStatus && result.httpStatus == 404;
        const bool answered = missing || result.failure == TKVDownloadFailure::Empty;
        return fail(answered ? kNoUpdate : kCannotConnect, result.error);
    }
    QString error;
    // The content is checked against m_publicKey; m_offer changes only when Read succeeds, so a
    // failed Check keeps the previous offer.
    std::optional<TKVUpdateOffer> offer = TKVUpdateOffer::Read(controlFile.data(), address, m_publicKey, error);
    if (!offer)
        return fail(kDownloadFailed, error);
    m_offer = *offer;
    return true;
}

bool TKVUpdater::OffersNewerThan(const QString &installedVersion) const
{
    // Segments compare as numbers: an offered 5.10 is newer than an installed 5.9.
    return m_offer.version > QVersionNumber::fromString(installedVersion);
}

bool TKVUpdater::Install(TKVProgress &fileProgress, TKVProgress &updateProgress)
{
    if (m_offer.files.isEmpty())
        return fail(kNoFiles, QString());
    QStringList targets;
    for (const TKVUpdateFile &file : m_offer.files) {
        // All targets are resolved before anything is downloaded, so one forbidden target stops
        // the update with nothing written.
        const QString target = ResolveUpdateTarget(file.target, m_folders);
        if (target.isEmpty())
            return fail(kDownloadFailed, QStringLiteral("Die Update-Beschreibung nennt das unzulässige Ziel \"%1\".").arg(file.target));
        targets.append(target);
    }

    // Everything is downloaded and checked before the first file is replaced.
    std::vector<TKVStagedFile> staged;
    updateProgress.start(QStringLiteral("Verlauf Update"), int(m_offer.files.size()));
    for (qsizetype i = 0; i < m_offer.files.size(); ++i) {
        const TKVUpdateFile &file = m_offer.files.at(i);
        ForceFolder(QFileInfo(targets.at(i)).absolutePath());
        // QSaveFile writes to a temporary file, and destroying it before commit discards the
        // download; that is how every early return leaves the targets untouched.
        auto target = std::make_unique<QSaveFile>(targets.at(i));
        if (!target->open(QIODevice::WriteOnly))
            return fail(kInstallFailed, WithReason(QStringLiteral("Die Datei \"%1\" kann nicht angelegt werden.").arg(targets.at(i)),
                                                   target->errorString()));
        TKVHashingWriter writer(*target);
        TKVDownloadOptions options = downloadOptions();
        // The download may not exceed the size the control file declares; a shorter one is caught
        // by the size check below.
        options.maximumBytes = file.size;
        options.progress = &fileProgress;
        // The file bar counts kilobytes: a 2500-byte file gives a maximum of 2.
        fileProgress.start(file.Name(), int(file.size / 1024));
        const TKVDownloadResult result = DownloadTo(file.address, writer, options);
        fileProgress.finish();
        if (!result.ok())
            return fail(kDownloadFailed, QStringLiteral("%1: %2").arg(file.Name(), result.error));
        if (result.bytes != file.size || writer.Result() != file.sha256)
            return fail(kDownloadFailed, QStringLiteral("Die Datei \"%1\" ist beschädigt (Größe oder SHA-256-Prüfsumme stimmen nicht) und wurde gelöscht. Es wurde nichts installiert.")
                                             .arg(file.Name()));
        if (file.executable)
            target->setPermissions(target->permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
        staged.push_back({targets.at(i), std::move(target), QString()});
        // A false step means the user cancelled; the files downloaded so far are discarded along
        // with staged.
        if (!updateProgress.step(int(i + 1)))
            return fail(kDownloadFailed, QStringLiteral("Der Download wurde abgebrochen."));
    }
    updateProgress.finish();

    // Backups of all existing targets are made before the first commit, so a failure at any file
    // can restore every earlier one.
    for (TKVStagedFile &file : staged) {
        if (!QFileInfo(file.target).isFile())
            continue; // nothing to keep; a folder in the way fails at its rename below
        file.backup = backupName(file.target);
        QFile::remove(file.backup);
        if (!QFile::copy(file.target, file.backup)) {
            file.backup.clear();
            // The backups already made are deleted; nothing has been replaced yet.
            removeBackups(staged);
            return fail(kInstallFailed, QStringLiteral("Von \"%1\" kann keine Sicherungskopie angelegt werden.").arg(file.target));
        }
    }
    // With three files, if the second commit fails, the first is restored from its .alt copy, and
    // the second and third, never committed, are discarded when staged goes out of scope.
    for (std::size_t i = 0; i < staged.size(); ++i) {
        if (CommitDurably(*staged[i].file))
            continue;
        const QString reason = staged[i].file->errorString();
        for (std::size_t done = 0; done < i; ++done)
            restore(staged[done]);
        removeBackups(staged);
        return fail(kInstallFailed, WithReason(QStringLiteral("Die Datei \"%1\" kann nicht ersetzt werden; das Programm bleibt unverändert.")
                                                   .arg(staged[i].target), reason));
    }
    // Once all commits succeed, the .alt copies are no longer needed.
    removeBackups(staged);
    return true;
}
