#include "safety/KVRestore.h"

#include "core/KVPaths.h"
#include "core/KVProgress.h"
#include "core/KVPrompt.h"
#include "core/KVZip.h"
#include "core/db/KVDatabase.h"
#include "core/db/KVTableFileLock.h"
#include "model/Data.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

// The hidden folders of a restore in the data folder; the dot keeps them out
// of the list of schools.
const QString kRestoreMark = QStringLiteral(".kvrestore-");
const QString kNewSuffix = QStringLiteral(".new");
const QString kOldSuffix = QStringLiteral(".old");

QString restoreFolder(const QString &dataFolder, const QString &database, const QString &suffix)
{
    return JoinPath(dataFolder, kRestoreMark + database + suffix);
}

QString unusableBackup()
{
    return QStringLiteral("Die ausgewählte Sicherungsdatei enthält keine verwendbaren Daten.");
}

QString refusedEntry(const QString &entry)
{
    return QStringLiteral("Die Sicherungsdatei enthält den unzulässigen Eintrag \"") + entry
        + QStringLiteral("\". Es wurde nichts wiederhergestellt.");
}

bool isFolderEntry(const QString &entry)
{
    return entry.endsWith(QLatin1Char('/')) || entry.endsWith(QLatin1Char('\\'));
}

// The entry's path below the data folder; a folder entry is checked like the
// file it would hold. Null for "..", absolute paths and drive letters.
QString safePath(const QString &entry)
{
    if (!isFolderEntry(entry))
        return KVZipEntryName::SafeRelativePath(entry);
    const QString path = KVZipEntryName::SafeRelativePath(entry + QLatin1Char('x'));
    return path.isNull() ? path : path.chopped(1);
}

// The data folder's own folders are never a school a backup could replace
// (the backup folder may hold the archive being read).
bool isSchoolFolder(const QString &name)
{
    static const QStringList reserved{QStringLiteral("BACKUP"), QStringLiteral("FORMULARE"), QStringLiteral("PDF")};
    return TdmData::IsSchoolName(name) && !name.startsWith(QLatin1Char('.')) && !reserved.contains(name.toUpper());
}

// The school folder an archive holds: the first part of its first entry.
QString databaseOf(const QString &firstEntry)
{
    return safePath(firstEntry).section(QLatin1Char('/'), 0, 0);
}

// An entry's path inside the school folder; null when it leads anywhere else
// ("..", an absolute path, a drive letter, another folder).
QString pathInSchool(const QString &entry, const QString &database)
{
    const QString safe = safePath(entry);
    if (safe.isNull() || safe.section(QLatin1Char('/'), 0, 0) != database)
        return {};
    return safe.mid(database.size() + 1);
}

struct TKVEntryPlan
{
    QString error;
    QList<QPair<int, QString>> files; // entry index, path inside the school
    QStringList folders;
};

TKVEntryPlan planEntries(const QList<TKVZipEntry> &entries)
{
    TKVEntryPlan plan;
    if (entries.isEmpty()) {
        plan.error = unusableBackup();
        return plan;
    }
    const QString database = databaseOf(entries.first().name);
    if (!isSchoolFolder(database)) {
        plan.error = refusedEntry(entries.first().name);
        return plan;
    }
    for (int i = 0; i < entries.size(); ++i) {
        const QString &name = entries[i].name;
        const QString path = pathInSchool(name, database);
        if (path.isNull()) {
            plan.error = refusedEntry(name);
            return plan;
        }
        if (isFolderEntry(name))
            plan.folders << path;
        else
            plan.files.append({i, path});
    }
    return plan;
}

