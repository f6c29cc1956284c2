// A program run that the safety tests can kill or starve:
//
//   kvsafetychild restore DATA ARCHIVE SCHOOL STEP   restores and dies by SIGKILL at progress step STEP
//   kvsafetychild backup DATA SCHOOL ARCHIVE BYTES   backs up with every file it writes limited to BYTES
//
// The backup prints the German error it got and exits with 1 when it failed.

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
        if (position == m_step)
            std::raise(SIGKILL);
        return true;
    }
    void finish() override {}

private:
    int m_step;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 5)
        return 2;
    if (args[0] == QLatin1String("restore")) {
        DieAtStep progress(args[4].toInt());
        const TKVRestoreOutcome outcome = RestoreBackup({args[2], QString(), args[1], args[3]}, progress);
        return outcome.Succeeded() ? 0 : 1;
    }
    if (args[0] == QLatin1String("backup")) {
        // A disk that is full after so many bytes: writes beyond fail instead of killing the run.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t bytes = args[4].toULongLong();
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
        TKVBackupRequest request;
        request.dataFolder = args[1];
        request.database = args[2];
        request.comment = QStringLiteral("Laufbahnempfehlung NI_GS 1");
        request.archive = args[3];
        TKVNoProgress progress;
        const TKVBackupOutcome outcome = MakeBackup(request, progress);
        QTextStream(stdout) << outcome.error << Qt::endl;
        return outcome.Succeeded() ? 0 : 1;
    }
    return 2;
}
