#include "safety/KVBackup.h"

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVProgress.h"
#include "core/KVPrompt.h"
#include "core/KVZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    return prefix + database + QLatin1Char('_') + when.toString(QStringLiteral("yyyyMMdd_HHmm")) + QStringLiteral(".zip");
}

QString BackupFolderOf(const TKVProg &prog)
{
    if (!prog.BackupFolder().isEmpty() && QFileInfo(prog.BackupFolder()).isDir())
        return prog.BackupFolder();
    const QString folder = JoinPath(prog.DataFolder(), QStringLiteral("Backup/"));
    ForceFolder(folder);
    return folder;
}

TKVBackupOutcome MakeBackup(const TKVBackupRequest &request, TKVProgress &progress)
{
    TKVBackupOutcome outcome;
    const QStringList entries = BackupEntries(request.dataFolder, request.database);
    if (entries.isEmpty()) {
        outcome.status = TKVBackupOutcome::NoFiles;
        return outcome;
    }

    TKVZipWriter writer(request.archive);
    writer.SetComment(request.comment);
    if (!request.password.isEmpty())
        writer.SetEncryption(TKVZipEncryption::Aes256, request.password);
    for (const QString &entry : entries) {
        if (!writer.AddFile(entry, JoinPath(request.dataFolder, entry))) {
            outcome.error = writer.ErrorText();
            return outcome;
        }
    }
    if (!writer.Close(progress)) {
        outcome.status = writer.Cancelled() ? TKVBackupOutcome::Cancelled : TKVBackupOutcome::Failed;
        outcome.error = writer.ErrorText();
        return outcome;
    }

    // A backup is only a backup when it can be read: every entry to its end, CRC checked.
    KVPrompt().showWaitInfo(QStringLiteral("Sicherungsdatei wird geprüft"));
    TKVZipReader reader;
    const bool sound = reader.Open(request.archive, request.password) && reader.EntryCount() == entries.size()
        && reader.Verify(progress);
    KVPrompt().hideWaitInfo();
    if (!sound) {
        QFile::remove(request.archive);
        outcome.error = QStringLiteral("Die Sicherungsdatei enthält fehlerhafte Dateien");
        return outcome;
    }
    outcome.status = TKVBackupOutcome::Done;
    outcome.files = int(entries.size());
    return outcome;
}

bool ReportBackup(const TKVBackupOutcome &outcome, const QString &archive)
{
    const QString product = KVProg().ProductName;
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
    dialog.content = QStringLiteral("Eine Sicherungsdatei mit dem Namen<br><br><b>") + info.fileName() + QStringLiteral("</b><br><br>")
        + QStringLiteral("wurde in folgendem Ordner gespeichert:<br><br><b>")
        + QDir::toNativeSeparators(IncludeBackslash(info.absolutePath())) + QStringLiteral("</b><br><br>")
        + QStringLiteral("(Die Sicherungsdatei enthält ") + QString::number(outcome.files) + QStringLiteral(" Einzeldateien)");
    KVPrompt().taskDialog(dialog);
    return true;
}
