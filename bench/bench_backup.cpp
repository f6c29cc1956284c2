// Backup and verified restore of a school of about 100 MB: pupils with
// photos in the table and PDF files beside it. Targets on this machine:
// 50 MB/s or better for the backup (written and read back) and for the
// restore (extracted, checked and swapped in); peak memory that does not
// grow with the school (a school of a quarter of the size runs first).

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVProgress.h"
#include "core/db/KVDatabase.h"
#include "core/db/KVTransaction.h"
#include "model/Data.h"
#include "safety/KVBackup.h"
#include "safety/KVRestore.h"

#include "KVBenchSchool.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QTextStream out(stdout);

qint64 memoryKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    return -1;
}

qint64 folderBytes(const QString &folder)
{
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}

// Photos (JPEG data do not compress: random bytes stand for them) in the
// table and class lists as PDF files in the school folder.
bool addPhotosAndFiles(const QString &schoolFolder, int pupils, int pdfFiles)
{
    TKVDatabase db;
    db.Open(TdmData::TableFileOf(schoolFolder));
    TKVTransaction transaction(db);
    db.Execute(QStringLiteral("UPDATE laufbahnempfehlung SET Bild = randomblob(16000)"));
    transaction.Commit();
    db.Close();
    ForceFolder(JoinPath(schoolFolder, QStringLiteral("PDF")));
    QByteArray pdf(512 * 1024, Qt::Uninitialized);
    for (int i = 0; i < pdfFiles; ++i) {
        QRandomGenerator(i).fillRange(reinterpret_cast<quint32 *>(pdf.data()), pdf.size() / 4);
        QFile file(JoinPath(schoolFolder, QStringLiteral("PDF/Klasse %1.pdf").arg(i)));
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
            return false;
    }
    return pupils > 0;
}

// Notes when the backup's check starts: the writing ends at step 70.
class CheckStart : public TKVProgress
{
public:
    explicit CheckStart(const QElapsedTimer &timer) : m_timer(timer) {}
    void start(const QString &, int) override {}
    bool step(int position, const QString &) override
    {
        if (position >= 70 && writtenMs < 0)
            writtenMs = m_timer.elapsed();
        return true;
    }
    void finish() override {}
    qint64 writtenMs = -1;

private:
    const QElapsedTimer &m_timer;
};

bool run(int pupils, int pdfFiles)
{
    QTemporaryDir dir;
    TKVProg prog(JoinPath(dir.path(), QStringLiteral("laufbahnempfehlung")));
    const QString name = QStringLiteral("Grossschule");
    if (!CreateBenchmarkSchool(prog, dir.path(), name, pupils)) {
        out << "  the school could not be made" << Qt::endl;
        return false;
    }
    TdmData(prog).CloseSchool();
    const QString school = JoinPath(prog.DataFolder(), name);
    if (!addPhotosAndFiles(school, pupils, pdfFiles))
        return false;
    const double megabytes = double(folderBytes(school)) / (1024.0 * 1024.0);
    out << QStringLiteral("  school of %1 pupils, %2 PDF files: %3 MB").arg(pupils).arg(pdfFiles).arg(megabytes, 0, 'f', 1) << Qt::endl;

    const QString archive = JoinPath(dir.path(), QStringLiteral("backup.zip"));
    QElapsedTimer timer;
    CheckStart check(timer);
    timer.start();
    const TKVBackupOutcome made = MakeBackup({prog.DataFolder(), name, QStringLiteral("Laufbahnempfehlung NI_GS 1"), archive, {}}, check);
    const qint64 backupMs = qMax<qint64>(1, timer.elapsed());
    if (!made.Succeeded()) {
        out << "  backup failed: " << made.error << Qt::endl;
        return false;
    }
    timer.restart();
    TKVNoProgress progress;
    const TKVRestoreOutcome restored = RestoreBackup({archive, {}, prog.DataFolder(), name}, progress);
    const qint64 restoreMs = qMax<qint64>(1, timer.elapsed());
    if (!restored.Succeeded()) {
        out << "  restore failed: " << restored.error << Qt::endl;
        return false;
    }
    const auto rate = [megabytes](qint64 ms) { return megabytes * 1000.0 / double(ms); };
    const auto line = [&](const QString &what, qint64 ms) {
        out << QStringLiteral("  %1 %2 ms  %3 MB/s").arg(what, -34).arg(ms, 6).arg(rate(ms), 6, 'f', 1)
            << (rate(ms) >= 50.0 ? "  (target >= 50 MB/s)" : "  UNDER TARGET 50 MB/s") << Qt::endl;
    };
    line(QStringLiteral("backup, written and read back"), backupMs);
    out << QStringLiteral("    of which writing %1 ms, the check %2 ms").arg(check.writtenMs).arg(backupMs - check.writtenMs) << Qt::endl;
    line(QStringLiteral("restore, checked and swapped in"), restoreMs);
    out << QStringLiteral("  archive %1 MB; peak memory so far %2 MB")
               .arg(double(QFileInfo(archive).size()) / (1024.0 * 1024.0), 0, 'f', 1)
               .arg(memoryKb("VmHWM:") / 1024)
        << Qt::endl;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    out << "Backup and restore" << Qt::endl;
    // A quarter of the school first: the peak memory after the whole one shows whether it grows.
    const bool quarter = run(1100, 10);
    const qint64 afterQuarter = memoryKb("VmHWM:");
    const bool whole = run(4500, 40);
    const qint64 afterWhole = memoryKb("VmHWM:");
    out << QStringLiteral("  peak memory grew by %1 MB from the quarter school to the whole one").arg((afterWhole - afterQuarter) / 1024)
        << Qt::endl;
    return quarter && whole ? 0 : 1;
}
