// Fuzz target for reading class files into the scratch school. An even first
// byte: the rest is the whole class file. An odd one: the rest is its class
// table, put into a class file as the export writes it (encrypted, marked),
// so that the table's reading is reached past the encryption. Either the
// pupils are taken or the file is refused with a German message.

#include "KVFuzzSchool.h"
#include "core/KVProg.h"
#include "core/KVProgress.h"
#include "core/KVZip.h"
#include "exchange/KVClassFile.h"
#include "exchange/KVExchangeError.h"
#include "model/Data.h"

#include <cstdint>
#include <cstdlib>

namespace {

QString classFileAround(const QByteArray &table)
{
    const QString fileName = KVFuzzSchool::ScratchFile(QStringLiteral("class.dat"), {});
    TKVZipWriter archive(fileName);
    archive.setEncryption(TKVZipEncryption::Pkware, ClassFilePassword(KVProg()));
    archive.setComment(ClassFileComment);
    if (!archive.addData(ClassTableEntry, table) || !archive.close())
        std::abort();
    return fileName;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QString fileName = data[0] % 2 ? classFileAround(bytes) : KVFuzzSchool::ScratchFile(QStringLiteral("class.dat"), bytes);
    TKVNoProgress progress;
    try {
        ImportClassFile(KVFuzzSchool::Data(), fileName, {true, true, true}, progress);
    } catch (const TKVExchangeError &error) {
        if (error.Message().isEmpty())
            std::abort();
    }
    KVFuzzSchool::Empty();
    return 0;
}
