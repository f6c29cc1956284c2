// Data exchange with 10 000 pupils: the XML exchange file and the dBase file,
// each exported, imported into an empty school (inserts) and imported again
// (every pupil found and updated). Target: each step under 2 s.

#include "KVBenchSchool.h"

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVProgress.h"
#include "exchange/KVDbaseExport.h"
#include "exchange/KVDbaseImport.h"
#include "exchange/KVXmlExport.h"
#include "exchange/KVXmlImport.h"
#include "model/Data.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <functional>

namespace {

// A smaller number as the first argument serves a profiler (callgrind).
int kPupils = 10000;
constexpr qint64 kTargetMs = 2000;
const QString kSchool = QStringLiteral("Benchmark");

bool measure(const char *step, const std::function<int()> &run)
{
    QElapsedTimer timer;
    timer.start();
    // The processor time beside the elapsed time: on a busy machine it shows what the step itself costs.
    const std::clock_t cpuStart = std::clock();
    const int count = run();
    const qint64 ms = timer.elapsed();
    const long long cpuMs = (std::clock() - cpuStart) * 1000LL / CLOCKS_PER_SEC;
    const bool ok = ms < kTargetMs && count == kPupils;
    std::printf("%-36s %6lld ms (cpu %6lld ms)  %5d pupils  %s\n", step, static_cast<long long>(ms), cpuMs, count,
                ok ? "ok" : "TOO SLOW OR WRONG");
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc > 1)
        kPupils = std::max(1, QString::fromLocal8Bit(argv[1]).toInt());
    QTemporaryDir dir;
    TKVProg prog(JoinPath(dir.path(), QStringLiteral("laufbahnempfehlung")));
    if (!CreateBenchmarkSchool(prog, dir.path(), kSchool, kPupils)) {
        std::fprintf(stderr, "The benchmark school could not be made.\n");
        return 1;
    }
    TdmData data(prog);
    SetDataModule(&data);
    prog.DatabaseName = kSchool;
    if (!data.OpenSchool())
        return 1;
    TKVNoProgress progress;
    const QString xml = dir.filePath(QStringLiteral("schueler.xml"));
    const QString dbf = dir.filePath(QStringLiteral("laufbahn.dbf"));
    const auto imported = [](const TKVImportCounts &counts) { return counts.inserted + counts.updated; };
    bool ok = true;
    try {
        ok &= measure("XML export", [&] { return ExportXml(data, QStringLiteral("<alle>"), xml, progress); });
        data.EmptyStudentTable();
        ok &= measure("XML import into an empty school", [&] { return imported(ImportXml(data, xml, progress)); });
        ok &= measure("XML import again (updates)", [&] { return imported(ImportXml(data, xml, progress)); });
        data.SetStudentFilter(QString());
        ok &= measure("dBase export", [&] { return ExportDbase(data.tbDaten(), dbf, TKVCodePage::Oem850, progress); });
        data.EmptyStudentTable();
        ok &= measure("dBase import into an empty school",
                      [&] { return imported(ImportDbase(data, dbf, {QStringLiteral("2014/2015")}, progress)); });
        ok &= measure("dBase import again (updates)",
                      [&] { return imported(ImportDbase(data, dbf, {QStringLiteral("2014/2015")}, progress)); });
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::printf("XML file %lld KB, dBase file %lld KB\n", static_cast<long long>(QFileInfo(xml).size() / 1024),
                static_cast<long long>(QFileInfo(dbf).size() / 1024));
    return ok ? 0 : 1;
}
