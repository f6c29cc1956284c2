#include "core/KVPaths.h"

#include "core/KVIniFile.h"
#include "core/KVPrompt.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>
#endif

QString IncludeBackslash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        return path;
    return path + QLatin1Char('/');
}

QString JoinPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    if (name.isEmpty())
        return folder;
    QString tail = name;
    while (tail.startsWith(QLatin1Char('/')) || tail.startsWith(QLatin1Char('\\')))
        tail.remove(0, 1);
    return IncludeBackslash(folder) + tail;
}

QString ParentFolder(const QString &folder)
{
    QString path = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    return IncludeBackslash(path.left(slash));
}

QString SpecialFolder(TKVSpecialFolder id)
{
    QString path;
    switch (id) {
    case TKVSpecialFolder::AppData:
        path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        break;
    case TKVSpecialFolder::Documents:
        path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (path.isEmpty()) // the shell sometimes answers the second time only
            path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        break;
    case TKVSpecialFolder::Desktop:
        path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        break;
    case TKVSpecialFolder::Temp:
        path = QDir::tempPath();
        break;
    }
    return IncludeBackslash(path);
}

QString CurrentUserName()
{
    const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    return user.isEmpty() ? QStringLiteral("user") : user;
}

bool ForceFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    QDir().mkpath(path);
    return QFileInfo(path).isDir();
}

QString RealFileName(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.fileName();
    // Look the name up without regard to case, as on the file systems of Windows.
    const QDir dir = info.dir();
    const QStringList entries = dir.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return entry;
    return QString();
}

bool DeleteToRecycleBin(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Without the user's data folder Qt makes its trash in the working folder.
    ForceFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
#endif
    QString unused;
    if (QFile::moveToTrash(path, &unused))
        return true;
    // No trash on this system (for example a USB stick without one): delete for good.
    const QFileInfo info(path);
    return info.isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
}

void DeleteFolderSilent(const QString &path)
{
    if (!path.isEmpty())
        QDir(path).removeRecursively();
}

