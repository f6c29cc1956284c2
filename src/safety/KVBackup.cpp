/*
 * Backs up one school's folder into a zip archive, checks the written archive, and tells the user
 * the result. BackupEntries collects the files under the school folder that match BackupMasks, as
 * "database/path" entry names. MakeBackup replaces a server school's server and table files with a
 * freshly exported pupil table. It then adds each entry with its own compression choice, writes
 * the archive, reopens and verifies it, and only then commits it. AskBackupFileName proposes a
 * time-stamped name in the backup folder, and ReportBackup shows the outcome.
 */
#include "safety/KVBackup.h"

#include "core/KVGermanLanguage.h"
#include "core/KVPaths.h"
#include "core/KVPartFolder.h"
#include "core/KVProg.h"
#include "core/KVProgress.h"
#include "core/KVPrompt.h"
#include "core/KVSchoolFiles.h"
#include "core/KVZip.h"
#include "core/db/KVDbError.h"
#include "core/db/KVSchoolTable.h"
#include "model/Data.h"
#include "model/KVSchoolMove.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

// Photos, PDF files and a table that holds mostly photos do not shrink: deflate
// would cost more time than the whole rest of the backup and save nothing.
// Pieces spread over a larger file tell; they are compressed fast, as a probe.
bool worthCompressing(const QString &entry, const QString &file)
{
    // Decided by the name's suffix alone, without opening the file.
    if (entry.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) || entry.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return false;
    constexpr qint64 kPiece = 64 * 1024;
    constexpr int kPieces = 8;
    QFile in(file);
    // Files under 4 × 8 × 64 KiB = 2 MiB are compressed without a probe, as is a file that cannot
    // be opened.
    if (in.size() < 4 * kPiece * kPieces || !in.open(QIODevice::ReadOnly))
        return true;
    qint64 raw = 0;
    qint64 packed = 0;
    for (int i = 0; i < kPieces; ++i) {
        // The offsets run evenly from the start to the last full piece: i = 0 reads at 0, and i =
        // 7 reads at size − 64 KiB.
        in.seek((in.size() - kPiece) * i / (kPieces - 1));
        const QByteArray piece = in.read(kPiece);
        raw += piece.size();
        // Level 1 is qCompress's fastest setting; its output also carries a 4-byte length header.
        packed += qCompress(piece, 1).size();
    }
    // Compresses only if the probe saves more than 10 %: 512 KiB read must pack below 471859
    // bytes.
    return packed < raw * 9 / 10;
}

QString writeError(const QString &reason)
{
    return WithReason(QStringLiteral("Die Sicherungsdatei konnte nicht geschrieben werden."), reason);
}

// A server school's pupils go into the archive as its table file, in place of
// server.ini, so that a restore brings back a file school anywhere. The file is
// written into a part folder beside the archive (the next backup there removes
// it when this run is killed); false with the error when that failed.
bool exportServerTable(const TKVBackupRequest &request, std::optional<KVPartFolder> &exportFolder,
                       QStringList &entries, QString &exported, QString &error)
{
    const QString folder = JoinPath(request.dataFolder, request.database);
    const TKVSchoolTable table = TKVSchoolTable::Of(folder);
    // A school not on a server keeps its entries unchanged and leaves exportFolder empty.
    if (!table.OnServer())
        return true;
    // Drops every entry whose file name, in any subfolder and in any case, is the server file or
    // the table file, so the export becomes the only table entry.
    entries.removeIf([&](const QString &entry) {
        return QFileInfo(entry).fileName().compare(SchoolServerFile, Qt::CaseInsensitive) == 0
            || QFileInfo(entry).fileName().compare(SchoolTableFile, Qt::CaseInsensitive) == 0;
    });
    // The part folder lives in the caller's optional until MakeBackup returns, so the exported
    // file still exists while the archive is written.
    exportFolder.emplace(request.archive);
    if (!exportFolder->isValid()) {
        error = writeError(exportFolder->errorString());
        return false;
    }
    try {
        TdmData data(KVProg());
        TKVDatabase server;
        // A failed open is reported as a missing server password.
        if (!data.OpenTable(server, table, {.readOnly = true}, request.database)) {
            error = QStringLiteral("Kein Kennwort für den Datenbankserver angegeben.");
            return false;
        }
        exported = exportFolder->filePath(SchoolTableFile);
        // The export itself shows no progress.
        TKVNoProgress quiet;
        ExportStudentTable(server, exported, quiet);
    } catch (const TKVDbError &failure) {
        error = WithReason(QStringLiteral("Die Schülerdaten konnten nicht vom Datenbankserver gelesen werden."), failure.Message());
        return false;
    }
    // Re-added under the database prefix, then sorted again to match the order BackupEntries
    // produces.
    entries << request.database + QLatin1Char('/') + SchoolTableFile;
    entries.sort();
    return true;
}

} // namespace

