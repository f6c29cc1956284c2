// The command-line commands backup, verify, restore and repair.

#include "core/KVCommandLine.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "model/Data.h"
#include "model/KVSampleSchool.h"
#include "safety/KVPasswordFile.h"
#include "safety/KVSafetyCommands.h"
#include "KVScriptedPrompts.h"
#include "KVTestFiles.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Each test function gets a fresh temporary folder holding the sample school "Musterschule" under
// "Daten/", and drives the command line only through run(), which reads m_adminPassword and fills
// m_out and m_err.
class TestSafetyCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void backupVerifyAndRestore();
    void encryptedBackupTakesThePasswordFromTheEnvironment();
    void repair();
    void adminPasswordGuardsRestoreAndRepair();
    void errors_data();
    void errors();

private:
    // Builds a new program object and password file on every call, so each command starts from
    // what is on disk. It returns -1 when the admin password cannot be set, a value apart from the
    // exit codes 0, 1 and 2 that the tests expect.
    int run(const QStringList &arguments);
    QString data() const { return JoinPath(m_dir->path(), QStringLiteral("Daten/")); }
    // The database file of the school, which the tests read to check that a command did or did not
    // change it.
    QString table() const { return TdmData::TableFileOf(JoinPath(data(), QStringLiteral("Musterschule"))); }
    QString file(const QString &name) const { return JoinPath(m_dir->path(), name); }

    // Replaced in init(); the previous QTemporaryDir is destroyed with its contents, so no test
    // sees files left by another.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Empty unless a test sets it; run() writes it into the password file on each call.
    QString m_adminPassword;
    // Output of the last run() only, since run() clears both before each command.
    QString m_out;
    QString m_err;
};

void TestSafetyCommands::initTestCase()
{
    // Points the standard locations at test folders, so the commands never use the user's real
    // ones.
    QStandardPaths::setTestModeEnabled(true);
    // Registered once, before any test calls RunCommandLine.
    RegisterSafetyCommands();
}

void TestSafetyCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(WriteSampleSchool(JoinPath(data(), QStringLiteral("Musterschule/"))));
    // A test that fails between setting and unsetting the backup password returns early, so it is
    // cleared here before the next test.
    qunsetenv("KVS_BACKUP_PASSWORD");
    m_adminPassword.clear();
}

int TestSafetyCommands::run(const QStringList &arguments)
{
    TKVProg prog(file(QStringLiteral("laufbahnempfehlung")));
    prog.SetDataFolder(data());
    // The comment tells this program's archives apart from others: errors() writes "fremd.zip"
    // with another comment. The prefix is what the file pattern in backupVerifyAndRestore looks
    // for.
    prog.BackupComment = QStringLiteral("Laufbahnempfehlung NI_GS 1");
    prog.BackupPrefix = QStringLiteral("DAZ_");
    auto passwords = std::make_unique<TKVPasswordFile>(file(QStringLiteral("laufbahnempfehlung.kvl")));
    if (!passwords->SetAdminPassword(m_adminPassword))
        return -1;
    prog.SetPasswordStore(std::move(passwords));
    m_out.clear();
    m_err.clear();
    QTextStream out(&m_out);
    QTextStream err(&m_err);
    return RunCommandLine(ParseStartOptions(arguments), prog, out, err);
}

void TestSafetyCommands::backupVerifyAndRestore()
{
    // Kept so that, after the table is overwritten with "verdorben", the tests can check that
    // restore brings back the exact bytes.
    const QByteArray original = readFile(table());
    QCOMPARE(run({QStringLiteral("backup"), QStringLiteral("--school"), QStringLiteral("Musterschule"), QStringLiteral("-o"), file(QStringLiteral("s.zip"))}), 0);
    QVERIFY2(m_out.contains(QStringLiteral("Einzeldateien")), qPrintable(m_out));
    QCOMPARE(run({QStringLiteral("verify"), file(QStringLiteral("s.zip"))}), 0);
    QVERIFY2(m_out.startsWith(QStringLiteral("Sicherungsdatei in Ordnung: Datenbank Musterschule")), qPrintable(m_out));

    QVERIFY(writeFile(table(), "verdorben"));
    QCOMPARE(run({QStringLiteral("restore"), file(QStringLiteral("s.zip"))}), 0);
    QCOMPARE(readFile(table()), original);
    // "--as" restores into a new school "Kopie" instead of the one named in the archive.
    QCOMPARE(run({QStringLiteral("restore"), file(QStringLiteral("s.zip")), QStringLiteral("--as"), QStringLiteral("Kopie")}), 0);
    QCOMPARE(readFile(TdmData::TableFileOf(JoinPath(data(), QStringLiteral("Kopie")))), original);

    // Without -o: the proposed name in the backup folder of the data folder.
    QCOMPARE(run({QStringLiteral("backup"), QStringLiteral("--school"), QStringLiteral("Musterschule")}), 0);
    // Exactly one archive named with the prefix and the school must appear in "Backup" inside the
    // data folder.
    QCOMPARE(QDir(JoinPath(data(), QStringLiteral("Backup"))).entryList({QStringLiteral("DAZ_Musterschule_*.zip")}).size(), 1);
}

