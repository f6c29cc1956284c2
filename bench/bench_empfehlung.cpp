// Opening the recommendation window on a pupil whose justification fills two
// pages: from the call until the window is shown and its first events have run.
// Target: under 150 ms.

#include "KVBenchSchool.h"

#include "core/KVConsolePrompts.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "entry/fEmpfehlung.h"
#include "model/Data.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRuns = 15;

// About 900 words in 40 paragraphs: two pages of the form.
QString twoPageJustification()
{
    KVDocument text;
    QTextCursor cursor(text.body());
    for (int paragraph = 0; paragraph < 40; ++paragraph) {
        if (paragraph > 0)
            cursor.insertBlock();
        cursor.insertText(QStringLiteral("Greta arbeitet sorgfältig und ausdauernd, beteiligt sich rege am Unterricht "
                                         "und zeigt in Mathematik und Deutsch gute Leistungen (%1).").arg(paragraph));
    }
    return KVDocumentIO::toText(text);
}

// Milliseconds from the call until the shown window handles its first posted event.
qint64 openOnce()
{
    QElapsedTimer timer;
    qint64 shown = -1;
    QTimer::singleShot(0, [&] {
        shown = timer.elapsed();
        if (auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            window->reject();
    });
    timer.start();
    TfrmEmpfehlung::Execute();
    return shown;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InstallPrompts(std::make_unique<TKVConsolePrompts>());
    QTemporaryDir dir;
    TKVProg prog(JoinPath(dir.path(), QStringLiteral("laufbahnempfehlung")));
    TdmData data(prog);
    if (!OpenSampleSchool(prog, data, dir.path()))
        return 1;

    TKVTable &table = data.tbDaten();
    table.First();
    table.Edit();
    table.SetFieldValue(QStringLiteral("Beurteilung"), twoPageJustification());
    table.Post();

    openOnce(); // fonts and styles are loaded once per run
    QList<qint64> times;
    for (int run = 0; run < kRuns; ++run)
        times << openOnce();
    std::sort(times.begin(), times.end());
    const qint64 median = times[kRuns / 2];
    std::printf("open with a two-page justification: median %lld ms, best %lld ms, worst %lld ms (%d runs)\n", median,
                times.first(), times.last(), kRuns);
    const bool ok = median < 150;
    std::printf("%s (target: under 150 ms)\n", ok ? "OK" : "MISSED");
    return ok ? 0 : 1;
}
