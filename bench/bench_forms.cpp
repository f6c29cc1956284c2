// The command "pdf" as a user runs it: a school of 1 000 pupils in four
// classes, each with guardians, dates and a justification long enough for a
// second page, and the delivered recommendation form (F3b), merged for one
// class and for the whole school year into one PDF file each, and for the
// whole school year into one PDF file per pupil in a ZIP file.
// Targets: 1 000 pupils in under 3 s and 200 MB, time growing linearly; one
// PDF per pupil (--per-pupil) for 1 000 pupils in under 4 s.

#include "KVBenchForms.h"
#include "KVBenchSchool.h"

#include "core/KVCommandLine.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "forms/KVFormCommands.h"
#include "model/Data.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kPupils = 1000;
const QString kSchool = QStringLiteral("Benchmark");
const QString kForm = QStringLiteral("F3b Deredozidivozidivevirev");

struct Run
{
    qint64 milliseconds;
    int code;
    QString output;
};

Run writePdf(TKVProg &prog, const QStringList &options, const QString &file)
{
    QString output;
    QTextStream out(&output);
    QTextStream err(stderr);
    QElapsedTimer timer;
    timer.start();
    const int code = RunCommandLine(ParseStartOptions(QStringList{QStringLiteral("pdf"), QStringLiteral("--school"), kSchool,
                                                                  QStringLiteral("--template"), kForm,
                                                                  QStringLiteral("-o"), file} + options),
                                    prog, out, err);
    return {timer.elapsed(), code, output.trimmed()};
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    TKVProg prog(JoinPath(dir.path(), QStringLiteral("laufbahnempfehlung")));
    if (!CreateBenchmarkSchool(prog, dir.path(), kSchool, kPupils)) {
        std::fprintf(stderr, "The benchmark school could not be made.\n");
        return 1;
    }
    RegisterFormCommands();

    const Run oneClass = writePdf(prog, {QStringLiteral("--class"), QStringLiteral("4a")}, dir.filePath(QStringLiteral("4a.pdf")));
    const Run all = writePdf(prog, {}, dir.filePath(QStringLiteral("alle.pdf")));
    const Run perPupil = writePdf(prog, {QStringLiteral("--per-pupil")}, dir.filePath(QStringLiteral("alle.zip")));
    const long megabytes = PeakMegabytes();

    std::printf("one class (%d pupils): %5lld ms  %s\n", kPupils / 4, oneClass.milliseconds, qPrintable(oneClass.output));
    std::printf("all (%d pupils):       %5lld ms  %s\n", kPupils, all.milliseconds, qPrintable(all.output));
    std::printf("PDF per pupil (%d pupils): %5lld ms  %s (%lld kB)\n", kPupils, perPupil.milliseconds,
                qPrintable(perPupil.output), QFileInfo(dir.filePath(QStringLiteral("alle.zip"))).size() / 1024);
    std::printf("per pupil: %.2f ms (one class), %.2f ms (all), %.2f ms (PDF per pupil)\n",
                double(oneClass.milliseconds) / (kPupils / 4), double(all.milliseconds) / kPupils,
                double(perPupil.milliseconds) / kPupils);
    std::printf("peak memory: %ld MB\n", megabytes);
    const bool ok = oneClass.code == 0 && all.code == 0 && all.output.contains(QStringLiteral("2000 Seiten"))
                    && all.milliseconds < 3000 && megabytes < 200 && perPupil.code == 0
                    && perPupil.output.contains(QStringLiteral("1000 PDF-Dateien")) && perPupil.milliseconds < 4000;
    std::printf("%s (targets: under 3000 ms and 200 MB, 2 pages per pupil; PDF per pupil under 4000 ms)\n",
                ok ? "OK" : "MISSED");
    return ok ? 0 : 1;
}
