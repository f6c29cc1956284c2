// A school of 100 000 pupils on a PostgreSQL server on 127.0.0.1 beside the
// same school in a file: opening to the first screen of the list, the year
// filter, a sort, a filter without lookup index and "mark all" of a year,
// each the median of five rounds.
// Targets: the server opens to the first screen in < 300 ms, and each step on
// the server takes at most twice the file's time.

#include "KVBenchPupils.h"
#include "KVBenchServer.h"
#include "KVBenchTiming.h"
#include "core/KVPaths.h"
#include "core/db/KVDatabase.h"
#include "core/db/KVDbError.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTable.h"
#include "core/db/KVTableMaintenance.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int kPupils = 100000;
constexpr int kRounds = 5;
constexpr int kScreenRows = 30;
const QString kSchema = QStringLiteral("bench_server");
const QString kYear = QStringLiteral("2024/2025");
const QString kYearFilter = QStringLiteral("Schuljahr='2024/2025'");

QTextStream out(stdout);

enum Step { OpenToScreen, YearFilter, Sort, FilterWithoutIndex, MarkAll, StepCount };

const char *const kStepNames[StepCount] = {
    "open to the first screen (ixName, year filter)",
    "year filter, from all rows",
    "sort all rows by name",
    "filter without lookup index EW_SF<>HJ_SF",
    "mark all pupils of the year",
};

using Opener = std::function<void(TKVDatabase &)>;

// The median of each step over the rounds, every round on a new connection;
// "mark all" last, as its writes leave the table to the server's upkeep.
std::vector<qint64> measure(const Opener &open)
{
    std::vector<std::vector<qint64>> rounds(StepCount);
    for (int round = 0; round < kRounds; ++round) {
        TKVDatabase db;
        TKVTable table(db, StudentTableSchema());
        const int name = table.Schema().FieldIndex(QStringLiteral("Name"));
        rounds[OpenToScreen].push_back(timed([&] {
            open(db);
            if (!IsCurrentFormat(db))
                qFatal("unexpected format");
            table.SetIndexName(QStringLiteral("ixName"));
            table.Open();
            table.SetFilter(kYearFilter);
            for (int row = 0; row < std::min(kScreenRows, table.RecordCount()); ++row)
                table.Value(row, name);
        }));
        table.SetFilter({});
        rounds[YearFilter].push_back(timed([&] { table.SetFilter(kYearFilter); }));
        table.SetFilter({});
        table.SetIndexName(QStringLiteral("ixKlasse"));
        rounds[Sort].push_back(timed([&] { table.SetIndexName(QStringLiteral("ixName")); }));
        rounds[FilterWithoutIndex].push_back(timed([&] { table.SetFilter(QStringLiteral("EW_SF<>HJ_SF")); }));
    }
    TKVDatabase db;
    open(db);
    TKVTable table(db, StudentTableSchema());
    table.Open();
    table.SetFilter(kYearFilter);
    for (int round = 0; round < kRounds; ++round) {
        db.Execute(QStringLiteral("UPDATE laufbahnempfehlung SET M = 0 WHERE Schuljahr = ?1"), {kYear});
        table.Refresh();
        rounds[MarkAll].push_back(timed([&] { table.AssignToAll(QStringLiteral("M"), true); }));
    }
    std::vector<qint64> medians;
    for (const std::vector<qint64> &times : rounds)
        medians.push_back(median(times));
    return medians;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const TKVBenchServer server;
    QString why;
    const std::optional<TKVServerAddress> school = TKVBenchServer::School(kSchema, why);
    if (!school) {
        out << why << Qt::endl;
        return 1;
    }
    try {
        QTemporaryDir dir;
        const QString file = JoinPath(dir.path(), QStringLiteral("Laufbahnempfehlung.dat"));
        out << QStringLiteral("Generating %1 pupils in a file and on the server %2:%3 ...")
                   .arg(kPupils)
                   .arg(school->host)
                   .arg(school->port)
            << Qt::endl;
        const qint64 fileMs = timed([&] {
            TKVDatabase db;
            db.Open(file, {.create = true});
            GeneratePupils(db, kPupils);
        });
        TKVBenchServer::DropSchool(kSchema);
        const qint64 serverMs = timed([&] {
            TKVDatabase db;
            db.OpenServer(*school, {}, {.create = true});
            GeneratePupils(db, kPupils);
            // What the server's autovacuum does soon after a bulk load: statistics
            // and the visibility map, which lets the sort orders come from their indexes alone.
            db.Execute(QStringLiteral("VACUUM ANALYZE"));
        });
        out << QStringLiteral("  generate: file %1 ms, server %2 ms").arg(fileMs).arg(serverMs) << Qt::endl;

        const std::vector<qint64> onFile = measure([&](TKVDatabase &db) { db.Open(file); });
        const std::vector<qint64> onServer = measure([&](TKVDatabase &db) { db.OpenServer(*school); });
        out << QStringLiteral("  %1 %2 %3 %4").arg(QStringLiteral("median of %1 rounds").arg(kRounds), -48)
                   .arg(QStringLiteral("file"), 8)
                   .arg(QStringLiteral("server"), 8)
                   .arg(QStringLiteral("ratio"), 6)
            << Qt::endl;
        for (int step = 0; step < StepCount; ++step) {
            const double ratio = double(onServer[size_t(step)]) / double(std::max<qint64>(onFile[size_t(step)], 1));
            const bool met = step == OpenToScreen ? onServer[size_t(step)] < 300 : ratio <= 2.0;
            out << QStringLiteral("  %1 %2 %3 %4  %5")
                       .arg(QString::fromLatin1(kStepNames[step]), -48)
                       .arg(QStringLiteral("%1 ms").arg(onFile[size_t(step)]), 8)
                       .arg(QStringLiteral("%1 ms").arg(onServer[size_t(step)]), 8)
                       .arg(ratio, 6, 'f', 2)
                       .arg(met ? QStringLiteral("ok") : QStringLiteral("OVER TARGET"))
                << Qt::endl;
        }
        out << QStringLiteral("  (targets: open on the server < 300 ms, the others <= 2.00)") << Qt::endl;
    } catch (const TKVDbError &error) {
        out << error.Message() << Qt::endl;
        TKVBenchServer::DropSchool(kSchema);
        return 1;
    }
    TKVBenchServer::DropSchool(kSchema);
    return 0;
}
