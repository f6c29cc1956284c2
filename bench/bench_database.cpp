// A school of 100 000 pupils: opening, a school-year filter, the four sort
// indexes, stepping through records, "mark all" of a year and inserts, for a
// plain and an encrypted file.
// Targets on a small machine: open < 200 ms, each filter or index switch
// < 100 ms, "mark all" within 1.5 times one UPDATE of the same rows, 1 000
// inserts < 150 ms, peak memory < 100 MB.

#include "KVBenchNames.h"
#include "KVBenchPupils.h"
#include "KVBenchTiming.h"
#include "core/KVDate.h"
#include "core/KVPaths.h"
#include "core/db/KVDatabase.h"
#include "core/db/KVFilter.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTable.h"
#include "core/db/KVTableMaintenance.h"
#include "core/db/KVTransaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// GeneratePupils cycles fifteen years by row number, so 2024/2025, the year filtered below, gets 6
// 666 of these rows.
constexpr int kPupils = 100000;

QTextStream out(stdout);

// The label is padded to 44 characters, left aligned by the negative width, and the time to 6. A
// target of 0 prints no verdict, and a time equal to the target counts as over.
void report(const QString &what, qint64 ms, qint64 target = 0)
{
    out << QStringLiteral("  %1 %2 ms").arg(what, -44).arg(ms, 6);
    if (target > 0)
        out << (ms < target ? QStringLiteral("  (target < %1 ms)").arg(target)
                            : QStringLiteral("  OVER TARGET %1 ms").arg(target));
    out << Qt::endl;
}

void generate(const QString &file)
{
    TKVDatabase db;
    db.Open(file, {.create = true});
    GeneratePupils(db, kPupils);
}

// The steps run in order on one table: each later step depends on the filter and index an earlier
// one left, and the mark-all and edit steps change M in the file itself.
void measure(const QString &title, const QString &file, const QString &password)
{
    out << title << Qt::endl;
    TKVDatabase db;
    TKVTable table(db, StudentTableSchema());
    report(QStringLiteral("open (connection, format check, all rows)"), timed([&] {
               db.Open(file, {.password = password});
               if (!IsCurrentFormat(db))
                   qFatal("unexpected format");
               table.Open();
           }),
           200);
    // Timed before the report call because the order in which arguments are evaluated is
    // unspecified, and RecordCount in the label must see the filtered rows.
    const qint64 filterMs = timed([&] { table.SetFilter(QStringLiteral("Schuljahr='2024/2025'")); });
    report(QStringLiteral("filter Schuljahr='2024/2025' (%1 rows)").arg(table.RecordCount()), filterMs, 100);
    // The empty name comes last and switches back to the primary index, so the stepping below runs
    // in primary order under the year filter.
    for (const QString &index : QStringList{"ixName", "ixKlasse", "ixGeschlecht", "ixSchuelerNr", ""}) {
        report(QStringLiteral("index %1, filtered").arg(index.isEmpty() ? QStringLiteral("primary") : index),
               timed([&] { table.SetIndexName(index); }), 100);
    }
    report(QStringLiteral("step through 1 000 records"), timed([&] {
               int steps = 0;
               // Stops after 1 000 steps or at the end, whichever comes first. Reading Name makes
               // each step fetch a value.
               for (table.First(); !table.Eof() && steps < 1000; table.Next(), ++steps)
                   table.FieldValue(QStringLiteral("Name"));
           }));
    report(QStringLiteral("filter removed (%1 rows)").arg(kPupils), timed([&] { table.SetFilter({}); }), 100);
    // With the filter removed, each index switch now orders all rows instead of one year.
    for (const QString &index : QStringList{"ixName", "ixKlasse", "ixGeschlecht", "ixSchuelerNr"})
        report(QStringLiteral("index %1, all rows").arg(index), timed([&] { table.SetIndexName(index); }), 100);
    report(QStringLiteral("filter M=True"), timed([&] { table.SetFilter(QStringLiteral("M=True")); }), 100);
    report(QStringLiteral("filter dialog: year, class, wish <> trend"), timed([&] {
               table.SetFilter(QStringLiteral("Schuljahr='2024/2025' AND (Klasse='4a') AND (EW_SF<>HJ_SF)"));
           }),
           100);
    report(QStringLiteral("filter without lookup index: EW_SF<>HJ_SF"),
           timed([&] { table.SetFilter(QStringLiteral("EW_SF<>HJ_SF")); }));
    // The filter is cleared first so the search covers all rows. A partial, case-insensitive key
    // lets "schr" match Schröder or Schreiber.
    report(QStringLiteral("locate name beginning with \"schr\""), timed([&] {
               table.SetFilter({});
               table.Locate({QStringLiteral("Name")}, {QStringLiteral("schr")},
                            TKVLocateOptions(TKVLocateOption::CaseInsensitive) | TKVLocateOption::PartialKey);
           }));

    // "Mark all" of a year against one UPDATE of the engine on a copy of the
    // same table without row versions, in turns; the marks are taken back
    // between the runs, so every run writes every pupil of the year.
    table.SetIndexName(QStringLiteral("ixName"));
    // Mark all works on this year filter under the name index.
    table.SetFilter(QStringLiteral("Schuljahr='2024/2025'"));
    const QString copy = file + QStringLiteral(".vergleich");
    QFile::remove(copy);
    // QFile::copy does not overwrite an existing file, hence the remove before it. The copy is
    // taken after the earlier steps, so it holds the same rows.
    QFile::copy(file, copy);
    TKVDatabase yardstick;
    yardstick.Open(copy, {.password = password});
    // Without the row-version trigger, the yardstick UPDATE does none of that per-row work.
    yardstick.Execute(QStringLiteral("DROP TRIGGER %1_laufbahnempfehlung").arg(RowVersionColumn));
    const QString year = QStringLiteral("2024/2025");
    // Resets M for the whole year on the given connection, so the next run writes every row again.
    const auto unmark = [&year](const TKVDatabase &on) {
        on.Execute(QStringLiteral("UPDATE laufbahnempfehlung SET M = 0 WHERE Schuljahr = ?1"), {year});
    };
    // The yardstick selects the rows with the very condition the filter runs.
    const TKVCondition condition = CompileFilter(table.Filter(), StudentTableSchema());
    std::vector<qint64> markAll;
    std::vector<qint64> update;
    // Both methods run in each of five rounds, interleaved, and are compared by their medians.
    for (int round = 0; round < 5; ++round) {
        unmark(db);
        // Refresh after the unmark so the table sees M = 0 before AssignToAll sets it.
        table.Refresh();
        markAll.push_back(timed([&] { table.AssignToAll(QStringLiteral("M"), true); }));
        unmark(yardstick);
        update.push_back(timed([&] {
            yardstick.Execute(QStringLiteral("UPDATE laufbahnempfehlung SET M = 1 WHERE ") + condition.sql, condition.params);
        }));
    }
    yardstick.Close();
    QFile::remove(copy);
    // With five values the median is the third after sorting, which sets aside the two fastest and
    // the two slowest runs.
    const qint64 markAllMs = median(markAll);
    const qint64 updateMs = median(update);
    report(QStringLiteral("mark all %1 pupils of the year").arg(table.RecordCount()), markAllMs);
    report(QStringLiteral("one UPDATE of the engine, same rows"), updateMs);
    // The UPDATE time is clamped to at least 1 ms, so there is no division by zero. For example,
    // 120 ms against 90 ms gives 1.33, within 1.5.
    const double ratio = double(markAllMs) / double(std::max<qint64>(updateMs, 1));
    out << QStringLiteral("  mark all / UPDATE %1").arg(ratio, 0, 'f', 2)
        << (ratio <= 1.5 ? QStringLiteral("  (target <= 1.5)") : QStringLiteral("  OVER TARGET 1.5")) << Qt::endl;

    // Writes through the table one record at a time, as imports do: one transaction.
    unmark(db);
    // M was set by the last round, so it is reset here so that each edit really changes the value.
    table.Refresh();
    // All edits share one transaction, committed once after the last record.
    report(QStringLiteral("edit and post each of %1 pupils").arg(table.RecordCount()), timed([&] {
               TKVTransaction bulk(db);
               for (table.First(); !table.Eof(); table.Next()) {
                   table.Edit();
                   table.SetFieldValue(QStringLiteral("M"), true);
                   table.Post();
               }
               bulk.Commit();
           }));
    // New rows get only an ID, the year and names cycled through the shared lists by i.
    report(QStringLiteral("insert 1 000 pupils"), timed([&] {
               TKVTransaction bulk(db);
               for (int i = 0; i < 1000; ++i) {
                   table.Insert();
                   table.SetFieldValue(QStringLiteral("ID"), QUuid::createUuid().toString(QUuid::WithBraces));
                   table.SetFieldValue(QStringLiteral("Schuljahr"), QStringLiteral("2024/2025"));
                   table.SetFieldValue(QStringLiteral("Name"), kSurnames[i % kSurnames.size()]);
                   table.SetFieldValue(QStringLiteral("Vorname"), kFirstNames[i % kFirstNames.size()]);
                   table.Post();
               }
               bulk.Commit();
           }),
           150);
    table.Close();
}

} // namespace