const QStringList &BackupMasks()
{
    static const QStringList masks{
        QStringLiteral("*.dat"), QStringLiteral("*.blb"), QStringLiteral("*.idx"), QStringLiteral("*.xml"),
        QStringLiteral("*.ini"), QStringLiteral("*.fr3"), QStringLiteral("*.frm"), QStringLiteral("*.doc"),
        QStringLiteral("*.bmp"), QStringLiteral("*.jpg"), QStringLiteral("*.wmf"), QStringLiteral("*.txt"),
        QStringLiteral("*.rtf"), QStringLiteral("*.tbs"), QStringLiteral("*.stv"), QStringLiteral("*.szz"),
        QStringLiteral("*.szl"), QStringLiteral("*.skl"), QStringLiteral("*.pdf")};
    return masks;
}

QStringList BackupEntries(const QString &dataFolder, const QString &database)
{
    QStringList files;
    const QString folder = JoinPath(dataFolder, database);
    for (const QString &mask : BackupMasks())
        FindFiles(folder, mask, files, true);
    QStringList entries;
    entries.reserve(files.size());
    for (const QString &file : std::as_const(files))
        entries << database + QLatin1Char('/') + QDir::fromNativeSeparators(file);
    entries.sort();
    entries.removeDuplicates(); // a name that two masks match (never with these, but cheap)
    return entries;
}

QString ProposedBackupName(const QString &prefix, const QString &database, const QDateTime &when)
{
    // The time stamp stops at minutes, so two backups in the same minute get the same proposal.
    return prefix + database + QLatin1Char('_') + when.toString(QStringLiteral("yyyyMMdd_HHmm")) + QStringLiteral(".zip");
}

QString BackupFolderOf(const TKVProg &prog)
{
    // A configured folder is used only if it exists as a directory; otherwise "Backup/" under the
    // data folder is created if needed.
    if (!prog.BackupFolder().isEmpty() && QFileInfo(prog.BackupFolder()).isDir())
        return prog.BackupFolder();
    const QString folder = JoinPath(prog.DataFolder(), QStringLiteral("Backup/"));
    ForceFolder(folder);
    return folder;
}

QString AskBackupFileName(const TKVProg &prog, const QString &database, const QString &title)
{
    const QString proposal = JoinPath(BackupFolderOf(prog), ProposedBackupName(prog.BackupPrefix, database, QDateTime::currentDateTime()));
    QString file = KVPrompt().saveOutputFileName(title, proposal, QStringLiteral("KVS Sicherungsdatei (*.zip)"));
    // A name typed without a suffix gets ".zip"; any other suffix is kept.
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".zip");
    return file;
}

