// A two-page form with headers, footers, page numbers and about twenty data
// fields, merged for many pupils with different texts into one PDF file
// through the document layer's serial PDF (all worker threads).
// Target: 1 000 pupils in under 3 s and 200 MB, time growing linearly.

#include "KVBenchForms.h"

#include "core/KVProgress.h"
#include "document/KVDocument.h"
#include "document/KVSerialPdf.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Answers like the program's resolver: short texts from the record, the
// justification as rich text.
class PupilResolver : public KVDataFieldResolver
{
public:
    int pupil = 0;
    QList<QString> assessments;

    KVFieldAnswer resolveDataField(const KVDataFieldName &field, const QString &) override
    {
        if (field.name == QStringLiteral("Begründung"))
            return KVFieldAnswer::rich(assessments[pupil % assessments.size()]);
        return KVFieldAnswer::plain(field.name + QLatin1Char(' ') + QString::number(pupil));
    }
};

struct Run
{
    qint64 milliseconds;
    int pages;
};

Run mergeIntoPdf(const KVDocument &templ, const QList<QString> &assessments, int pupils, const QString &file)
{
    QElapsedTimer timer;
    timer.start();
    PupilResolver resolver;
    resolver.assessments = assessments;
    TKVNoProgress progress;
    KVSerialPdf pdf(templ, file, QStringLiteral("KVS Deredozidivozidivevirev"), pupils, progress);
    for (int i = 0; i < pupils; ++i) {
        resolver.pupil = i;
        pdf.add(resolver);
    }
    if (!pdf.finish())
        std::fprintf(stderr, "PDF failed: %s\n", qPrintable(pdf.errorString()));
    return {timer.elapsed(), pdf.pageCount()};
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const auto templ = TwoPageForm();
    const QList<QString> assessments = AssessmentTexts();

    const Run small = mergeIntoPdf(*templ, assessments, 250, dir.filePath(QStringLiteral("small.pdf")));
    const Run full = mergeIntoPdf(*templ, assessments, 1000, dir.filePath(QStringLiteral("full.pdf")));
    const long megabytes = PeakMegabytes();

    std::printf("250 pupils:  %5lld ms, %4d pages, %.2f ms per pupil\n", small.milliseconds, small.pages,
                double(small.milliseconds) / 250);
    std::printf("1000 pupils: %5lld ms, %4d pages, %.2f ms per pupil\n", full.milliseconds, full.pages,
                double(full.milliseconds) / 1000);
    std::printf("peak memory: %ld MB\n", megabytes);
    const bool ok = full.milliseconds < 3000 && megabytes < 200 && full.pages == 2000;
    std::printf("%s (targets: under 3000 ms and 200 MB, 2 pages per pupil)\n", ok ? "OK" : "MISSED");
    return ok ? 0 : 1;
}
