// The lists on a school of 100 000 pupils and on the sample school:
//   - the transition figures of a school year (target: under 100 ms),
//   - every list of the sample school into PDF files (together under 1 s),
//   - "Laufbahnempfehlungen nach Klassen" into one PDF for 25 000, 50 000 and
//     100 000 pupils: time grows linearly and the memory stays flat, since
//     every page is written when it is made;
//   - the three charts of the statistics window over 100 000 pupils in ten
//     school years: the figures of every year, then the drawing of the
//     charts (target: under 200 ms after the figures).

#include "KVBenchSchool.h"

#include "core/KVConsolePrompts.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/db/KVDatabase.h"
#include "core/db/KVTransaction.h"
#include "lists/KVListContext.h"
#include "lists/KVTransitionFigures.h"
#include "lists/KVTransitionCharts.h"
#include "lists/TKVGmPrint.h"
#include "lists/widgets/KVTransitionChart.h"
#include "model/Data.h"
#include "model/KVAktuell.h"
#include "model/kvSchule.h"

#include <QElapsedTimer>
#include <QFile>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <ctime>
#include <cstdio>

namespace {

const QString kYear = QStringLiteral("2014/2015");

// Peak resident memory of the process so far, MB.
double peakMemoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// `count` pupils in classes of 25, with school forms of every kind; in
// `years` school years from 2005/2006 on, or all of them in kYear.
void addPupils(const TKVDatabase &db, int count, int years = 0)
{
    static const QStringList forms{QStringLiteral("HS"), QStringLiteral("RS"), QStringLiteral("GY"),
                                   QStringLiteral("GE"), QStringLiteral("OS"), QStringLiteral("HR"),
                                   QStringLiteral("RG"), QStringLiteral("OE"), QString()};
    db.Execute(QStringLiteral("DELETE FROM laufbahnempfehlung"));
    TKVTransaction transaction(db);
    TKVStatement insert = db.Prepare(QStringLiteral(
        "INSERT INTO laufbahnempfehlung (ID, Schuljahr, Klasse, Name, Vorname, Geschlecht, Staat, HJ_SF, EW_SF, "
        "EM_SF, AM_SF, EW_Schule, AM_Schule) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < count; ++i) {
        const auto form = [i](int shift) { return forms[(i * 7 + shift) % forms.size()]; };
        const QString year = years > 0 ? QStringLiteral("%1/%2").arg(2005 + i % years).arg(2006 + i % years) : kYear;
        insert.BindAll({QUuid::createUuid().toString(), year, QStringLiteral("4-%1").arg(i / 25, 4, 10, QLatin1Char('0')),
                        QStringLiteral("Name%1").arg(i * 7919 % count), QStringLiteral("Vorname%1").arg(i % 97),
                        i % 2 ? QStringLiteral("M") : QStringLiteral("W"), i % 9 ? QStringLiteral("D") : QStringLiteral("TR"),
                        form(0), form(1), form(2), form(3), QStringLiteral("Schule %1").arg(i % 40),
                        QStringLiteral("Schule %1").arg(i % 45)});
        insert.Execute();
        insert.Reset();
    }
    transaction.Commit();
}

qint64 medianOf(QList<qint64> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv); // the charts draw with the widgets' graphics scene
    SetChartPainter(PaintTransitionChart);
    InstallPrompts(std::make_unique<TKVConsolePrompts>());
    QTemporaryDir dir;
    TKVProg prog(JoinPath(dir.path(), QStringLiteral("laufbahnempfehlung")));
    TdmData data(prog);
    if (!OpenSampleSchool(prog, data, dir.path()))
        return 1;
    bool ok = true;

    // Every list of the sample school.
    {
        const TKVListContext context{data.Database(), KVAktuell().Schuljahr, KVSchule(), &data.tbDaten()};
        QList<qint64> times;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer timer;
            timer.start();
            for (const QString &name : TKVGmPrint::ListNames()) {
                QString error;
                if (!TKVGmPrint::WritePdf(name, context, dir.filePath(QStringLiteral("liste.pdf")), prog.ProductName, error))
                    return 1;
            }
            times << timer.elapsed();
        }
        const qint64 median = medianOf(times);
        std::printf("all %d lists of the sample school as PDF: median %lld ms (5 runs)\n",
                    int(TKVGmPrint::ListNames().size()), median);
        std::printf("%s (target: under 1000 ms)\n", median < 1000 ? "OK" : "MISSED");
        ok = ok && median < 1000;
    }

