// A program run that the safety tests can kill or starve:
//
//   kvsafetychild restore DATA ARCHIVE SCHOOL STEP   restores and dies by SIGKILL at progress step STEP
//   kvsafetychild fullrestore DATA ARCHIVE SCHOOL BYTES   restores with every file it writes limited to BYTES
//   kvsafetychild backup DATA SCHOOL ARCHIVE BYTES   backs up with every file it writes limited to BYTES
//   kvsafetychild killbackup DATA SCHOOL ARCHIVE STEP   backs up and dies by SIGKILL at progress step STEP
//
// The runs on a limited disk print the German error they got and exit with 1 when they failed.

#include "core/KVProgress.h"
#include "safety/KVBackup.h"
#include "safety/KVRestore.h"

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <sys/resource.h>

namespace {

class DieAtStep : public TKVProgress
{
public:
    explicit DieAtStep(int step) : m_step(step) {}
    void start(const QString &, int) override {}
    bool step(int position, const QString &) override
    {
        if (position >= m_step)
            std::raise(SIGKILL);
        return true;
    }
    void finish() override {}

private:
    int m_step;
};

// A disk that is full after so many bytes: writes beyond fail instead of killing the run.
void limitFileSize(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 5)
        return 2;
    if (args[0] == QLatin1String("fullrestore")) {
        limitFileSize(args[4].toULongLong());
        TKVNoProgress progress;
        const TKVRestoreOutcome outcome = RestoreBackup({args[2], QString(), args[1], args[3]}, progress);
        QTextStream(stdout) << outcome.error << Qt::endl;
        return outcome.Succeeded() ? 0 : 1;
    }
    if (args[0] == QLatin1String("restore")) {
        DieAtStep progress(args[4].toInt());
        const TKVRestoreOutcome outcome = RestoreBackup({args[2], QString(), args[1], args[3]}, progress);
        return outcome.Succeeded() ? 0 : 1;
    }
    TKVBackupRequest request;
    request.dataFolder = args[1];
    request.database = args[2];
    request.comment = QStringLiteral("Laufbahnempfehlung NI_GS 1");
    request.archive = args[3];
    if (args[0] == QLatin1String("killbackup")) {
        DieAtStep progress(args[4].toInt());
        return MakeBackup(request, progress).Succeeded() ? 0 : 1;
    }
    if (args[0] == QLatin1String("backup")) {
        limitFileSize(args[4].toULongLong());
        TKVNoProgress progress;
        const TKVBackupOutcome outcome = MakeBackup(request, progress);
        QTextStream(stdout) << outcome.error << Qt::endl;
        return outcome.Succeeded() ? 0 : 1;
    }
    return 2;
}
