// The check of the justifications in a school of 100 000 pupils in ten school
// years: one year of 10 000 pupils (its first names read once, every text in
// the native format turned into plain text and checked), and one text checked
// as the editor does on a change, against the names of that year.
// Targets: the year in under 10 s, one text in under 5 ms.

#include "KVBenchForms.h"

#include "core/KVPaths.h"
#include "core/KVProgress.h"
#include "core/db/KVDatabase.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTableMaintenance.h"
#include "core/db/KVTableProperties.h"
#include "core/db/KVTransaction.h"
#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "entry/KVJustificationCheck.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>

namespace {

constexpr int kPupils = 100000;
constexpr int kYears = 10;
const QString kYear = QStringLiteral("2024/2025");

const QStringList kFirstNames = QStringLiteral("Ben Paul Jonas Elias Leon Finn Noah Luis Lukas Felix Henry Emil Anton Jakob "
                                               "Theo Moritz Jan Tim Mia Emma Hannah Sofia Anna Emilia Lina Marie Lea Mila "
                                               "Clara Leni Ella Frieda Ida Lotta Greta Lena Sören Jörg Aylin Merve")
                                    .split(QLatin1Char(' '));

void generate(const TKVDatabase &db)
{
    CreateTable(db, StudentTableSchema(), TKVTableProperties());
    QList<QString> texts = AssessmentTexts();
    // Some texts name a classmate, so findings are reported too.
    texts.append(KVDocumentIO::toText(*KVDocumentIO::fromText(QStringLiteral("Lena hilft. Sie arbeitet sorgfältig."))));
    TKVTransaction transaction(db);
    TKVStatement insert = db.Prepare(QStringLiteral("INSERT INTO ") + StudentTableName
                                     + QStringLiteral(" (ID, Schuljahr, Klasse, Name, Vorname, Geschlecht, Beurteilung) "
                                                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
    for (int i = 0; i < kPupils; ++i) {
        const int year = 2015 + i % kYears;
        insert.Reset();
        insert.BindAll({QUuid::createUuid().toString(QUuid::WithBraces), QStringLiteral("%1/%2").arg(year).arg(year + 1),
                        QStringLiteral("4") + QChar(u'a' + i % 4), QStringLiteral("Name%1").arg(i),
                        kFirstNames[i % kFirstNames.size()], (i / kYears) % 2 ? QStringLiteral("M") : QStringLiteral("W"),
                        texts[i % texts.size()]});
        insert.Execute();
    }
    transaction.Commit();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    TKVDatabase db;
    db.Open(JoinPath(dir.path(), QStringLiteral("Laufbahnempfehlung.dat")), {.create = true});
    generate(db);

    QElapsedTimer timer;
    timer.start();
    QList<TKVPupilFindings> found;
    TKVNoProgress progress;
    CheckSchoolYear(db, kYear, found, progress);
    const qint64 yearMs = timer.elapsed();

    // The editor: the names of the year are read when the pupil is chosen; each change checks the text.
    const TKVJustificationCheck check(SchoolYearFirstNames(db, kYear));
    const QString text = KVDocumentIO::plainText(AssessmentTexts().constLast());
    constexpr int kEdits = 1000;
    timer.restart();
    qsizetype findings = 0;
    for (int i = 0; i < kEdits; ++i)
        findings += check.Check(text, QStringLiteral("M"), QStringLiteral("Tim")).size();
    const double textMs = double(timer.nsecsElapsed()) / 1e6 / kEdits;

    std::printf("school year of %d pupils (school of %d): %5lld ms, %.3f ms per pupil, %lld pupils with findings\n",
                kPupils / kYears, kPupils, yearMs, double(yearMs) / (kPupils / kYears), qint64(found.size()));
    std::printf("one text of %lld characters in the editor: %.3f ms (%lld findings)\n", qint64(text.size()), textMs,
                qint64(findings / kEdits));
    std::printf("peak memory: %ld MB\n", PeakMegabytes());
    const bool ok = yearMs < 10000 && textMs < 5 && !found.isEmpty();
    std::printf("%s (targets: the year under 10000 ms, one text under 5 ms)\n", ok ? "OK" : "MISSED");
    return ok ? 0 : 1;
}
