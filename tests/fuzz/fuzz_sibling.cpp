// Fuzz target for the import from a sibling program's school: the bytes are
// its pupil table and its report-card table (two SQLite files). The first
// byte chooses the program and the level, the next two hold the length of
// the pupil table (little-endian), the report-card table follows. Opening
// may refuse a file that is no database; reading then either imports into
// the scratch school or refuses with a German message.

#include "KVFuzzSchool.h"
#include "core/KVProgress.h"
#include "core/db/KVDbError.h"
#include "exchange/KVExchangeError.h"
#include "exchange/KVSiblingImport.h"

#include <QDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

const TKVSiblingProgram &programOf(uint8_t choice)
{
    switch (choice % 4) {
    case 0:
        return SiblingSchuelerdatei();
    default:
        return SiblingZeugnis(4 + choice % 4);
    }
}

void refuseWithText(const QString &message)
{
    if (message.isEmpty())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data) + 3, qsizetype(size - 3));
    const qsizetype split = data[1] | data[2] << 8;
    const QString folder = QDir(KVFuzzSchool::Scratch()).filePath(QStringLiteral("Grundschule"));
    QDir().mkpath(folder);
    KVFuzzSchool::ScratchFile(QStringLiteral("Grundschule/schueler.dat"), bytes.left(split));
    KVFuzzSchool::ScratchFile(QStringLiteral("Grundschule/zeugnisse.dat"), bytes.mid(split));

    TKVSiblingImportOptions options;
    options.schoolYear = QStringLiteral("2003/2004");
    options.level = data[0] & 4 ? 0 : 4;
    options.avSv = true;
    for (bool &halfYear : options.halfYears)
        halfYear = true;
    std::unique_ptr<TKVSiblingImport> import;
    try {
        import = std::make_unique<TKVSiblingImport>(programOf(data[0]), folder, QString(), options);
    } catch (const TKVDbError &error) {
        refuseWithText(error.Message());
        return 0;
    } catch (const TKVExchangeError &error) {
        refuseWithText(error.Message());
        return 0;
    }
    TKVNoProgress progress;
    try {
        import->QuestionText();
        import->Import(KVFuzzSchool::Data(), progress);
    } catch (const TKVExchangeError &error) {
        refuseWithText(error.Message());
    }
    KVFuzzSchool::Empty();
    return 0;
}
