#pragma once
// Path and folder helpers. Every folder handed out by this program ends with the
// separator; internally the separator is always "/" (Qt maps it on Windows).

#include <QString>
#include <QStringList>

class QSaveFile;

enum class TKVSpecialFolder { AppData, Documents, Desktop, Temp };

QString IncludeBackslash(const QString &path);
QString JoinPath(const QString &folder, const QString &name);
QString ParentFolder(const QString &folder);
QString SpecialFolder(TKVSpecialFolder id);
// The login name of the user running the program ("user" when none is known).
QString CurrentUserName();
bool ForceFolder(const QString &path);
QString RealFileName(const QString &path);
bool DeleteToRecycleBin(const QString &path);
void DeleteFolderSilent(const QString &path);
bool ClearReadOnly(const QString &file);
bool ClearReadOnlyTree(const QString &folder);
void FindFiles(const QString &folder, const QString &mask, QStringList &list, bool relative);
// The path of a delivered data file inside the program (":/data/..."), found
// without regard to case; empty when there is none.
QString DataResourcePath(const QString &name);
bool ExtractDataResource(const QString &name, const QString &file);
bool CopyResourceFolder(const QString &resourceFolder, const QString &targetFolder);
bool RunProgram(const QString &file, const QStringList &parameters = {});
bool CheckWriteAccess(const QString &folder, bool warn);
// A sub-folder of the data folder that belongs to the program, not to a
// school: "Backup", "Formulare" and the form downloads, in any letter case.
bool IsProgramDataFolder(const QString &name);

// Gives a file written through QSaveFile its name for good: its content is on
// the disk before it takes the name (QSaveFile syncs it), and the folder's new
// entry after, so that a power cut leaves either the old file or the new one.
bool CommitDurably(QSaveFile &file);
// Writes a folder's entries to the disk after a rename, where the platform allows.
void SyncFolder(const QString &folder);
// Puts a finished file in place of another in one step (on Windows as well):
// its content reaches the disk first, the folder's entry after. Returns the
// system's reason when that failed, an empty text otherwise.
QString ReplaceFileDurably(const QString &newFile, const QString &target);
// Writes a file's content to the disk (before it is given its final place by a rename).
bool SyncFile(const QString &file);
