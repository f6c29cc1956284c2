#pragma once
// Backups of a school: every file of its folder that belongs to the school,
// in a ZIP archive with the program's comment, each stored under its path
// relative to the data folder ("Musterschule/laufbahnempfehlung.dat"). The
// archive is written beside its target and takes the name only when it is
// complete and has been read back and checked.

#include <QDateTime>
#include <QString>
#include <QStringList>

class TKVProgress;
class TKVProg;

// The file masks of the files that make up a school.
const QStringList &BackupMasks();

// The entries of a school's backup: paths relative to the data folder, with
// "/", sorted; hidden, system and read-only files included.
QStringList BackupEntries(const QString &dataFolder, const QString &database);

// "DAZ_Musterschule_20240131_1415.zip".
QString ProposedBackupName(const QString &prefix, const QString &database, const QDateTime &when);

// The folder backups go to: the chosen backup folder when it exists, else
// "Backup" in the data folder (created when missing).
QString BackupFolderOf(const TKVProg &prog);
// Asks where the backup of database goes (title: the dialog's caption),
// proposing the backup folder and the proposed name; ".zip" is added to a
// name without extension. Empty when the user cancelled.
QString AskBackupFileName(const TKVProg &prog, const QString &database, const QString &title);

struct TKVBackupOutcome
{
    enum Status { Done, Cancelled, NoFiles, Failed };
    Status status = Failed;
    int files = 0;       // files stored
    QString error;       // German, for Failed
    bool Succeeded() const { return status == Done; }
};

struct TKVBackupRequest
{
    QString dataFolder;
    QString database;
    QString comment;
    QString archive;     // the file to write; an existing one is replaced only by a complete backup
    QString password;    // empty: not encrypted; else AES-256
};

TKVBackupOutcome MakeBackup(const TKVBackupRequest &request, TKVProgress &progress);

// Tells the user how a backup ended (a write or check error first, then the
// result dialog); true when it succeeded.
bool ReportBackup(const TKVBackupOutcome &outcome, const QString &archive);
