// The form preview as a user steps through a class: the delivered
// recommendation form (F3b) open at page width, each step to the next pupil
// filling the form again, laying it out and painting the pages in sight.
// Target: under 50 ms per step.

#include "KVBenchSchool.h"

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/db/KVTable.h"
#include "document/KVDocument.h"
#include "document/widgets/KVPageView.h"
#include "forms/KVFormReport.h"
#include "forms/fSTextReport.h"
#include "model/Data.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kPupils = 200;
constexpr int kSteps = 100;
const QString kSchool = QStringLiteral("Benchmark");

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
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
    data.tbDaten().SetIndexName(QStringLiteral("ixKlasse"));

    TfrmSTextReport preview(data, prog);
    preview.Open(RecommendationFormFile(prog.FormsFolder()), false, QString());
    preview.resize(1280, 800);
    preview.show();
    KVPageView *view = preview.PageView();
    view->setZoom(KVPageView::Zoom::PageWidth);
    QApplication::processEvents();

    QList<double> steps;
    QElapsedTimer timer;
    for (int i = 0; i < kSteps; ++i) {
        timer.start();
        data.tbDaten().Next(); // the preview fills and lays out the form for this pupil
        view->viewport()->repaint();
        steps.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(steps.begin(), steps.end());
    const double median = steps[steps.size() / 2];
    const double worst = steps.last();
    std::printf("pupil step in the F3b preview (%d pages, page width, %dx%d): median %.1f ms, worst %.1f ms\n",
                view->pageCount(), view->viewport()->width(), view->viewport()->height(), median, worst);
    // The last step really showed its pupil.
    const QString shown = preview.Report().Document().body()->toPlainText();
    const bool filled = shown.contains(data.tbDaten().FieldValue(QStringLiteral("Vorname")).toString());
    const bool ok = filled && worst < 50;
    std::printf("%s (target: every step under 50 ms)\n", ok ? "OK" : "MISSED");
    return ok ? 0 : 1;
}
