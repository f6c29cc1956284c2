// An authority's archive of a million pupils (ten school years of 100 000),
// plain and encrypted: opening with the first screen of the pupil list, a
// school-year filter, the list's sort orders, scrolling at any position, the
// statistics of a year, a filter that no lookup index helps, and peak memory.
// Each figure is the median of a few rounds. The archive is generated once
// into a cache folder beside this program and reused.
//
// Usage: bench_million [--rounds N] [--cache FOLDER]

#include "KVBenchNames.h"
#include "core/KVDate.h"
#include "core/KVPaths.h"
#include "core/db/KVDatabase.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTable.h"
#include "core/db/KVTableMaintenance.h"
#include "core/db/KVTransaction.h"
#include "lists/KVTransitionFigures.h"
#include "model/KVPupilListModel.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace {

// Builds a cached million-pupil archive and times how the pupil list, its filters and sort orders,
// and the year statistics behave on it, for a plain file and an encrypted copy. fillSeed makes one
// random year in a temporary table; generate repeats it ten times in SQL with shifted numbers,
// then rebuilds the indexes. prepareArchive reuses the cache when its mark file exists and
// otherwise generates both files. measure runs its rounds on one file and hands each figure's
// median to Figures, which keeps one row per figure and prints plain and encrypted side by side.
constexpr int kPupilsPerYear = 100000;
constexpr int kYears = 10;
constexpr int kFirstYear = 2015;
constexpr int kScreenRows = 40;
constexpr int kScreens = 20;
// Written beside the files when both are whole; a new layout of the archive
// gets a new mark, so an old cache is generated again.
const QString kCacheMark = QStringLiteral("archiv-2.fertig");
const QString kPassword = QStringLiteral("Kennwort");

QTextStream out(stdout);

// Gives the two-year label of a school year, for example 2024 gives "2024/2025", the form the
// Schuljahr filters compare against.
QString schoolYear(int year)
{
    return QStringLiteral("%1/%2").arg(year).arg(year + 1);
}

