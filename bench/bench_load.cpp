// Several users at once: 20 client processes (this program started again)
// edit random pupils of one school through the program's table layer, each
// post counting a pupil's counter up by one and retrying on 8708 and locks.
// At the end the counters add up to the posts that reported success (no
// lost update), on the server engine and on the file engine in a local folder.
// Reports posts per second, the p50/p99 time of a post and the conflicts.
// Target: no lost update; p99 of a post < 50 ms with 20 clients.
//
//   bench_load [--seconds S] [--clients N]      (10 s and 20 clients unless given)

#include "KVBenchServer.h"
#include "KVBenchTiming.h"
#include "core/KVPaths.h"
#include "core/db/KVDatabase.h"
#include "core/db/KVDbError.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTable.h"
#include "core/db/KVTableMaintenance.h"
#include "core/db/KVTransaction.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <memory>

namespace {

constexpr int kPupils = 500;
const QString kSchema = QStringLiteral("bench_load");
const QString kCounter = QStringLiteral("SNR");

QTextStream out(stdout);

// Where a client finds the school: a table file, or "server" for the schema kSchema.
void openSchool(TKVDatabase &db, const QString &where)
{
    if (where != QLatin1String("server")) {
        db.Open(where);
        return;
    }
    QString why;
    const std::optional<TKVServerAddress> school = TKVBenchServer::School(kSchema, why);
    if (!school)
        throw TKVDbError(TKVDbErrorCode::Other, why);
    db.OpenServer(*school);
}

struct ClientResult
{
    qint64 posts = 0;
    qint64 conflicts = 0;
    qint64 errors = 0;
    std::vector<qint64> postMicros;
};

bool isConflict(TKVDbErrorCode code)
{
    return code == TKVDbErrorCode::RecordChanged || code == TKVDbErrorCode::TableLocked;
}

// One client: until the deadline, count a random pupil up; a step refused
// because another client changed or holds the record (or the file) is tried
// again on the record as stored now. Another error ends the client.
ClientResult runClient(const QString &where, qint64 startMs, int seconds, quint32 seed)
{
    ClientResult result;
    TKVDatabase db;
    TKVTable table(db, StudentTableSchema());
    const auto refuse = [](TKVTable &, const TKVDbError &) { return TKVErrorAction::Fail; };
    table.OnEditError = refuse;
    table.OnPostError = refuse;
    QRandomGenerator random(seed);
    bool moved = false;
    bool stale = false;
    const auto step = [&] {
        if (!table.Active()) {
            openSchool(db, where);
            table.Open();
        }
        if (stale) {
            table.Refresh(); // the record as stored now
            stale = false;
        }
        if (!moved) {
            table.MoveTo(int(random.bounded(quint32(table.RecordCount()))));
            moved = true;
        }
        table.Edit();
        table.SetFieldValue(kCounter, table.FieldValue(kCounter).toLongLong() + 1);
        QElapsedTimer timer;
        timer.start();
        try {
            table.Post();
        } catch (const TKVDbError &) {
            result.postMicros.push_back(timer.nsecsElapsed() / 1000);
            throw;
        }
        result.postMicros.push_back(timer.nsecsElapsed() / 1000);
        ++result.posts;
        moved = false;
    };
    QThread::msleep(quint64(std::max<qint64>(0, startMs - QDateTime::currentMSecsSinceEpoch())));
    const qint64 endMs = startMs + seconds * 1000LL;
    while (QDateTime::currentMSecsSinceEpoch() < endMs) {
        try {
            step();
        } catch (const TKVDbError &error) {
            if (!isConflict(error.Code())) {
                ++result.errors;
                QTextStream(stderr) << error.Message() << Qt::endl;
                break;
            }
            ++result.conflicts;
            table.Cancel();
            stale = table.Active();
        }
    }
    return result;
}

int clientMain(const QStringList &arguments)
{
    const ClientResult result =
        runClient(arguments[0], arguments[1].toLongLong(), arguments[2].toInt(), arguments[3].toUInt());
    out << result.posts << ' ' << result.conflicts << ' ' << result.errors;
    for (const qint64 micros : result.postMicros)
        out << ' ' << micros;
    out << Qt::endl;
    return 0;
}

void createSchool(const TKVDatabase &db)
{
    TKVTableProperties properties;
    properties.description = QStringLiteral("Deredozidivozidivevirev GS");
    CreateTable(db, StudentTableSchema(), properties);
    TKVTransaction transaction(db);
    for (int i = 0; i < kPupils; ++i) {
        db.Execute(QStringLiteral("INSERT INTO laufbahnempfehlung (ID, Name, Schuljahr, Klasse, SNR) VALUES (?, ?, ?, ?, 0)"),
                   {QStringLiteral("P%1").arg(i), QStringLiteral("Name%1").arg(i), QStringLiteral("2024/2025"),
                    QStringLiteral("4%1").arg(QChar(u'a' + i % 4))});
    }
    transaction.Commit();
}

// Starts the clients on one school, waits for them and reports.
bool measure(const QString &title, const QString &where, int clients, int seconds)
{
    out << title << Qt::endl;
    // The clients start together once all are connected.
    const qint64 startMs = QDateTime::currentMSecsSinceEpoch() + 3000;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < clients; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--client"), where, QString::number(startMs), QString::number(seconds),
                        QString::number(4711 + i)});
        processes.push_back(std::move(process));
    }
    ClientResult total;
    bool complete = true;
    for (const auto &process : processes) {
        const bool finished = process->waitForFinished(int(seconds + 120) * 1000);
        const QList<QByteArray> numbers = process->readAllStandardOutput().trimmed().split(' ');
        if (!finished || process->exitCode() != 0 || numbers.size() < 3) {
            complete = false;
            continue;
        }
        total.posts += numbers[0].toLongLong();
        total.conflicts += numbers[1].toLongLong();
        total.errors += numbers[2].toLongLong();
        for (qsizetype i = 3; i < numbers.size(); ++i)
            total.postMicros.push_back(numbers[i].toLongLong());
    }
    TKVDatabase db;
    openSchool(db, where);
    const qint64 counted = db.Value(QStringLiteral("SELECT sum(SNR) FROM laufbahnempfehlung")).toLongLong();
    std::sort(total.postMicros.begin(), total.postMicros.end());
    const auto percentile = [&](double share) {
        return total.postMicros.empty() ? 0.0
                                        : total.postMicros[size_t(share * double(total.postMicros.size() - 1))] / 1000.0;
    };
    const double p99 = percentile(0.99);
    out << QStringLiteral("  %1 clients, %2 s: %3 posts stored (%4 per second), %5 conflicts retried, %6 errors")
               .arg(clients)
               .arg(seconds)
               .arg(total.posts)
               .arg(double(total.posts) / seconds, 0, 'f', 0)
               .arg(total.conflicts)
               .arg(total.errors)
        << Qt::endl;
    out << QStringLiteral("  post p50 %1 ms, p99 %2 ms%3")
               .arg(percentile(0.5), 0, 'f', 2)
               .arg(p99, 0, 'f', 2)
               .arg(p99 < 50 ? QStringLiteral("  (target < 50 ms)") : QStringLiteral("  OVER TARGET 50 ms"))
        << Qt::endl;
    const bool noLostUpdate = counted == total.posts;
    out << QStringLiteral("  counters add up to %1: %2").arg(counted).arg(noLostUpdate ? QStringLiteral("no lost update")
                                                                                         : QStringLiteral("LOST UPDATES"))
        << Qt::endl;
    if (!complete)
        out << QStringLiteral("  A CLIENT FAILED") << Qt::endl;
    return complete && noLostUpdate && total.errors == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.value(0) == QLatin1String("--client") && arguments.size() == 5)
        return clientMain(arguments.mid(1));
    int seconds = 10;
    int clients = 20;
    for (qsizetype i = 0; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--seconds"))
            seconds = arguments[i + 1].toInt();
        else if (arguments[i] == QLatin1String("--clients"))
            clients = arguments[i + 1].toInt();
    }
    if (seconds < 1 || clients < 1) {
        out << QStringLiteral("bench_load [--seconds S] [--clients N]") << Qt::endl;
        return 2;
    }

    const TKVBenchServer server;
    bool sound = true;
    try {
        TKVBenchServer::DropSchool(kSchema);
        {
            QString why;
            const std::optional<TKVServerAddress> school = TKVBenchServer::School(kSchema, why);
            if (!school) {
                out << why << Qt::endl;
                return 1;
            }
            TKVDatabase db;
            db.OpenServer(*school, {}, {.create = true});
            createSchool(db);
        }
        sound = measure(QStringLiteral("Server engine (127.0.0.1)"), QStringLiteral("server"), clients, seconds);
        TKVBenchServer::DropSchool(kSchema);

        QTemporaryDir dir;
        const QString file = JoinPath(dir.path(), QStringLiteral("Laufbahnempfehlung.dat"));
        {
            TKVDatabase db;
            db.Open(file, {.create = true});
            createSchool(db);
        }
        sound = measure(QStringLiteral("File engine (local folder)"), file, clients, seconds) && sound;
    } catch (const TKVDbError &error) {
        out << error.Message() << Qt::endl;
        return 1;
    }
    return sound ? 0 : 1;
}
