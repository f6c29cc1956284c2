// The serial PDF on one thread against the least Qt itself needs for the same
// pages: the two-page form merged for many pupils, laid out and painted into
// one PDF file (KVSerialMerge and KVPdfExport, as each worker of the serial
// PDF runs them), and Qt's own paint loop (a QTextDocument's layout drawn page
// by page into a QPdfWriter, as QTextDocument::print does) over the bodies of
// the same merged forms, which are made and laid out before the clock runs.
// Target: the program within 1.3 times Qt's paint-only loop.
//
// Then the serial PDF as the program writes it, on as many workers as the
// processors it may run on (taskset -c 0 for one): wall and processor time,
// so that one worker and two can be compared on a busy machine too.
//
// "bench_pdfpaint <pupils> odt FILE" writes the same merged bodies as one
// OpenDocument text, each pupil from a new page, for the comparison by hand
// with LibreOffice converting that text to PDF.

#include "KVBenchForms.h"

#include "document/KVDocument.h"
#include "document/KVMerge.h"
#include "document/KVPdfExport.h"
#include "document/KVSerialPdf.h"
#include "core/KVProgress.h"
#include "document/KVTextDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextDocumentWriter>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

int kPupils = 300;

// Answers like the program's resolver: short texts from the record, the
// justification as rich text.
class PupilResolver : public KVDataFieldResolver
{
public:
    int pupil = 0;
    QList<QString> assessments = AssessmentTexts();

    KVFieldAnswer resolveDataField(const KVDataFieldName &field, const QString &) override
    {
        if (field.name == QStringLiteral("Begründung"))
            return KVFieldAnswer::rich(assessments[pupil % assessments.size()]);
        return KVFieldAnswer::plain(field.name + QLatin1Char(' ') + QString::number(pupil));
    }
};

struct Run
{
    qint64 nanoseconds = 0;
    int pages = 0;
};

__attribute__((noinline)) Run program(const KVDocument &form, const QString &file)
{
    QElapsedTimer timer;
    timer.start();
    PupilResolver resolver;
    KVSerialMerge merge(form);
    KVPdfExport pdf(file, QStringLiteral("KVS Deredozidivozidivevirev"));
    for (int i = 0; i < kPupils; ++i) {
        resolver.pupil = i;
        pdf.addDocument(merge.merge(resolver));
    }
    pdf.finish();
    return {timer.nsecsElapsed(), pdf.pageCount()};
}

// Qt's print loop over the pages of one laid-out text. Apart so that a
// profiler can count it alone (callgrind --toggle-collect).
__attribute__((noinline)) int paintPages(QPainter &painter, QPdfWriter &writer, QTextDocument &body,
                                         const KVPageSetup &setup, bool first)
{
    const QSizeF page = body.pageSize();
    const int pages = body.pageCount();
    for (int p = 0; p < pages; ++p) {
        if (first && p == 0)
            painter.begin(&writer);
        else
            writer.newPage();
        painter.save();
        painter.translate(setup.marginLeft, setup.marginTop - p * page.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, p * page.height(), page.width(), page.height());
        painter.setClipRect(context.clip);
        body.documentLayout()->draw(&painter, context);
        painter.restore();
    }
    return pages;
}

// The file's tail (the last page, the fonts); apart for the same reason.
__attribute__((noinline)) void endPainting(QPainter &painter)
{
    painter.end();
}

// Only the painting is timed: each pupil's body is merged, copied into a plain
// QTextDocument of the body's page size and laid out by Qt before the clock runs.
Run qtPaintOnly(const KVDocument &form, const QString &file)
{
    PupilResolver resolver;
    KVSerialMerge merge(form);
    QPdfWriter writer(file);
    writer.setResolution(1440);
    const KVPageSetup setup = form.section(0).pageSetup();
    writer.setPageSize(QPageSize(setup.paperSize() / 20.0, QPageSize::Point));
    writer.setPageMargins(QMarginsF());
    QPainter painter;
    QElapsedTimer timer;
    Run run;
    for (int i = 0; i < kPupils; ++i) {
        resolver.pupil = i;
        std::unique_ptr<QTextDocument> body(merge.merge(resolver).body()->clone());
        body->documentLayout()->setPaintDevice(&writer);
        body->setPageSize(QSizeF(setup.bodyWidth(), setup.paperHeight - setup.marginTop - setup.marginBottom));
        body->pageCount(); // laid out
        timer.start();
        run.pages += paintPages(painter, writer, *body, setup, i == 0);
        run.nanoseconds += timer.nsecsElapsed();
    }
    timer.start();
    endPainting(painter);
    run.nanoseconds += timer.nsecsElapsed();
    return run;
}

qint64 processorNanoseconds()
{
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

void serialPdf(const KVDocument &form, const QString &file)
{
    PupilResolver resolver;
    TKVNoProgress progress;
    QElapsedTimer timer;
    timer.start();
    const qint64 processorStart = processorNanoseconds();
    KVSerialPdf pdf(form, file, QStringLiteral("KVS Deredozidivozidivevirev"), kPupils, progress);
    for (int i = 0; i < kPupils; ++i) {
        resolver.pupil = i;
        pdf.add(resolver);
    }
    const bool written = pdf.finish();
    std::printf("serial PDF on %d processors: %6.0f ms, processor time %6.0f ms (%d pages%s)\n",
                QThread::idealThreadCount(), timer.nsecsElapsed() / 1e6, (processorNanoseconds() - processorStart) / 1e6,
                pdf.pageCount(), written ? "" : ", NOT WRITTEN");
}

bool writeOdt(const KVDocument &form, const QString &file)
{
    PupilResolver resolver;
    KVSerialMerge merge(form);
    QTextDocument all;
    QTextCursor cursor(&all);
    for (int i = 0; i < kPupils; ++i) {
        resolver.pupil = i;
        if (i > 0) {
            QTextBlockFormat newPage;
            newPage.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cursor.insertBlock(newPage);
        }
        cursor.insertFragment(QTextDocumentFragment(merge.merge(resolver).body()));
    }
    return QTextDocumentWriter(file, "odf").write(&all);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc > 1)
        kPupils = std::max(1, atoi(argv[1])); // fewer for a profiler
    QTemporaryDir dir;
    const auto form = TwoPageForm();
    // "bench_pdfpaint <pupils> serial": only the serial PDF, for a profiler that counts each worker.
    if (argc > 2 && qstrcmp(argv[2], "serial") == 0) {
        serialPdf(*form, dir.filePath(QStringLiteral("serial.pdf")));
        return 0;
    }
    if (argc > 3 && qstrcmp(argv[2], "odt") == 0)
        return writeOdt(*form, QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    std::vector<double> ratios;
    Run ours;
    Run qt;
    for (int round = 0; round < rounds; ++round) {
        ours = program(*form, dir.filePath(QStringLiteral("program.pdf")));
        qt = qtPaintOnly(*form, dir.filePath(QStringLiteral("qt.pdf")));
        ratios.push_back(double(ours.nanoseconds) / double(qt.nanoseconds));
        std::printf("program %6.0f ms (%d pages), Qt paint only %6.0f ms (%d pages), ratio %.2f\n",
                    ours.nanoseconds / 1e6, ours.pages, qt.nanoseconds / 1e6, qt.pages, ratios.back());
    }
    serialPdf(*form, dir.filePath(QStringLiteral("serial.pdf")));
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    std::printf("median ratio %.2f %s\n", median, median <= 1.3 ? "(target <= 1.3)" : "OVER TARGET 1.3");
    return median <= 1.3 ? 0 : 1;
}