// Generates one plain file and measures it, then copies that file, encrypts the copy and measures
// it again. Peak memory covers the whole process, generation included.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString plain = JoinPath(dir.path(), QStringLiteral("Laufbahnempfehlung.dat"));
    out << QStringLiteral("Generating %1 pupils ...").arg(kPupils) << Qt::endl;
    report(QStringLiteral("generate"), timed([&] { generate(plain); }));
    // 1048576 is 1024 × 1024 bytes per MB.
    out << QStringLiteral("  file size %1 MB").arg(QFileInfo(plain).size() / 1048576.0, 0, 'f', 1) << Qt::endl;

    measure(QStringLiteral("Plain file"), plain, {});

    const QString encryptedFolder = JoinPath(dir.path(), QStringLiteral("verschluesselt"));
    ForceFolder(encryptedFolder);
    const QString encrypted = JoinPath(encryptedFolder, QStringLiteral("Laufbahnempfehlung.dat"));
    // The copy is taken after the plain measure, so the encrypted file starts with the rows the
    // plain run left.
    QFile::copy(plain, encrypted);
    // Sets the password on the copy, changing it from none to Kennwort; measure then opens the
    // copy with that same password.
    report(QStringLiteral("set a database password"),
           timed([&] { ChangeFilePassword(encrypted, {}, QStringLiteral("Kennwort")); }));
    measure(QStringLiteral("Encrypted file"), encrypted, QStringLiteral("Kennwort"));

    // VmHWM is in KiB, so it is compared with 100 × 1024 and divided by 1024 for display.
    const qint64 peak = peakMemoryKb();
    out << QStringLiteral("Peak memory (VmHWM) %1 MB").arg(peak / 1024.0, 0, 'f', 1)
        << (peak < 100 * 1024 ? QStringLiteral("  (target < 100 MB)") : QStringLiteral("  OVER TARGET 100 MB"))
        << Qt::endl;
    // Exits 0 whatever the verdicts; the targets are only printed.
    return 0;
}
