// The commands "schools" and "info" of the program without a window.

#include "core/KVCommandLine.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/db/KVDatabase.h"
#include "model/Data.h"
#include "model/KVDataCommands.h"
#include "KVScriptedPrompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Runs the command-line entry point in-process against one temporary folder shared by all tests.
// Later tests rely on files left by earlier ones, such as the sample school made by the schools
// test, so reordering the slots changes what they see.
class TestDataCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void schoolsCreatesTheSampleSchoolInAnEmptyFolder();
    void infoReportsTheSchool();
    void infoOnAnEncryptedSchool();
    void infoErrors_data();
    void infoErrors();
    void infoOnAnEmptyFile();
    void infoAfterAKilledWriter();

private:
    int run(const QStringList &arguments, QString &out, QString &err);
    QTemporaryDir m_dir;
};

void TestDataCommands::initTestCase()
{
    // Test mode points QStandardPaths at test locations instead of the user's real settings
    // folders.
    QStandardPaths::setTestModeEnabled(true);
    // Done once, before the first call to run.
    RegisterDataCommands();
}

int TestDataCommands::run(const QStringList &arguments, QString &out, QString &err)
{
    // A fresh TKVProg on each call means no in-memory state carries from one run to the next; only
    // the files under m_dir do.
    TKVProg prog(JoinPath(m_dir.path(), QStringLiteral("laufbahnempfehlung")));
    prog.SetDataFolder(JoinPath(m_dir.path(), QStringLiteral("Daten")));
    // The streams write into the caller's strings and flush when they go out of scope at return;
    // the strings are appended to, not replaced, unless the caller clears them.
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    return RunCommandLine(ParseStartOptions(arguments), prog, outStream, errStream);
}

void TestDataCommands::schoolsCreatesTheSampleSchoolInAnEmptyFolder()
{
    QString out, err;
    QCOMPARE(run({QStringLiteral("schools")}, out, err), 0);
    // One line is expected because the data folder starts empty and the command makes the sample
    // school in it.
    QCOMPARE(out, QStringLiteral("Musterschule  (Datei)\n"));
}

void TestDataCommands::infoReportsTheSchool()
{
    QString out, err;
    // Relies on the sample school left behind by the previous test.
    QCOMPARE(run({QStringLiteral("info"), QStringLiteral("--school"), QStringLiteral("Musterschule")}, out, err), 0);
    QVERIFY(out.contains(QStringLiteral("Verschlüsselt: nein\n")));
    QVERIFY(out.contains(QStringLiteral("Schüler: 60\n")));
    QVERIFY(out.contains(QStringLiteral("Schuljahre: 2003/2004\n")));
}

void TestDataCommands::infoOnAnEncryptedSchool()
{
    // Answers any dialog the data module shows while the encrypted school is prepared.
    TKVPromptScope prompts;
    {
        // The inner block destroys data and prog before the command runs, so the school file is no
        // longer held open.
        TKVProg prog(JoinPath(m_dir.path(), QStringLiteral("laufbahnempfehlung")));
        prog.SetDataFolder(JoinPath(m_dir.path(), QStringLiteral("Daten")));
        prog.DatabaseName = QStringLiteral("Verschluesselt");
        TdmData data(prog);
        QVERIFY(data.CreateSchoolFiles(prog.DatabaseName));
        QVERIFY(data.OpenSchool());
        data.ChangeDatabasePassword(QStringLiteral("geheim"));
    }
    QString out, err;
    // The password reaches the command through the environment, since a --password argument is
    // rejected with code 2.
    qputenv("KVS_DB_PASSWORD", "geheim");
    QCOMPARE(run({QStringLiteral("info"), QStringLiteral("--school"), QStringLiteral("Verschluesselt")}, out, err), 0);
    QVERIFY(out.contains(QStringLiteral("Verschlüsselt: ja\n")));
    QVERIFY(out.contains(QStringLiteral("Schüler: 0\n")));

    qputenv("KVS_DB_PASSWORD", "falsch");
    // out and err are not cleared, so the check for message 200 reads text accumulated over both
    // runs.
    QCOMPARE(run({QStringLiteral("info"), QStringLiteral("--school"), QStringLiteral("Verschluesselt")}, out, err), 1);
    QVERIFY(err.contains(QStringLiteral("Fehler 200")));
    // Unset so that no later test opens a school with this password.
    qunsetenv("KVS_DB_PASSWORD");
}

