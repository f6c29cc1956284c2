// The form for two pupils printed through a real print queue: a cupsd of the
// test's own on a local socket with a cups-pdf printer (tools/kv-print-queue.sh),
// printed through QPrinter as the print dialog would set it up; the files
// that arrive in the printer's output folder are read back.

#include "KVPdfText.h"
#include "KVSampleSchoolFixture.h"
#include "KVTestForm.h"
#include "core/db/KVTable.h"
#include "core/KVProgress.h"
#include "forms/KVFormOutput.h"
#include "forms/KVFormReport.h"
#include "model/Data.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

const QString kScript = QStringLiteral(KV_SOURCE_DIR "/tools/kv-print-queue.sh");

// Runs the queue script; its last line of output, or empty on failure.
QString runScript(const QStringList &arguments, QString *error = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("bash"), QStringList{kScript} + arguments);
    if (!process.waitForFinished(40000)) {
        process.kill();
        process.waitForFinished(2000);
    }
    if (error)
        *error = QString::fromLocal8Bit(process.readAllStandardError());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed().section(QLatin1Char('\n'), -1);
}

} // namespace

class TestPrintQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void twoPupilsArriveAtThePrinter_data();
    void twoPupilsArriveAtThePrinter();

private:
    // The texts of the PDF files in the output folder once `count` have
    // arrived and can be read; empty after the wait.
    QList<QStringList> arrivedFiles(int count);

    TKVSampleSchoolFixture m_school;
    QTemporaryDir m_dir;
    QString m_form;
    QString m_queue;
    QString m_folder;
};

void TestPrintQueue::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("the cups-pdf printer needs root (it runs as a root backend of cupsd)");
    if (!QFileInfo::exists(QStringLiteral("/usr/sbin/cupsd"))
        || !QFileInfo::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf")))
        QSKIP("cups or printer-driver-cups-pdf is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");

    m_queue = QStringLiteral("KVS_Test_%1").arg(QCoreApplication::applicationPid());
    QString error;
    m_folder = runScript({QStringLiteral("start"), m_queue}, &error);
    QVERIFY2(!m_folder.isEmpty() && QFileInfo(m_folder).isDir(), qPrintable(error));
    // Before the first QPrinter: the print support asks this server only.
    qputenv("CUPS_SERVER", QFile::encodeName(m_folder + QStringLiteral("/cups.sock")));

    QVERIFY(m_school.Open());
    m_form = m_dir.filePath(QStringLiteral("Testformular.stv"));
    QVERIFY(WriteTestForm(m_form));
    m_school.data().SetStudentFilter(QStringLiteral("Klasse='4c' AND (Name='Ahlers' OR Name='Möller')"));
    m_school.data().tbDaten().SetIndexName(QStringLiteral("ixName"));
    QCOMPARE(m_school.data().tbDaten().RecordCount(), 2);
}

void TestPrintQueue::cleanupTestCase()
{
    if (!m_folder.isEmpty())
        runScript({QStringLiteral("stop"), m_folder, m_queue});
}

QList<QStringList> TestPrintQueue::arrivedFiles(int count)
{
    const QDir out(m_folder + QStringLiteral("/out"));
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        const QStringList files = out.entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QList<QStringList> texts;
        for (const QString &file : files)
            texts << PdfPageTexts(out.filePath(file));
        // A file still being written has no text yet.
        if (files.size() >= count && std::all_of(texts.cbegin(), texts.cend(), [](const QStringList &t) { return !t.isEmpty(); }))
            return texts;
        QTest::qWait(200);
    }
    return {};
}

void TestPrintQueue::twoPupilsArriveAtThePrinter_data()
{
    QTest::addColumn<bool>("oneJob");
    QTest::newRow("one job") << true;
    QTest::newRow("one job per pupil") << false;
}

void TestPrintQueue::twoPupilsArriveAtThePrinter()
{
    QFETCH(bool, oneJob);
    QDir out(m_folder + QStringLiteral("/out"));
    for (const QString &file : out.entryList(QDir::Files))
        QVERIFY(out.remove(file));

    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(m_queue);
    QVERIFY(printer.isValid());
    QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
    printer.setDocName(QStringLiteral("KVS Formular"));

    TKVFormReport report(m_school.data().CurrentRecordReader());
    report.LoadTemplate(m_form, nullptr);
    TKVNoProgress progress;
    TKVFormOutput output(report, m_school.data().tbDaten(), QStringLiteral("Test"));
    QVERIFY(output.PrintAll(printer, oneJob, progress));

    const QList<QStringList> files = arrivedFiles(oneJob ? 1 : 2);
    QCOMPARE(files.size(), oneJob ? 1 : 2);
    QStringList pages = oneJob ? files[0] : files[0] + files[1];
    QCOMPARE(pages.size(), 2);
    if (!oneJob)
        pages.sort(); // the jobs may arrive in either order
    QVERIFY2(pages[0].contains(QStringLiteral("Schüler: Ahlers, Lea (4c)")), qPrintable(pages[0]));
    QVERIFY2(pages[1].contains(QStringLiteral("Schüler: Möller, Paul (4c)")), qPrintable(pages[1]));
    QVERIFY(!pages.join(QLatin1Char(' ')).contains(kTestRegulation));
}

QTEST_MAIN(TestPrintQueue)
#include "tst_printqueue.moc"
