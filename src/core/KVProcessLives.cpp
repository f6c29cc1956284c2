#include "core/KVProcessLives.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <signal.h>
#endif

bool ProcessLives(qint64 pid)
{
#ifdef Q_OS_WIN
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
#else
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#endif
}

QString PartNameTemplate(const QString &target)
{
    const QFileInfo info(target);
    return info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".parts-")
                                       + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX"));
}

void RemoveDeadParts(const QString &folder)
{
    // A scratch file beside a part (libzip writes "<part>.XXXXXX") goes with it.
    static const QRegularExpression part(QStringLiteral("^\\..+\\.parts-(\\d+)-[^/\\\\]{6}"));
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList({QStringLiteral(".*.parts-*")},
                                                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                    QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        const QRegularExpressionMatch match = part.match(entry.fileName());
        if (!match.hasMatch() || ProcessLives(match.captured(1).toLongLong()))
            continue;
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}