void TestDataCommands::infoErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::newRow("no school given") << QStringList{"info"} << 2;
    // Usage errors end with code 2; a school that cannot be found or opened ends with code 1.
    QTest::newRow("password as argument is no option") << QStringList{"info", "--school", "X", "--password", "p"} << 2;
    QTest::newRow("unknown school") << QStringList{"info", "--school", "Gibtsnicht"} << 1;
    // The sample school exists, but a school is named, never reached by a path.
    QTest::newRow("school by a path") << QStringList{"info", "--school", "../Daten/Musterschule"} << 1;
    // Backslash separators are refused as well, whatever the platform.
    QTest::newRow("school by a Windows path") << QStringList{"info", "--school", "..\\Daten\\Musterschule"} << 1;
}

void TestDataCommands::infoOnAnEmptyFile()
{
    QString out, err;
    // The sample school already exists from earlier tests; the table file is then truncated to
    // zero bytes.
    QCOMPARE(run({QStringLiteral("schools")}, out, err), 0);
    const QString table = TdmData::TableFileOf(JoinPath(m_dir.path(), QStringLiteral("Daten/Musterschule")));
    QFile file(table);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();
    QCOMPARE(run({QStringLiteral("info"), QStringLiteral("--school"), QStringLiteral("Musterschule")}, out, err), 1);
    // The user sees the plain statement that the file holds no pupil data, and the raw SQLite
    // error text must not leak into it.
    QVERIFY2(err.endsWith(QStringLiteral(" enthält keine Schülerdaten.\n")), qPrintable(err));
    QVERIFY(!err.contains(QStringLiteral("no such table")));
}

void TestDataCommands::infoAfterAKilledWriter()
{
    // The previous test emptied the table file, so the data folder is removed to get a full sample
    // school again.
    QVERIFY(QDir(JoinPath(m_dir.path(), QStringLiteral("Daten"))).removeRecursively()); // a whole sample school again
    QString out, err;
    QCOMPARE(run({QStringLiteral("schools")}, out, err), 0);
    const QString table = TdmData::TableFileOf(JoinPath(m_dir.path(), QStringLiteral("Daten/Musterschule")));
    QString id;
    {
        // The block closes this connection before the peer process opens the same file.
        TKVDatabase db;
        db.Open(table);
        id = db.Value(QStringLiteral("SELECT ID FROM laufbahnempfehlung LIMIT 1")).toString();
    }
    // Another instance dies in the middle of a change: its journal is left behind.
    QProcess writer;
    // The helper program beside the test binary is asked to hold a change on one pupil for 30000
    // ms; its first output shows it is holding it, and killing it then leaves the journal file
    // behind.
    writer.start(JoinPath(QCoreApplication::applicationDirPath(), QStringLiteral("kvpeer")),
                 {table, QStringLiteral("hold"), id, QStringLiteral("30000")});
    QVERIFY(writer.waitForReadyRead(10000));
    writer.kill();
    writer.waitForFinished(5000);
    QVERIFY(QFile::exists(table + QStringLiteral("-journal")));
    out.clear();
    err.clear();
    // info must still succeed on the file with the stale journal and report all 60 pupils.
    QCOMPARE(run({QStringLiteral("info"), QStringLiteral("--school"), QStringLiteral("Musterschule")}, out, err), 0);
    QVERIFY2(out.contains(QStringLiteral("Schüler: 60")), qPrintable(out + err));
}

void TestDataCommands::infoErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QString out, err;
    QCOMPARE(run(arguments, out, err), code);
    // Every failing case, whatever its code, must write a message to err.
    QVERIFY(!err.isEmpty());
}

QTEST_GUILESS_MAIN(TestDataCommands)
#include "tst_datacommands.moc"