// The peak counts again from what the process holds now (Linux).
void resetPeakMemory()
{
    // Writing "5" to clear_refs resets the process's peak resident size (VmHWM) on Linux; where
    // the file cannot be opened, nothing is reset and the peak covers the whole run.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

double elapsedMs(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Takes the middle element after sorting, and the upper of the two middles for an even count: {3,
// 1, 2} gives 2, and four values give the third smallest.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// --- the archive ---

// One year's worth of pupils, as bench_database makes them; the years of the
// archive are made from it in SQL.
void fillSeed(const TKVDatabase &db)
{
    // A temporary table, so the seed never lands in the archive file; its rowids run from 1 to
    // kPupilsPerYear, which the pairing join in generate relies on.
    db.Execute(QStringLiteral("CREATE TEMP TABLE seed (M, SNR, Name, Vorname, Geschlecht, Geburtsdatum, Stufe, "
                              "Klasse, Zensuren, Beurteilung, HJ_SF, EW_SF, EM_SF, AM_SF, Staat, EW_Schule, AM_Schule)"));
    // A fixed seed, so every generation of the archive holds the same data.
    QRandomGenerator random(4711);
    TKVStatement insert = db.Prepare(QStringLiteral("INSERT INTO seed VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
                                                    "?11, ?12, ?13, ?14, ?15, ?16, ?17)"));
    // The secondary schools of a district.
    QStringList schools;
    for (const char *place : {"Göttingen", "Northeim", "Einbeck", "Duderstadt", "Hann. Münden", "Osterode"})
        for (const char *kind : {"Gymnasium", "Realschule", "Oberschule", "Gesamtschule"})
            schools << QString::fromUtf8(kind) + QStringLiteral(" ") + QString::fromUtf8(place);
    // Draws one of the 24 place and kind combinations.
    const auto school = [&] { return QVariant(schools[random.bounded(schools.size())]); };
    for (int i = 0; i < kPupilsPerYear; ++i) {
        // Level is 3 or 4; only level-4 pupils get the justification, the school forms and the
        // schools, so level-3 rows leave those fields null.
        const int level = 3 + random.bounded(2);
        const bool grade4 = level == 4;
        // 320 random bytes as the grades blob, so every row carries a field of realistic size.
        QByteArray grades(320, '\0');
        for (char &byte : grades)
            byte = char(random.bounded(256));
        const auto form = [&] { return QVariant(kSchoolForms[random.bounded(kSchoolForms.size())]); };
        // The prepared statement is reset before each new binding so that it can run again.
        insert.Reset();
        insert.BindAll({
            random.bounded(10) == 0,
            100000 + random.bounded(900000),
            kSurnames[random.bounded(kSurnames.size())],
            kFirstNames[random.bounded(kFirstNames.size())],
            random.bounded(2) ? QStringLiteral("M") : QStringLiteral("W"),
            DateFromQDate(QDate(2006, 1 + random.bounded(12), 1 + random.bounded(28))),
            level,
            QStringLiteral("%1%2").arg(level).arg(QChar('a' + random.bounded(4))),
            grades,
            grade4 ? QVariant(kJustification) : QVariant(),
            grade4 ? form() : QVariant(),
            grade4 ? form() : QVariant(),
            grade4 ? form() : QVariant(),
            grade4 && random.bounded(3) ? form() : QVariant(),
            random.bounded(8) == 0 ? QVariant(QStringLiteral("TR")) : QVariant(QStringLiteral("D")),
            grade4 ? school() : QVariant(),
            grade4 && random.bounded(3) ? school() : QVariant(),
        });
        insert.Execute();
    }
}

// Year by year, as an archive grows: each year's pupils take the seed's
// fields with names paired anew. The indexes are made once at the end.
void generate(const QString &file)
{
    // Any older file is removed first so the archive is always made from scratch.
    QFile::remove(file);
    TKVDatabase db;
    db.Open(file, {.create = true});
    TKVTableProperties properties;
    properties.description = QStringLiteral("Archiv des Schulamts");
    CreateTable(db, StudentTableSchema(), properties);
    TKVTransaction transaction(db);
    // Lists the indexes that have SQL text, which leaves out the automatic ones behind
    // constraints; dropping them spares the million inserts their upkeep, and RebuildIndexes
    // restores them after the commit.
    TKVStatement indexes = db.Prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'laufbahnempfehlung' AND sql IS NOT NULL"));
    QStringList names;
    while (indexes.Step())
        names << indexes.Column(0).toString();
    // Finishes the listing statement before the indexes it read are dropped.
    indexes.Reset();
    for (const QString &name : names)
        db.Execute(QStringLiteral("DROP INDEX %1").arg(QuoteIdentifier(name)));
    fillSeed(db);
    for (int year = 0; year < kYears; ++year) {
        // Each seed row s takes its first name and sex from row v at (rowid*7 + year*7919) %
        // 100000 + 1, which is always a valid rowid: in year 0 rowid 1 pairs with 8, in year 1
        // with 7927. SNR gains year*1 000 000, so year 2 spans 2 100 000 to 2 999 999 and the
        // years never share a number; the birth-date value moves by 365 per year.
        db.Execute(QStringLiteral(
                       "INSERT INTO laufbahnempfehlung (ID, M, SNR, Schuljahr, Name, Vorname, Geschlecht, Geburtsdatum, "
                       "Ort, Stufe, Klasse, Zensuren, Beurteilung, HJ_SF, EW_SF, EM_SF, AM_SF, Staat, EW_Schule, AM_Schule) "
                       "SELECT '{' || upper(hex(randomblob(16))) || '}', s.M, s.SNR + ?2, ?1, s.Name, v.Vorname, "
                       "v.Geschlecht, s.Geburtsdatum + 365 * ?3, 'Göttingen', s.Stufe, s.Klasse, s.Zensuren, "
                       "s.Beurteilung, s.HJ_SF, s.EW_SF, s.EM_SF, s.AM_SF, s.Staat, s.EW_Schule, s.AM_Schule "
                       "FROM seed s JOIN seed v ON v.rowid = (s.rowid * 7 + ?3 * 7919) % ?4 + 1"),
                   {schoolYear(kFirstYear + year), year * 1000000, year, kPupilsPerYear});
    }
    db.Execute(QStringLiteral("DROP TABLE seed"));
    transaction.Commit();
    // The indexes are rebuilt after the commit, and ANALYZE then gives the query planner
    // statistics over all the rows.
    RebuildIndexes(db, StudentTableSchema());
    db.Execute(QStringLiteral("ANALYZE"));
}

struct Archive
{
    QString plain;
    QString encrypted;
};

// An archive of an older layout gets what it lacks at its first writable
// open, as a school does; not while the figures are taken.
void upgrade(const QString &file, const QString &password)
{
    // An empty password opens the plain file; opening the table is what brings an older layout up
    // to date.
    TKVDatabase db;
    db.Open(file, {.password = password});
    TKVTable table(db, StudentTableSchema());
    table.Open();
}

Archive prepareArchive(const QString &folder)
{
    const Archive archive{JoinPath(folder, QStringLiteral("klar/Laufbahnempfehlung.dat")),
                          JoinPath(folder, QStringLiteral("verschluesselt/Laufbahnempfehlung.dat"))};
    const QString mark = JoinPath(folder, kCacheMark);
    // The mark is written only after both files are finished, so a generation that stopped halfway
    // leaves no mark and is redone from an emptied folder.
    if (QFile::exists(mark)) {
        out << QStringLiteral("Archive from the cache %1").arg(folder) << Qt::endl;
        upgrade(archive.plain, {});
        upgrade(archive.encrypted, kPassword);
        return archive;
    }
    QDir(folder).removeRecursively();
    ForceFolder(JoinPath(folder, QStringLiteral("klar")));
    ForceFolder(JoinPath(folder, QStringLiteral("verschluesselt")));
    out << QStringLiteral("Generating %1 pupils into %2 ...").arg(kPupilsPerYear * kYears).arg(folder) << Qt::endl;
    out << QStringLiteral("  plain %1 s").arg(elapsedMs([&] { generate(archive.plain); }) / 1000, 0, 'f', 1)
        << Qt::endl;
    out << QStringLiteral("  encrypted %1 s").arg(elapsedMs([&] {
               // The encrypted file is a copy of the plain one with a password set, so both hold
               // the same rows.
               QFile::copy(archive.plain, archive.encrypted);
               ChangeFilePassword(archive.encrypted, {}, kPassword);
           }) / 1000,
                                                  0, 'f', 1)
        << Qt::endl;
    // Opening for writing creates the empty mark file.
    QFile(mark).open(QIODevice::WriteOnly);
    // Bytes divided by 1048576 give MB.
    out << QStringLiteral("  file size %1 MB").arg(QFileInfo(archive.plain).size() / 1048576.0, 0, 'f', 0) << Qt::endl;
    return archive;
}

// --- the figures ---

struct Figure
{
    QString name;
    double target = 0;
    QString unit = QStringLiteral("ms");
    // A value of -1 means that file was not measured; Print shows "-" for it.
    double values[2] = {-1, -1}; // plain, encrypted
};

class Figures
{
public:
    // file is 0 for plain and 1 for encrypted. A figure is added when its name first appears, so
    // the printed rows follow the order of the first calls, and a later call with the same name
    // only fills the other column.
    void Set(int file, const QString &name, double target, double value, const QString &unit = QStringLiteral("ms"))
    {
        auto found = std::find_if(m_figures.begin(), m_figures.end(), [&](const Figure &f) { return f.name == name; });
        if (found == m_figures.end())
            found = m_figures.insert(m_figures.end(), Figure{name, target, unit});
        found->values[file] = value;
    }

    void Print() const
    {
        out << Qt::endl
            << QStringLiteral("%1 %2 %3 %4").arg(QStringLiteral("figure"), -46).arg(QStringLiteral("target"), 10)
                   .arg(QStringLiteral("plain"), 10).arg(QStringLiteral("encrypted"), 10)
            << Qt::endl;
        for (const Figure &figure : m_figures) {
            const auto cell = [&](double value) {
                if (value < 0)
                    return QStringLiteral("-").rightJustified(10);
                // A value at or above its target is marked with "!"; a target of 0 means none, and
                // nothing is marked. Values under 10 keep two decimals, so 3.456 shows as "3.46",
                // while 16.4 against a target of 16 shows as "16!".
                const bool over = figure.target > 0 && value >= figure.target;
                return (QString::number(value, 'f', value < 10 ? 2 : 0) + (over ? QStringLiteral("!") : QString()))
                    .rightJustified(10);
            };
            // A negative field width left-aligns the name in 46 characters; the other columns are
            // right-aligned in 10.
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(figure.name, -46)
                       .arg(figure.target > 0 ? QStringLiteral("< %1 %2").arg(figure.target).arg(figure.unit)
                                              : QString(),
                            10)
                       .arg(cell(figure.values[0]), cell(figure.values[1]))
                << Qt::endl;
        }
        out << QStringLiteral("(! over its target; medians of the rounds)") << Qt::endl;
    }

private:
    std::vector<Figure> m_figures;
};

// What the list shows of one screen from `row` on: every column's text and mark.
void showScreen(const TKVPupilListModel &model, int row)
{
    // Clipped at the row count, so a screen near the end shows fewer than kScreenRows rows.
    const int end = std::min(row + kScreenRows, model.rowCount());
    for (int r = row; r < end; ++r) {
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex index = model.index(r, column);
            model.data(index, Qt::DisplayRole);
            model.data(index, Qt::CheckStateRole);
        }
    }
}

void measure(Figures &figures, int file, const QString &fileName, const QString &password, int rounds)
{
    // The last year of the archive, 2024/2025, is the one opened and counted.
    const QString year = schoolYear(kFirstYear + kYears - 1);
    const QString yearFilter = QStringLiteral("Schuljahr='%1'").arg(year);
    const QStringList sorts{QStringLiteral("ixName"), QStringLiteral("ixKlasse"), QStringLiteral("ixGeschlecht"),
                            QStringLiteral("ixSchuelerNr"), QString()};
    std::map<QString, std::vector<double>> times;
    // A fixed seed, and a new generator in each call, so the plain and the encrypted file are
    // scrolled to the same rows.
    QRandomGenerator random(1234);
    std::vector<double> peaks; // MB, of each round after its key
    for (int round = 0; round < rounds; ++round) {
        // Each round opens everything anew, so no round profits from the table or model of the
        // previous one.
        TKVDatabase db;
        TKVTable table(db, StudentTableSchema());
        TKVPupilListModel model;
        times["open: connection (key derivation)"].push_back(
            elapsedMs([&] { db.Open(fileName, {.password = password}); }));
        resetPeakMemory(); // the key derivation's memory is its own (Argon2id)
        // As the program opens a school: its sort order, its year, the first screen.
        times["open: table, year, first screen"].push_back(elapsedMs([&] {
            if (!IsCurrentFormat(db))
                qFatal("unexpected format");
            table.SetIndexName(QStringLiteral("ixName"));
            table.Open();
            table.SetFilter(yearFilter);
            model.setTable(&table);
            showScreen(model, 0);
        }));
        times["year filter (another year)"].push_back(elapsedMs([&] {
            // Each round takes another year, 2015/2016 in round 0 and 2016/2017 in round 1, so the
            // figure is not that of a year already read.
            table.SetFilter(QStringLiteral("Schuljahr='%1'").arg(schoolYear(kFirstYear + round)));
            showScreen(model, 0);
        }));
        for (const QString &sort : sorts) {
            // An empty index name stands for the primary order and is labelled "primary".
            times[QStringLiteral("sort %1, year").arg(sort.isEmpty() ? QStringLiteral("primary") : sort)].push_back(
                elapsedMs([&] {
                    table.SetIndexName(sort);
                    showScreen(model, 0);
                }));
        }
        times["filter removed (1 000 000 rows)"].push_back(elapsedMs([&] {
            table.SetFilter({});
            showScreen(model, 0);
        }));
        times["sort ixName, all rows"].push_back(elapsedMs([&] {
            table.SetIndexName(QStringLiteral("ixName"));
            showScreen(model, 0);
        }));
        std::vector<double> screens;
        for (int screen = 0; screen < kScreens; ++screen) {
            // The bound keeps a whole screen inside the rows: with the filter removed, the start
            // row lies below 1 000 000 - 40.
            const int row = random.bounded(model.rowCount() - kScreenRows);
            screens.push_back(elapsedMs([&] { showScreen(model, row); }));
        }
        // Only the slowest screen of the round counts; the figure is the median of these maxima
        // over the rounds.
        times["scroll: slowest of 20 screens at random rows"].push_back(*std::max_element(screens.begin(), screens.end()));
        // What the statistics window reads for a year.
        times["statistics of a year"].push_back(elapsedMs([&] {
            ComputeTransitionFigures(db, year, false);
            SchoolPlaces(db, year);
            PupilCount(db, year);
        }));
        // No index covers this comparison of two fields, so it is answered by reading the rows.
        times["filter without lookup index: EW_SF<>HJ_SF"].push_back(elapsedMs([&] {
            table.SetFilter(QStringLiteral("EW_SF<>HJ_SF"));
            showScreen(model, 0);
        }));
        times["year filter AND EW_SF<>HJ_SF"].push_back(elapsedMs([&] {
            table.SetFilter(yearFilter + QStringLiteral(" AND EW_SF<>HJ_SF"));
            showScreen(model, 0);
        }));
        // The model lets go of the table before the table closes.
        model.setTable(nullptr);
        table.Close();
        // Read after the round's work; the reported figure is the highest of the rounds, converted
        // from KB to MB.
        peaks.push_back(peakMemoryKb() / 1024.0);
    }
    const std::map<QString, double> targets{
        {"open: table, year, first screen", 300}, {"year filter (another year)", 100},
        {"scroll: slowest of 20 screens at random rows", 16}, {"statistics of a year", 200},
        {"filter without lookup index: EW_SF<>HJ_SF", 100}, {"year filter AND EW_SF<>HJ_SF", 100}};
    // In the order measured.
    const QStringList order{"open: connection (key derivation)", "open: table, year, first screen",
                            "year filter (another year)"};
    // Every sort figure has a 200 ms target; a name missing from the map gets 0, which means no
    // target.
    auto targetOf = [&](const QString &name) {
        if (name.startsWith(QStringLiteral("sort ")))
            return 200.0;
        const auto found = targets.find(name);
        return found == targets.end() ? 0.0 : found->second;
    };
    for (const QString &name : order)
        figures.Set(file, name, targetOf(name), median(times[name]));
    // After the first three in measured order, the remaining figures follow the map's key order,
    // which is alphabetical.
    for (const auto &[name, values] : times) {
        if (!order.contains(name))
            figures.Set(file, name, targetOf(name), median(values));
    }
    figures.Set(file, QStringLiteral("peak memory after the key (VmHWM)"), 300,
                *std::max_element(peaks.begin(), peaks.end()), QStringLiteral("MB"));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("Rounds per figure."), QStringLiteral("N"), QStringLiteral("3")});
    parser.addOption({QStringLiteral("cache"), QStringLiteral("Folder of the generated archive."), QStringLiteral("FOLDER"),
                      JoinPath(QCoreApplication::applicationDirPath(), QStringLiteral("million-cache"))});
    parser.addOption({QStringLiteral("only"), QStringLiteral("plain or encrypted."), QStringLiteral("FILE")});
    parser.process(app);
    // At least one round, whatever is given.
    const int rounds = std::max(1, parser.value(QStringLiteral("rounds")).toInt());
    const Archive archive = prepareArchive(parser.value(QStringLiteral("cache")));
    const QString only = parser.value(QStringLiteral("only"));

    Figures figures;
    // "--only plain" or "--only encrypted" skips the other file, whose column then shows "-"; any
    // other value measures both.
    if (only != QStringLiteral("encrypted"))
        measure(figures, 0, archive.plain, {}, rounds);
    if (only != QStringLiteral("plain"))
        measure(figures, 1, archive.encrypted, kPassword, rounds);
    figures.Print();
    return 0;
}
