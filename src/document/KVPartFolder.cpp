#include "document/KVPartFolder.h"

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

namespace {

const QRegularExpression kPartFolder(QStringLiteral("^\\..*\\.parts-(\\d+)-[^/\\\\]+$"));

bool processLives(qint64 pid)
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

} // namespace

KVPartFolder::KVPartFolder(const QString &file)
    : m_folder(QFileInfo(file).absoluteDir().filePath(QLatin1Char('.') + QFileInfo(file).fileName()
                                                      + QStringLiteral(".parts-")
                                                      + QString::number(QCoreApplication::applicationPid())
                                                      + QStringLiteral("-XXXXXX")))
{
    removeStale(QFileInfo(file).absolutePath());
}

void KVPartFolder::removeStale(const QString &folder)
{
    const QStringList entries = QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : entries) {
        const QRegularExpressionMatch match = kPartFolder.match(name);
        if (match.hasMatch() && !processLives(match.captured(1).toLongLong()))
            QDir(QDir(folder).filePath(name)).removeRecursively();
    }
}
