#include "document/KVPartFolder.h"

#include "core/KVProcessLives.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QRegularExpression kPartFolder(QStringLiteral("^\\..*\\.parts-(\\d+)-[^/\\\\]+$"));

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
        if (match.hasMatch() && !ProcessLives(match.captured(1).toLongLong()))
            QDir(QDir(folder).filePath(name)).removeRecursively();
    }
}
