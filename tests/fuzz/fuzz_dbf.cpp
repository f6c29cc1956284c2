// Fuzz target for the dBase reader: any bytes are either refused with a
// German message or give records whose every field can be read. The first
// byte chooses where the table ends and the memo file begins.

#include "exchange/KVDbfReader.h"
#include "exchange/KVExchangeError.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const qsizetype split = bytes.size() * data[0] / 255;
    try {
        const TKVDbfReader reader(bytes.left(split), bytes.mid(split), data[0] % 2 ? TKVCodePage::Oem850 : TKVCodePage::Windows1252);
        for (int record = 0; record < reader.RecordCount(); ++record) {
            reader.IsDeleted(record);
            for (int field = 0; field < int(reader.Fields().size()); ++field)
                reader.Text(record, field);
        }
    } catch (const TKVExchangeError &error) {
        if (error.Message().isEmpty())
            std::abort();
    }
    return 0;
}
