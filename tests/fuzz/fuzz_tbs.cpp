// Fuzz target for the text-module file reader: any bytes are either refused
// or give modules that are written and read back unchanged.

#include "textmodules/KVTbsFormat.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<std::vector<TKVTextbaustein>> modules = DecodeTbs(bytes);
    if (modules && DecodeTbs(EncodeTbs(*modules)) != modules)
        std::abort();
    return 0;
}