void TestSafetyCommands::encryptedBackupTakesThePasswordFromTheEnvironment()
{
    // No prompts are installed yet, so the backup can only have its password from this variable.
    qputenv("KVS_BACKUP_PASSWORD", "Geheim");
    QCOMPARE(run({QStringLiteral("backup"), QStringLiteral("--school"), QStringLiteral("Musterschule"), QStringLiteral("-o"), file(QStringLiteral("s.zip")), QStringLiteral("--encrypt")}), 0);
    qunsetenv("KVS_BACKUP_PASSWORD");
    // Installed after the backup, so every prompt it records comes from verify and restore.
    TKVPromptScope prompts;
    prompts->answer(QStringLiteral("falsch")); // typed at the terminal
    // A wrong password makes the archive's files unreadable, which verify reports as faulty files
    // with exit code 1.
    QCOMPARE(run({QStringLiteral("verify"), file(QStringLiteral("s.zip"))}), 1);
    QVERIFY(m_err.startsWith(QStringLiteral("Die Sicherungsdatei enthält fehlerhafte Dateien.")));
    prompts->answer(QStringLiteral("Geheim"));
    QCOMPARE(run({QStringLiteral("restore"), file(QStringLiteral("s.zip")), QStringLiteral("--as"), QStringLiteral("Kopie")}), 0);
    // The password prompt shows its title as instruction, which is how this title is checked.
    QCOMPARE(prompts->shown().last().instruction, QStringLiteral("Kennwort der Sicherungsdatei"));
}

void TestSafetyCommands::repair()
{
    QCOMPARE(run({QStringLiteral("repair"), QStringLiteral("--school"), QStringLiteral("Musterschule")}), 0);
    QCOMPARE(m_out, QStringLiteral("Datenbankreparatur durchgeführt: Musterschule\n"));
}

void TestSafetyCommands::adminPasswordGuardsRestoreAndRepair()
{
    // Made while the admin password is still empty, so the backup itself is not guarded.
    QCOMPARE(run({QStringLiteral("backup"), QStringLiteral("--school"), QStringLiteral("Musterschule"), QStringLiteral("-o"), file(QStringLiteral("s.zip"))}), 0);
    m_adminPassword = QStringLiteral("admin");
    const QString copy = JoinPath(data(), QStringLiteral("Kopie"));
    const QList<QStringList> commands{{QStringLiteral("restore"), file(QStringLiteral("s.zip")), QStringLiteral("--as"), QStringLiteral("Kopie")},
                                      {QStringLiteral("repair"), QStringLiteral("--school"), QStringLiteral("Musterschule")}};
    for (const QStringList &command : commands) {
        // A new scope per round, so shown().first() and last() refer to this command only.
        TKVPromptScope prompts;
        prompts->answer(QStringLiteral("falsch")); // typed at the terminal
        QCOMPARE(run(command), 1);
        QCOMPARE(prompts->shown().first().instruction, QStringLiteral("Administratorkennwort"));
        // After the wrong answer the command reports the invalid password as its last prompt.
        QCOMPARE(prompts->shown().last().instruction, QStringLiteral("Kennwort ungültig"));
        // A refused restore must not create "Kopie"; in the repair round it exists because the
        // restore round ended with a successful run.
        QCOMPARE(QFileInfo::exists(copy), command.first() == QLatin1String("repair")); // restored by the first round
        prompts->answer(QStringLiteral("admin"));
        QCOMPARE(run(command), 0);
    }
    QVERIFY(QFileInfo::exists(copy));
}