bool ClearReadOnly(const QString &file)
{
    QFile f(file);
    if (!f.exists())
        return false;
    const QFileDevice::Permissions perms = f.permissions();
    if (!(perms & QFileDevice::WriteOwner))
        f.setPermissions(perms | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    return QFileInfo(file).isWritable();
}

bool ClearReadOnlyTree(const QString &folder)
{
    bool all = true;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        all = ClearReadOnly(it.next()) && all;
    return all;
}

void FindFiles(const QString &folder, const QString &mask, QStringList &list, bool relative)
{
    const QString base = IncludeBackslash(folder);
    std::function<void(const QString &)> visit = [&](const QString &dirPath) {
        const QDir dir(dirPath);
        // Sub-folders first, then the files of this folder.
        const QStringList subFolders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (const QString &sub : subFolders)
            if (!sub.startsWith(QLatin1Char('.')))
                visit(JoinPath(dirPath, sub));
        const QStringList files = dir.entryList({mask}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString &name : files) {
            const QString full = JoinPath(dirPath, name);
            list.prepend(relative ? full.mid(base.size()) : full);
        }
    };
    visit(base);
}

QString DataResourcePath(const QString &name)
{
    // Resources live below ":/data"; their names are not case-sensitive.
    const QDir resources(QStringLiteral(":/data"));
    for (const QString &entry : resources.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return resources.filePath(entry);
    return {};
}

bool ExtractDataResource(const QString &name, const QString &file)
{
    const QString found = DataResourcePath(name);
    if (found.isEmpty() || !ForceFolder(QFileInfo(file).absolutePath()))
        return false;
    QFile source(found);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    if (QFileInfo::exists(file)) {
        ClearReadOnly(file);
        QFile::remove(file);
    }
    QFile target(file);
    return target.open(QIODevice::WriteOnly) && target.write(source.readAll()) == source.size();
}

bool CopyResourceFolder(const QString &resourceFolder, const QString &targetFolder)
{
    bool all = true;
    QDirIterator it(resourceFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = source.mid(IncludeBackslash(resourceFolder).size());
        const QString target = JoinPath(targetFolder, relative);
        if (!ForceFolder(QFileInfo(target).absolutePath())) {
            all = false;
            continue;
        }
        if (QFileInfo::exists(target)) {
            ClearReadOnly(target);
            QFile::remove(target);
        }
        if (!QFile::copy(source, target)) {
            all = false;
            continue;
        }
        // Files copied out of the resources are read-only; the user may adapt them.
        ClearReadOnly(target);
    }
    return all;
}

bool RunProgram(const QString &file, const QStringList &parameters)
{
    if (!QFileInfo::exists(file)) {
        KVPrompt().message(QStringLiteral("Das ausgewählte Programm wurde nicht gefunden.\r\r") + file);
        return false;
    }
    const QFileInfo info(file);
    const bool started = info.isExecutable() && !info.isDir() && info.suffix().isEmpty()
        ? QProcess::startDetached(file, parameters)
        : QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    if (!started)
        KVPrompt().message(QStringLiteral("Kann Program : ") + file + QStringLiteral(" nicht starten !!! "));
    return started;
}

bool CheckWriteAccess(const QString &folder, bool warn)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    const QString probe = JoinPath(folder, QStringLiteral("test.tmp"));
    bool ok = false;
    {
        TKVIniFile ini(probe);
        ini.WriteString(QStringLiteral("P"), QStringLiteral("M"), QStringLiteral("1"));
        ok = ini.UpdateFile();
    }
    if (QFileInfo::exists(probe))
        QFile::remove(probe);
    if (!ok && warn) {
        TKVTaskDialog dialog;
        dialog.title = QStringLiteral("Achtung");
        dialog.icon = TKVPromptIcon::Shield;
        dialog.instruction = QStringLiteral("Dateizugriff verweigert (ungenügende Zugriffsrechte)");
        dialog.content = QStringLiteral(
            "Sie haben eine Funktion aufgerufen, die Dateien in einem Ordner ändern möchte, für den Sie keine Zugriffsrechte besitzen.<br><br>"
            "Die gewünschte Änderung kann nicht durchgeführt werden.<br><br>"
            "<b>Zum Ausführen der Funktion muss das Programm von einem Administrator oder Windowsbenutzer mit entsprechender Berechtigung gestartet werden.</b><br><br><br>")
            + folder;
        KVPrompt().taskDialog(dialog);
    }
    return ok;
}

bool IsProgramDataFolder(const QString &name)
{
    for (const char *own : {"Backup", "Formulare", "Download"})
        if (name.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool CommitDurably(QSaveFile &file)
{
    if (!file.commit())
        return false;
    SyncFolder(QFileInfo(file.fileName()).absolutePath());
    return true;
}

void SyncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return;
    ::fsync(handle);
    ::close(handle);
#else
    Q_UNUSED(folder) // NTFS journals its folder entries itself
#endif
}

QString ReplaceFileDurably(const QString &newFile, const QString &target)
{
    {
        QFile file(newFile);
        if (!file.open(QIODevice::ReadWrite))
            return file.errorString();
#ifdef Q_OS_UNIX
        if (::fsync(file.handle()) != 0)
            return QString::fromLocal8Bit(std::strerror(errno));
#endif
    }
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(newFile.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error)
        return QString::fromLocal8Bit(error.message().c_str());
    SyncFolder(QFileInfo(target).absolutePath());
    return {};
}

bool SyncFile(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        return false;
#ifdef Q_OS_UNIX
    return ::fsync(f.handle()) == 0;
#elif defined(Q_OS_WIN)
    return FlushFileBuffers(HANDLE(_get_osfhandle(f.handle()))) != 0;
#else
    return true;
#endif
}
