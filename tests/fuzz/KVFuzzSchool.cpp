#include "KVFuzzSchool.h"

#include "KVSampleSchoolFixture.h"
#include "core/db/KVDatabase.h"
#include "model/Data.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

struct TKVFuzzState
{
    TKVFuzzState()
    {
        if (!school.Open() || !scratch.isValid()) {
            std::fprintf(stderr, "the scratch school cannot be made\n");
            std::abort();
        }
        school.data().Database().Execute(QStringLiteral("DELETE FROM laufbahnempfehlung"));
    }
    int argc = 1;
    char name[16] = "kvfuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    TKVSampleSchoolFixture school;
    QTemporaryDir scratch;
};

TKVFuzzState &state()
{
    static TKVFuzzState fuzzState;
    return fuzzState;
}

} // namespace

TdmData &KVFuzzSchool::Data()
{
    return state().school.data();
}

QString KVFuzzSchool::Scratch()
{
    return state().scratch.path();
}

QString KVFuzzSchool::ScratchFile(const QString &name, const QByteArray &bytes)
{
    const QString fileName = QDir(Scratch()).filePath(name);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "%s cannot be written\n", qPrintable(fileName));
        std::abort();
    }
    return fileName;
}

void KVFuzzSchool::Empty()
{
    Data().Database().Execute(QStringLiteral("DELETE FROM laufbahnempfehlung"));
}