// The journal files of the engine belong to the table they were written for:
// beside a restored table they would be applied to it and spoil it.
bool isJournalOfTable(const QString &name)
{
    static const QStringList suffixes{QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
    for (const QString &suffix : suffixes)
        if (name.endsWith(suffix, Qt::CaseInsensitive))
            return true;
    return false;
}

// Files of the old school that the backup does not hold stay with the school
// (its own templates, PDF files): they are copied, so the old folder stays whole.
bool keepOtherFiles(const QString &oldFolder, const QString &staging, const QSet<QString> &restored)
{
    QDirIterator it(oldFolder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QString base = IncludeBackslash(oldFolder);
    while (it.hasNext()) {
        const QString full = it.next();
        const QString relative = full.mid(base.size());
        const QString target = JoinPath(staging, relative);
        if (it.fileInfo().isDir()) {
            if (!ForceFolder(target))
                return false;
            continue;
        }
        // Windows file systems ignore case: a table file of another spelling is the same file.
        if (restored.contains(relative.toLower()) || isJournalOfTable(relative))
            continue;
        if (!ForceFolder(QFileInfo(target).absolutePath()) || !QFile::copy(full, target) || !SyncFile(target))
            return false;
    }
    return true;
}

QString inUse(const QString &schoolName)
{
    return QStringLiteral("Die Datenbank ") + schoolName + QStringLiteral(" wird gerade verwendet und kann nicht ersetzt werden.");
}

// The table is held as repair holds it: an instance that uses it now (an
// import writing into it) makes the restore wait a moment and then refuse.
bool holdSchool(TKVTableFileLock &lock, const QString &schoolFolder)
{
    const QString file = TdmData::TableFileOf(schoolFolder);
    return file.isEmpty() || lock.Acquire(file, TKVDatabase::BusyTimeoutMs);
}

void syncTree(const QString &folder)
{
    QDirIterator it(folder, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        SyncFolder(it.next());
    SyncFolder(folder);
}

} // namespace

TKVBackupContents ReadBackupContents(const QString &archive)
{
    TKVBackupContents contents;
    TKVZipReader reader;
    if (!reader.open(archive)) {
        contents.error = unusableBackup();
        return contents;
    }
    const QList<TKVZipEntry> &entries = reader.entries();
    contents.comment = reader.comment();
    contents.entries = int(entries.size());
    const TKVEntryPlan plan = planEntries(entries);
    if (!plan.error.isEmpty()) {
        contents.error = plan.error;
        return contents;
    }
    contents.database = databaseOf(entries.first().name);
    contents.encrypted = std::any_of(entries.begin(), entries.end(), [](const TKVZipEntry &entry) { return entry.encrypted; });
    return contents;
}

TKVRestoreOutcome RestoreBackup(const TKVRestoreRequest &request, TKVProgress &progress)
{
    TKVRestoreOutcome outcome;
    if (!isSchoolFolder(request.database)) {
        outcome.status = TKVRestoreOutcome::Refused;
        outcome.error = TdmData::IsSchoolName(request.database)
            ? QStringLiteral("\"") + request.database + QStringLiteral("\" ist ein Ordner des Programms und kann keine Schule sein.")
            : TdmData::SchoolNameError(request.database);
        return outcome;
    }
    RecoverInterruptedRestores(request.dataFolder);

    TKVZipReader reader;
    if (!reader.open(request.archive, request.password)) {
        outcome.error = unusableBackup();
        return outcome;
    }
    const TKVEntryPlan plan = planEntries(reader.entries());
    if (!plan.error.isEmpty()) {
        outcome.status = TKVRestoreOutcome::Refused;
        outcome.error = plan.error;
        return outcome;
    }

    // An existing school keeps the spelling of its folder.
    const QString existing = RealFileName(JoinPath(request.dataFolder, request.database));
    const QString schoolName = existing.isEmpty() ? request.database : existing;
    const QString school = JoinPath(request.dataFolder, schoolName);
    const QString staging = restoreFolder(request.dataFolder, schoolName, kNewSuffix);
    const QString aside = restoreFolder(request.dataFolder, schoolName, kOldSuffix);
    const auto fail = [&](TKVRestoreOutcome::Status status, const QString &error) {
        DeleteFolderSilent(staging);
        progress.finish();
        outcome.status = status;
        outcome.error = error;
        return outcome;
    };

    TKVTableFileLock held;
    if (!holdSchool(held, school)) {
        outcome.status = TKVRestoreOutcome::Refused;
        outcome.error = inUse(schoolName);
        return outcome;
    }
    if (!ForceFolder(staging))
        return fail(TKVRestoreOutcome::Failed, QStringLiteral("Im Datenordner kann nicht geschrieben werden."));
    const int count = int(plan.files.size());
    progress.start(QStringLiteral("Dateien werden wiederhergestellt"), count + 2);
    QSet<QString> restored;
    for (const QString &folder : plan.folders)
        ForceFolder(JoinPath(staging, folder));
    for (int i = 0; i < count; ++i) {
        const auto &[index, path] = plan.files[i];
        if (!progress.step(i, path))
            return fail(TKVRestoreOutcome::Cancelled, {});
        const QString target = JoinPath(staging, path);
        // Each file is checked against its CRC as it is read and is on the disk when extract() returns.
        if (!ForceFolder(QFileInfo(target).absolutePath()) || !reader.extract(index, target)) {
            if (reader.fault() == TKVZipFault::Password)
                return fail(TKVRestoreOutcome::WrongPassword, QStringLiteral("Das Kennwort der Sicherungsdatei ist falsch."));
            if (reader.fault() == TKVZipFault::Io) // the archive was read, the data folder took no more (a full disk)
                return fail(TKVRestoreOutcome::Failed, WithReason(QStringLiteral("Die Datenbank konnte nicht in den Datenordner geschrieben werden."),
                                                                  reader.errorString()));
            return fail(TKVRestoreOutcome::Failed, WithReason(QStringLiteral("Die Sicherungsdatei konnte nicht vollständig gelesen werden."),
                                                              reader.errorString()));
        }
        restored.insert(path.toLower());
    }
    if (!progress.step(count))
        return fail(TKVRestoreOutcome::Cancelled, {});
    const bool hadSchool = QFileInfo(school).isDir();
    if (hadSchool && !keepOtherFiles(school, staging, restored))
        return fail(TKVRestoreOutcome::Failed, QStringLiteral("Die übrigen Dateien der Datenbank konnten nicht übernommen werden."));
    syncTree(staging);

    // The swap: from here on the old school is kept aside until the new one has its name.
    // Windows renames no folder with an open file: the lock goes just before.
    held.Release();
    if (hadSchool && !QDir().rename(school, aside))
        return fail(TKVRestoreOutcome::Failed, inUse(schoolName));
    SyncFolder(request.dataFolder);
    progress.step(count + 1);
    if (!QDir().rename(staging, school)) {
        if (hadSchool)
            QDir().rename(aside, school);
        SyncFolder(request.dataFolder);
        return fail(TKVRestoreOutcome::Failed, QStringLiteral("Die Datenbank ") + schoolName
                                                   + QStringLiteral(" konnte nicht ersetzt werden."));
    }
    SyncFolder(request.dataFolder);
    progress.step(count + 2);
    DeleteFolderSilent(aside);
    progress.finish();
    outcome.status = TKVRestoreOutcome::Done;
    return outcome;
}

void RecoverInterruptedRestores(const QString &dataFolder)
{
    const QDir dir(dataFolder);
    const QStringList left = dir.entryList({kRestoreMark + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : left) {
        const QString folder = JoinPath(dataFolder, name);
        if (name.endsWith(kOldSuffix)) {
            const QString school = JoinPath(dataFolder, name.mid(kRestoreMark.size()).chopped(kOldSuffix.size()));
            // Cut off between the renames: the old school goes back (or stays aside
            // for the next start when it cannot). After them it is no longer needed.
            if (!QFileInfo::exists(school)) {
                QDir().rename(folder, school);
                continue;
            }
        }
        DeleteFolderSilent(folder);
    }
    if (!left.isEmpty())
        SyncFolder(dataFolder);
}
