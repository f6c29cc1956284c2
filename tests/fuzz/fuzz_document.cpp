// libFuzzer entry for the document readers: whatever the bytes, reading
// (native format, RTF, HTML or plain text by detection) and writing back
// must neither crash nor hang.

#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    KVDocument document;
    KVDocumentIO::read(bytes, document);
    for (const KVDocumentFormat format : {KVDocumentFormat::Native, KVDocumentFormat::Rtf}) {
        KVDocument again;
        KVDocumentIO::read(KVDocumentIO::write(document, format), again);
    }
    return 0;
}
