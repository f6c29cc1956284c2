// Fuzz target for the ZIP layer's reader and the restore's check of a
// backup's entries: whatever the bytes, every entry is read and checked, the
// archive is restored into a scratch data folder, and nothing may land
// outside the school folder the backup names (nor stay behind hidden).

#include "core/KVProgress.h"
#include "core/KVZip.h"
#include "safety/KVRestore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fault(const char *what, const QString &detail)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::abort();
}

// A path the extraction may join to a folder: relative, without "..", "."
// or empty parts.
void checkSafePath(const QString &entryName)
{
    const QString path = KVZipEntryName::SafeRelativePath(entryName);
    if (path.isNull())
        return;
    if (path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\')) || QDir::cleanPath(path) != path
        || path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        fault("unsafe entry path", entryName + QStringLiteral(" -> ") + path);
}

void readEveryEntry(const QString &archive)
{
    TKVZipReader reader;
    if (!reader.open(archive))
        return;
    reader.comment();
    for (int index = 0; index < reader.entries().size(); ++index) {
        checkSafePath(reader.entries().at(index).name);
        QByteArray bytes;
        reader.read(index, bytes);
    }
    TKVNoProgress progress;
    reader.verify(progress, 0, 100);
}

// After the restore the data folder holds at most the school, and the
// scratch folder nothing new.
void checkRestoreStayedInside(const QString &scratch, const QString &dataFolder, const QString &school)
{
    QDirIterator top(scratch, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (top.hasNext()) {
        const QString name = QFileInfo(top.next()).fileName();
        if (name != QLatin1String("backup.zip") && name != QLatin1String("Daten"))
            fault("written outside the data folder", name);
    }
    QDirIterator data(dataFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (data.hasNext()) {
        const QString name = QFileInfo(data.next()).fileName();
        if (name != school)
            fault("left in the data folder", name);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir scratch;
    const QString archive = QDir(scratch.path()).filePath(QStringLiteral("backup.zip"));
    QFile file(archive);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        fault("cannot write", archive);
    file.close();

    readEveryEntry(archive);

    const TKVBackupContents contents = ReadBackupContents(archive);
    if (contents.error.isEmpty() == contents.database.isEmpty())
        fault("contents without school or reason", contents.database + contents.error);
    const QString dataFolder = QDir(scratch.path()).filePath(QStringLiteral("Daten"));
    QDir().mkpath(dataFolder);
    const QString school = contents.database.isEmpty() ? QStringLiteral("Schule") : contents.database;
    TKVNoProgress progress;
    const TKVRestoreOutcome outcome = RestoreBackup({archive, QString(), dataFolder, school}, progress);
    if (!outcome.Succeeded() && outcome.status != TKVRestoreOutcome::Cancelled && outcome.error.isEmpty())
        fault("a failed restore without reason", school);
    if (outcome.Succeeded() && !QFileInfo(QDir(dataFolder).filePath(school)).isDir())
        fault("restored without a school folder", school);
    checkRestoreStayedInside(scratch.path(), dataFolder, school);
    QDir(dataFolder).removeRecursively();
    return 0;
}
