#include "exchange/KVFileStage.h"

#include "exchange/KVExchangeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

const QString kStageSuffix = QStringLiteral(".kvneu");
const QString kBackupSuffix = QStringLiteral(".kvalt");

[[noreturn]] void cannotWrite(const QString &target)
{
    throw TKVExchangeError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(QDir::toNativeSeparators(target)));
}

// Renaming within one folder replaces the target in one step.
bool replace(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(from.toStdU16String(), to.toStdU16String(), error);
    return !error;
}

} // namespace

TKVFileStage::~TKVFileStage()
{
    restore();
    for (const TKVStagedFile &file : std::as_const(m_files))
        QFile::remove(file.copy);
}

void TKVFileStage::Stage(const QString &source, const QString &target)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString copy = target + kStageSuffix;
    QFile::remove(copy);
    if (!QFile::copy(source, copy))
        cannotWrite(target);
    m_files.append({copy, target, QString(), false});
}

void TKVFileStage::Swap()
{
    for (TKVStagedFile &file : m_files) {
        // The backup is a copy, so that the target is replaced in one step and never missing.
        if (QFileInfo::exists(file.target)) {
            file.backup = file.target + kBackupSuffix;
            QFile::remove(file.backup);
            if (!QFile::copy(file.target, file.backup)) {
                restore();
                cannotWrite(file.target);
            }
        }
        if (!replace(file.copy, file.target)) {
            restore();
            cannotWrite(file.target);
        }
        file.placed = true;
    }
}

void TKVFileStage::Finish()
{
    for (TKVStagedFile &file : m_files) {
        if (!file.backup.isEmpty())
            QFile::remove(file.backup);
        file.backup.clear();
        file.placed = false;
    }
}

void TKVFileStage::restore()
{
    for (auto file = m_files.rbegin(); file != m_files.rend(); ++file) {
        if (file->placed && file->backup.isEmpty())
            QFile::remove(file->target); // it was not there before
        else if (file->placed)
            replace(file->backup, file->target); // a backup that cannot be put back stays beside the target
        else if (!file->backup.isEmpty())
            QFile::remove(file->backup); // made, but the target was not replaced
        file->backup.clear();
        file->placed = false;
    }
}
