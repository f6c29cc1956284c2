// The program itself started without a window, as a script or a cron job
// starts it: what every command does before it runs.

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "model/KVSampleSchool.h"
#include "safety/KVPasswordFile.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

// Each test function gets its own temporary folder holding one sample school, then starts the
// built program on it as a child process; run() keeps that child's output for the checks that
// follow.
class TestProgramStart : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls init() before every test function, so replacing m_dir here also removes the
    // previous test's folder along with its contents.
    void init();
    void cutOffRestoreIsPutRightByEveryCommand_data();
    void cutOffRestoreIsPutRightByEveryCommand();
    void passwordsFromTheEnvironment();

private:
    // Runs the program with stdin closed; its exit code.
    int run(const QStringList &arguments, const QStringList &environment = {});
    // Every run() passes this as --data-folder; school() is the sample school inside it.
    QString data() const { return JoinPath(m_dir->path(), QStringLiteral("Daten/")); }
    QString school() const { return JoinPath(data(), QStringLiteral("Musterschule")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    // Output of the last run() that ended in time; after a timeout these still hold the earlier
    // run's text.
    QString m_out;
    QString m_err;
};

void TestProgramStart::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A failing QVERIFY in init() fails the test and its function body is not run.
    QVERIFY(WriteSampleSchool(IncludeBackslash(school())));
}

int TestProgramStart::run(const QStringList &arguments, const QStringList &environment)
{
    // The inherited environment is kept, but HOME and the XDG folders point into the test folder,
    // so the child finds configuration such as the password file written below .config only there.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir->path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), JoinPath(m_dir->path(), QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), JoinPath(m_dir->path(), QStringLiteral(".local/share")));
    // Passwords set in the caller's environment are dropped, so only those a test passes in take
    // effect.
    for (const QString &name : {QStringLiteral("KVS_PROGRAM_PASSWORD"), QStringLiteral("KVS_ADMIN_PASSWORD")})
        env.remove(name);
    // Each setting splits at its first '=': "KVS_PROGRAM_PASSWORD=start" gives the name
    // KVS_PROGRAM_PASSWORD and the value start, and any later '=' stays in the value.
    for (const QString &setting : environment)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    QProcess program;
    program.setProcessEnvironment(env);
    // With stdin at the null device, a command that asks for input reads end of file at once
    // instead of waiting for the timeout.
    program.setStandardInputFile(QProcess::nullDevice());
    program.start(QStringLiteral(KV_PROGRAM), QStringList{QStringLiteral("--data-folder"), data()} + arguments);
    // After 60 seconds run() gives -1 without reading any output, and the QProcess destructor ends
    // the child.
    if (!program.waitForFinished(60000))
        return -1;
    m_out = QString::fromUtf8(program.readAllStandardOutput());
    m_err = QString::fromUtf8(program.readAllStandardError());
    // A crash also yields -1, so callers expecting 0 or 1 see it as a failure.
    return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
}

// One row per command. An argument starting with '@' is later turned into a path inside the test
// folder.
void TestProgramStart::cutOffRestoreIsPutRightByEveryCommand_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("schools") << QStringList{"schools"};
    QTest::newRow("info") << QStringList{"info", "--school", "Musterschule"};
    QTest::newRow("backup") << QStringList{"backup", "--school", "Musterschule", "-o", "@s.zip"};
    QTest::newRow("repair") << QStringList{"repair", "--school", "Musterschule"};
}

void TestProgramStart::cutOffRestoreIsPutRightByEveryCommand()
{
    QFETCH(QStringList, command);
    // Example: "@s.zip" becomes JoinPath(m_dir->path(), "s.zip").
    for (QString &argument : command)
        if (argument.startsWith(QLatin1Char('@')))
            argument = JoinPath(m_dir->path(), argument.mid(1));
    // A restore killed between its two renames: the old school aside, the new one not in place.
    QVERIFY(QDir().rename(school(), JoinPath(data(), QStringLiteral(".kvrestore-Musterschule.old"))));
    QVERIFY(ForceFolder(JoinPath(data(), QStringLiteral(".kvrestore-Musterschule.new"))));
    QCOMPARE(run(command), 0);
    QVERIFY2(!m_err.contains(QStringLiteral("nicht gefunden")), qPrintable(m_err));
    QVERIFY(QFileInfo(school()).isDir());
    // QDir::Hidden is needed because these names begin with a dot.
    QCOMPARE(QDir(data()).entryList({QStringLiteral(".kvrestore-*")}, QDir::Dirs | QDir::Hidden), QStringList());
}

// --help must name both variables. With no password file yet the backup runs freely, and the
// archive it writes is restored further down.
void TestProgramStart::passwordsFromTheEnvironment()
{
    QCOMPARE(run({QStringLiteral("--help")}), 0);
    QVERIFY(m_out.contains(QStringLiteral("KVS_PROGRAM_PASSWORD")));
    QVERIFY(m_out.contains(QStringLiteral("KVS_ADMIN_PASSWORD")));
    QCOMPARE(run({QStringLiteral("backup"), QStringLiteral("--school"), QStringLiteral("Musterschule"), QStringLiteral("-o"),
                  JoinPath(m_dir->path(), QStringLiteral("s.zip"))}),
             0);

    // The password file of the installed program: the user's own.
    const QString productName = TKVProg(QStringLiteral(KV_PROGRAM)).ProductName;
    // This lies under the XDG_CONFIG_HOME that run() sets, so the child reads it as the user's own
    // file.
    const QString folder = JoinPath(m_dir->path(), QStringLiteral(".config/Kavel Software/") + productName);
    QVERIFY(ForceFolder(folder));
    TKVPasswordFile passwords(JoinPath(folder, QStringLiteral("laufbahnempfehlung.kvl")));
    QVERIFY(passwords.SetProgramPassword(QStringLiteral("start")));
    QVERIFY(passwords.SetAdminPassword(QStringLiteral("admin")));
    QVERIFY(passwords.Save());

    // Once a password file exists, a run without KVS_PROGRAM_PASSWORD ends with code 1, since
    // closed stdin lets nothing be typed.
    QCOMPARE(run({QStringLiteral("schools")}), 1);
    QVERIFY2(m_err.contains(QStringLiteral("ungültiges Kennwort")), qPrintable(m_err));
    QCOMPARE(run({QStringLiteral("schools")}, {QStringLiteral("KVS_PROGRAM_PASSWORD=start")}), 0);
    QVERIFY(m_out.contains(QStringLiteral("Musterschule")));

    const QStringList restore{QStringLiteral("restore"), JoinPath(m_dir->path(), QStringLiteral("s.zip")), QStringLiteral("--as"),
                              QStringLiteral("Kopie")};
    // Restore also wants the admin password: with the program password alone it fails with code 1
    // and creates no Kopie folder.
    QCOMPARE(run(restore, {QStringLiteral("KVS_PROGRAM_PASSWORD=start")}), 1);
    QVERIFY2(m_err.contains(QStringLiteral("Kennwort ungültig")), qPrintable(m_err));
    QVERIFY(!QFileInfo::exists(JoinPath(data(), QStringLiteral("Kopie"))));
    QCOMPARE(run(restore, {QStringLiteral("KVS_PROGRAM_PASSWORD=start"), QStringLiteral("KVS_ADMIN_PASSWORD=admin")}), 0);
    QVERIFY(QFileInfo(JoinPath(data(), QStringLiteral("Kopie"))).isDir());
}

QTEST_GUILESS_MAIN(TestProgramStart)
#include "tst_programstart.moc"
