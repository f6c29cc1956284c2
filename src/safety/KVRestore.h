#pragma once
// Restoring a school from a backup without ever leaving it half replaced
// and never while another program instance has the school open:
// the archive is extracted into a hidden folder beside the school and checked
// entry by entry (CRC); only then the school folder is swapped in with two
// renames, the old folder kept until the new one has its name. A restore that
// is cancelled, fails or is killed leaves the old school; the hidden folders of
// a killed one are cleared up by RecoverInterruptedRestores, which puts the old
// school back when the swap was cut in the middle.

#include <QString>

class TKVProgress;

// What a backup holds, read from its directory. The database is the folder of
// the first entry; empty when the file is no archive, has no entries, or an
// entry would lead outside that folder (then error says why).
struct TKVBackupContents
{
    QString database;
    QString comment;
    bool encrypted = false;
    int entries = 0;
    QString error;
};

TKVBackupContents ReadBackupContents(const QString &archive);

struct TKVRestoreOutcome
{
    enum Status { Done, Cancelled, Refused, WrongPassword, Failed };
    Status status = Failed;
    QString error; // German, for Refused and Failed
    bool Succeeded() const { return status == Done; }
};

struct TKVRestoreRequest
{
    QString archive;
    QString password;   // of an encrypted backup
    QString dataFolder;
    QString database;   // the school to restore into: the archive's, or another name
};

TKVRestoreOutcome RestoreBackup(const TKVRestoreRequest &request, TKVProgress &progress);

// Puts back schools whose restore was cut off between the two renames and
// removes what killed restores left (at start and before each restore).
void RecoverInterruptedRestores(const QString &dataFolder);