void TestSafetyCommands::errors_data()
{
    // Each row gives the arguments, the expected exit code (2 for a usage error, shown by "Aufruf:
    // ", otherwise 1) and a text that stderr must contain.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString missing = QStringLiteral("/nirgends/s.zip");
    QTest::newRow("backup without school") << QStringList{QStringLiteral("backup")} << 2 << QStringLiteral("Aufruf: ");
    QTest::newRow("backup of a path") << QStringList{QStringLiteral("backup"), QStringLiteral("--school"), QStringLiteral("../Musterschule")} << 1
                                      << QStringLiteral("Der Name der Schule darf keine Pfadangabe enthalten");
    QTest::newRow("backup of no school") << QStringList{QStringLiteral("backup"), QStringLiteral("--school"), QStringLiteral("Fehlt")} << 1
                                         << QStringLiteral("Schuldatenbank Fehlt nicht gefunden.");
    QTest::newRow("restore without file") << QStringList{QStringLiteral("restore")} << 2 << QStringLiteral("Aufruf: ");
    QTest::newRow("restore of a missing file") << QStringList{QStringLiteral("restore"), missing} << 1 << QStringLiteral("wurde nicht gefunden");
    // "@s.zip" is replaced in errors() by the path of that file in the test folder.
    QTest::newRow("restore as a path") << QStringList{QStringLiteral("restore"), QStringLiteral("@s.zip"), QStringLiteral("--as"), QStringLiteral("a/b")} << 1
                                       << QStringLiteral("Der Name der Schule darf keine Pfadangabe enthalten");
    QTest::newRow("restore as a blank name") << QStringList{QStringLiteral("restore"), QStringLiteral("@s.zip"), QStringLiteral("--as"), QStringLiteral(" ")} << 1
                                             << QStringLiteral("Der Name der Schule darf nicht leer sein.");
    QTest::newRow("restore of another program's archive") << QStringList{QStringLiteral("restore"), QStringLiteral("@fremd.zip")} << 1
                                                          << QStringLiteral("Zurückholen nicht möglich");
    QTest::newRow("verify of no archive") << QStringList{QStringLiteral("verify"), QStringLiteral("@kein.zip")} << 1
                                          << QStringLiteral("Die ausgewählte Sicherungsdatei enthält keine verwendbaren Daten.");
    // The school's own database file as the backup target, which must be refused.
    QTest::newRow("backup onto the school") << QStringList{QStringLiteral("backup"), QStringLiteral("--school"), QStringLiteral("Musterschule"),
                                                           QStringLiteral("-o"), QStringLiteral("<Schuldatei>")}
                                            << 1 << QStringLiteral("liegt im Ordner der Schuldatenbank \"Musterschule\"");
    QTest::newRow("repair of no school") << QStringList{QStringLiteral("repair"), QStringLiteral("--school"), QStringLiteral("Fehlt")} << 1
                                         << QStringLiteral("Schuldatenbank Fehlt nicht gefunden.");
}

void TestSafetyCommands::errors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // "@name": a file of the test folder, made for the case.
    QCOMPARE(run({QStringLiteral("backup"), QStringLiteral("--school"), QStringLiteral("Musterschule"), QStringLiteral("-o"), file(QStringLiteral("s.zip"))}), 0);
    // A file with a .zip name that is not an archive, for the verify row.
    QVERIFY(writeFile(file(QStringLiteral("kein.zip")), "kein Archiv"));
    {
        // A second program object with another BackupComment and no password store writes
        // "fremd.zip", which the restore row must reject as not this program's archive.
        TKVProg prog(file(QStringLiteral("laufbahnempfehlung")));
        prog.SetDataFolder(data());
        prog.BackupComment = QStringLiteral("Ein anderes Programm");
        QString out, err;
        QTextStream o(&out), e(&err);
        QCOMPARE(RunCommandLine(ParseStartOptions({QStringLiteral("backup"), QStringLiteral("--school"), QStringLiteral("Musterschule"),
                                                   QStringLiteral("-o"), file(QStringLiteral("fremd.zip"))}),
                                prog, o, e),
                 0);
    }
    // "<Schuldatei>": the school's own database file.
    for (QString &argument : arguments)
        if (argument.startsWith(QLatin1Char('@')))
            argument = file(argument.mid(1));
        else if (argument == QLatin1String("<Schuldatei>"))
            argument = table();
    // Whatever the row, the failing command must leave the school's database file unchanged.
    const QByteArray before = readFile(table());
    QCOMPARE(run(arguments), exitCode);
    QVERIFY2(m_err.contains(message), qPrintable(m_err));
    QCOMPARE(readFile(table()), before);
}

QTEST_MAIN(TestSafetyCommands)
#include "tst_safetycommands.moc"
