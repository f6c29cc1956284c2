#include "exchange/KVWriteFailure.h"

#include "core/KVPrompt.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

// Less than this is left when a write failed for want of room.
constexpr qint64 kFullDisk = 1024 * 1024;

} // namespace

TKVExchangeError WriteFailure(const QString &fileName, const QString &systemReason)
{
    const QStorageInfo storage(QFileInfo(fileName).absolutePath());
    const QString reason = storage.isValid() && storage.bytesAvailable() < kFullDisk
        ? QStringLiteral("Auf dem Datenträger ist nicht genug Speicherplatz frei.")
        : systemReason;
    return TKVExchangeError(WithReason(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(QDir::toNativeSeparators(fileName)),
                                       reason));
}
