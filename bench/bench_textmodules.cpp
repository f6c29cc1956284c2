// Loading, sorting and saving a collection of 20 000 modules; each should take
// less than 200 ms. Prints the median of five runs of each step.

#include "textmodules/KVTbsFormat.h"
#include "textmodules/KVTextbau.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

constexpr int kModules = 20000;
constexpr int kRuns = 5;
constexpr qint64 kTargetMs = 200;

// Modules in no particular order, a third of them with umlauts (written as UTF-8).
std::vector<TKVTextbaustein> sampleModules()
{
    static const QStringList areas = {"AV", "SV", "BM", "VS", "AG", "IN", "DE:LS", "MA:ZA", "ZAD", ""};
    QRandomGenerator random(20000);
    std::vector<TKVTextbaustein> modules;
    for (int i = 0; i < kModules; ++i) {
        const QString area = areas[random.bounded(int(areas.size()))];
        QString text = QStringLiteral("<Schülervorname> arbeitet im Unterricht aufmerksam mit und erledigt "
                                      "<seine/ihre> Aufgaben sorgfältig (Baustein %1).")
                           .arg(i);
        if (i % 3 != 0)
            text.replace(QStringLiteral("ü"), QStringLiteral("ue")).replace(QStringLiteral("ä"), QStringLiteral("ae"));
        modules.push_back({QStringLiteral("%1%2").arg(area).arg(random.bounded(1000000)), text, area,
                           random.bounded(10), 0, 0});
    }
    return modules;
}

qint64 medianMs(const std::function<void()> &step, const std::function<void()> &prepare = {})
{
    std::vector<qint64> times;
    for (int run = 0; run < kRuns; ++run) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(timer.elapsed());
    }
    std::sort(times.begin(), times.end());
    return times[kRuns / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("textbausteine.tbs"));
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(EncodeTbs(sampleModules())) < 0)
            return 1;
    }

    TKVTextbausteine collection(fileName);
    const qint64 load = medianMs([&] { collection.Load(); });
    const qint64 sort = medianMs([&] { collection.SortModules(); }, [&] { collection.Load(); });
    const qint64 save = medianMs([&] { collection.Save(); });
    if (collection.Count() != kModules)
        return 1;

    bool fast = true;
    for (const auto &[step, ms] : {std::pair{"load", load}, std::pair{"sort", sort}, std::pair{"save", save}}) {
        out << step << ' ' << kModules << " modules: " << ms << " ms" << (ms < kTargetMs ? "" : "  (over the 200 ms target)")
            << Qt::endl;
        fast = fast && ms < kTargetMs;
    }
    out << "file size: " << QFile(fileName).size() / 1024 << " KiB" << Qt::endl;
    return fast ? 0 : 1;
}