TKVBackupOutcome MakeBackup(const TKVBackupRequest &request, TKVProgress &progress)
{
    TKVBackupOutcome outcome;
    QStringList entries = BackupEntries(request.dataFolder, request.database);
    std::optional<KVPartFolder> exportFolder;
    QString exported;
    // On failure only outcome.error is set, and status keeps its default.
    if (!exportServerTable(request, exportFolder, entries, exported, outcome.error))
        return outcome;
    const QString exportedEntry = request.database + QLatin1Char('/') + SchoolTableFile;
    // Checked after the export, so a server school whose only entry is the exported table is still
    // backed up.
    if (entries.isEmpty()) {
        outcome.status = TKVBackupOutcome::NoFiles;
        return outcome;
    }

    // Writing takes most of the run, the check the rest.
    progress.start(QStringLiteral("Sicherungsdatei wird geschrieben"), 100);
    TKVZipWriter writer(request.archive);
    writer.setComment(request.comment);
    // An empty password means no encryption.
    if (!request.password.isEmpty())
        writer.setEncryption(TKVZipEncryption::Aes256, request.password);
    for (const QString &entry : entries) {
        // Only the exported table entry is read from the part folder; every other entry is read
        // from the data folder.
        const QString file = !exported.isEmpty() && entry == exportedEntry ? exported : JoinPath(request.dataFolder, entry);
        if (!writer.addFile(entry, file, worthCompressing(entry, file))) {
            outcome.error = writeError(writer.errorString());
            progress.finish();
            return outcome;
        }
    }
    if (!writer.write(progress, 0, 70)) {
        outcome.status = writer.fault() == TKVZipFault::Cancelled ? TKVBackupOutcome::Cancelled : TKVBackupOutcome::Failed;
        outcome.error = writeError(writer.errorString());
        progress.finish();
        return outcome;
    }

    // A backup is only a backup when it can be read: every entry to its end,
    // CRC checked. An earlier backup of the same name is replaced only then.
    KVPrompt().showWaitInfo(QStringLiteral("Sicherungsdatei wird geprüft"));
    TKVZipReader reader;
    // Short-circuits, so verify runs only when the archive opens with the password and has as many
    // entries as were added.
    const bool sound = reader.open(writer.writtenFile(), request.password) && reader.entries().size() == entries.size()
        && reader.verify(progress, 70, 100);
    // A cancel during the check counts as Cancelled; any other failure counts as Failed.
    const bool cancelled = reader.fault() == TKVZipFault::Cancelled;
    reader.close();
    KVPrompt().hideWaitInfo();
    progress.finish();
    if (!sound) {
        outcome.status = cancelled ? TKVBackupOutcome::Cancelled : TKVBackupOutcome::Failed;
        outcome.error = QStringLiteral("Die Sicherungsdatei enthält fehlerhafte Dateien");
        return outcome;
    }
    // A commit failure sets only the error and leaves status at its default.
    if (!writer.commit()) {
        outcome.error = writeError(writer.errorString());
        return outcome;
    }
    outcome.status = TKVBackupOutcome::Done;
    // The count covers the entries as added, including an exported table.
    outcome.files = int(entries.size());
    return outcome;
}

bool ReportBackup(const TKVBackupOutcome &outcome, const QString &archive)
{
    const QString product = KVProg().ProductName;
    // Only Failed with an error text gets the error message box; every unsuccessful outcome then
    // also gets the warning dialog.
    if (outcome.status == TKVBackupOutcome::Failed && !outcome.error.isEmpty())
        KVPrompt().message(outcome.error, product, TKVPromptIcon::Error);
    TKVTaskDialog dialog;
    dialog.title = product;
    if (!outcome.Succeeded()) {
        dialog.icon = TKVPromptIcon::Warning;
        dialog.instruction = QStringLiteral("Fehler: Datensicherung abgebrochen");
        dialog.content = QStringLiteral("Die Datensicherung wurde abgebrochen. Es wurde keine vollständige Sicherungsdatei erstellt.<br><br>Bitte wiederholen Sie den Vorgang oder öffnen Sie den Datenordner im Windows-Explorer und sichern Sie die Dateien von Hand");
        KVPrompt().taskDialog(dialog);
        return false;
    }
    const QFileInfo info(archive);
    dialog.icon = TKVPromptIcon::Information;
    dialog.instruction = QStringLiteral("Datensicherung durchgeführt");
    // The folder is shown with native separators and a trailing backslash, and the file count uses
    // the singular or plural noun.
    dialog.content = QStringLiteral("Eine Sicherungsdatei mit dem Namen<br><br><b>") + info.fileName() + QStringLiteral("</b><br><br>")
        + QStringLiteral("wurde in folgendem Ordner gespeichert:<br><br><b>")
        + QDir::toNativeSeparators(IncludeBackslash(info.absolutePath())) + QStringLiteral("</b><br><br>")
        + QStringLiteral("(Die Sicherungsdatei enthält ")
        + CountedNoun(outcome.files, QStringLiteral("Einzeldatei"), QStringLiteral("Einzeldateien")) + QLatin1Char(')');
    KVPrompt().taskDialog(dialog);
    return true;
}