    // The same table with 100 000 pupils.
    addPupils(data.Database(), 100000);
    {
        QList<qint64> times;
        QList<qint64> cpuTimes; // the processor time of the run: what a busy machine does not inflate
        for (int run = 0; run < 7; ++run) {
            QElapsedTimer timer;
            timer.start();
            const std::clock_t cpuStart = std::clock();
            const TKVTransitionFigures figures = ComputeTransitionFigures(data.Database(), kYear, false);
            times << timer.elapsed();
            cpuTimes << qint64((std::clock() - cpuStart) * 1000 / CLOCKS_PER_SEC);
            if (figures.UGTotal() == 0)
                return 1;
        }
        const qint64 median = medianOf(times);
        std::printf("transition figures over 100000 pupils: median %lld ms, processor time %lld ms (7 runs)\n", median,
                    medianOf(cpuTimes));
        std::printf("%s (target: under 100 ms)\n", median < 100 ? "OK" : "MISSED");
        ok = ok && median < 100;
    }

    TKVSchule school;
    school.Schulname1 = QStringLiteral("Grundschule Benchmark");
    double perPupilFirst = 0;
    for (const int pupils : {25000, 50000, 100000}) {
        addPupils(data.Database(), pupils);
        const double memoryBefore = peakMemoryMb();
        QElapsedTimer timer;
        timer.start();
        QString error;
        int pages = 0;
        if (!TKVGmPrint::WritePdf(QStringLiteral("Laufbahnempfehlungen nach Klassen"), {data.Database(), kYear, school},
                                  dir.filePath(QStringLiteral("klassen.pdf")), prog.ProductName, error, &pages))
            return 1;
        const qint64 elapsed = timer.elapsed();
        const double perPupil = double(elapsed) / pupils * 1000;
        if (perPupilFirst == 0)
            perPupilFirst = perPupil;
        std::printf("Laufbahnempfehlungen nach Klassen, %6d pupils: %d pages, %lld ms (%.1f us a pupil), "
                    "peak memory %.0f MB (+%.0f MB)\n",
                    pupils, pages, elapsed, perPupil, peakMemoryMb(), peakMemoryMb() - memoryBefore);
    }

    // The three charts over ten school years.
    addPupils(data.Database(), 100000, 10);
    {
        QList<qint64> figureTimes;
        QList<qint64> drawTimes;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer timer;
            timer.start();
            const TKVTransitionCharts charts =
                TKVTransitionCharts::Load(data.Database(), QStringLiteral("2014/2015"), false);
            figureTimes << timer.elapsed();
            timer.restart();
            QImage image(1200, 800, QImage::Format_RGB32);
            for (const TKVChartKind kind : {TKVChartKind::Stages, TKVChartKind::Recommendation, TKVChartKind::History}) {
                image.fill(Qt::white);
                QPainter painter(&image);
                PaintChart(painter, QRectF(0, 0, 1200, 800), QSizeF(1200, 800), charts.Chart(kind));
            }
            drawTimes << timer.elapsed();
            if (charts.Chart(TKVChartKind::History).categories.size() != 10)
                return 1;
        }
        const qint64 drawing = medianOf(drawTimes);
        std::printf("figures of 10 school years over 100000 pupils: median %lld ms (5 runs)\n", medianOf(figureTimes));
        std::printf("drawing the three charts (1200x800): median %lld ms (5 runs)\n", drawing);
        std::printf("%s (target: under 200 ms)\n", drawing < 200 ? "OK" : "MISSED");
        ok = ok && drawing < 200;
    }
    return ok ? 0 : 1;
}
