#include "exchange/KVFileStage.h"

#include "exchange/KVExchangeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

const QString kStageSuffix = QStringLiteral(".kvneu");

[[noreturn]] void cannotWrite(const QString &target)
{
    throw TKVExchangeError(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(QDir::toNativeSeparators(target)));
}

} // namespace

TKVFileStage::~TKVFileStage()
{
    for (const auto &[copy, target] : m_files)
        QFile::remove(copy);
}

void TKVFileStage::Stage(const QString &source, const QString &target)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString copy = target + kStageSuffix;
    QFile::remove(copy);
    if (!QFile::copy(source, copy))
        cannotWrite(target);
    m_files.append({copy, target});
}

void TKVFileStage::Commit()
{
    // Renaming within one folder replaces the target in one step.
    while (!m_files.isEmpty()) {
        const auto [copy, target] = m_files.first();
        std::error_code error;
        std::filesystem::rename(copy.toStdU16String(), target.toStdU16String(), error);
        if (error)
            cannotWrite(target);
        m_files.removeFirst();
    }
}
