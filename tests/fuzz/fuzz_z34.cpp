// Fuzz target for the import of old report-card files (*.z34): any bytes are
// either imported into the scratch school or refused with a German message.

#include "KVFuzzSchool.h"
#include "core/KVProgress.h"
#include "exchange/KVExchangeError.h"
#include "exchange/KVSZ4Import.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString file = KVFuzzSchool::ScratchFile(QStringLiteral("input.z34"),
                                                   QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    TKVNoProgress progress;
    try {
        ImportSZ4File(KVFuzzSchool::Data(), file, QStringLiteral("2003/2004"), progress);
    } catch (const TKVExchangeError &error) {
        if (error.Message().isEmpty())
            std::abort();
    }
    KVFuzzSchool::Empty();
    return 0;
}
