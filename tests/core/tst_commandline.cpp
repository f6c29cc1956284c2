// The program without a window: options, commands and exit codes.

#include "core/KVCommandLine.h"
#include "core/KVCoreCommands.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/Progini.h"

#include <QStandardPaths>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Drives option parsing and command runs through the core functions alone, with each run's output
// captured in strings and its exit code returned.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void parsesOptions_data();
    void parsesOptions();
    void exitCodes_data();
    void exitCodes();
    void foldersCommandUsesTheGivenDataFolder();
    void aDataFolderThatCannotBeMadeFails();

private:
    int run(const QStringList &arguments, QString &out, QString &err);
    QTemporaryDir m_dir;
};

void TestCommandLine::initTestCase()
{
    // Test mode points the standard locations at test-only folders, so settings read during runs
    // do not come from the user's own ones.
    QStandardPaths::setTestModeEnabled(true);
    // Registered once for the whole case, before any row runs a command.
    RegisterCoreCommands();
}

// Builds a fresh program object under the temporary folder on each call, so no row sees state left
// by another, and returns the exit code of RunCommandLine.
int TestCommandLine::run(const QStringList &arguments, QString &out, QString &err)
{
    TKVProg prog(JoinPath(m_dir.path(), QStringLiteral("laufbahnempfehlung")));
    const TKVStartOptions options = ParseStartOptions(arguments);
    prog.DataFolderOverride = options.dataFolder;
    // Settings are read only when parsing succeeded and a command follows; help, version and usage
    // errors run without them.
    if (options.usageError.isEmpty() && !options.command.isEmpty())
        ReadSettings(prog);
    // Both streams are destroyed when run returns, which flushes any buffered text into out and
    // err before the caller inspects them.
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    return RunCommandLine(options, prog, outStream, errStream);
}

void TestCommandLine::parsesOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("window");
    QTest::addColumn<QString>("dataFolder");
    QTest::addColumn<QStringList>("command");
    QTest::newRow("no arguments") << QStringList{} << true << "" << QStringList{};
    QTest::newRow("only a data folder") << QStringList{"--data-folder", "/d"} << true << "/d" << QStringList{};
    // Both option forms, with a space and with '=', are accepted, and everything from the first
    // command word on stays in the command list, its own options included.
    QTest::newRow("command with options after it") << QStringList{"--data-folder=/d", "info", "--school", "X"} << false << "/d"
                                                   << QStringList{"info", "--school", "X"};
    // --help asks for no window yet leaves the command empty.
    QTest::newRow("help") << QStringList{"--help"} << false << "" << QStringList{};
}

void TestCommandLine::parsesOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, window);
    QFETCH(QString, dataFolder);
    QFETCH(QStringList, command);
    const TKVStartOptions options = ParseStartOptions(arguments);
    QCOMPARE(options.WantsWindow(), window);
    QCOMPARE(options.dataFolder, dataFolder);
    QCOMPARE(options.command, command);
}

void TestCommandLine::exitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("errorText");
    QTest::newRow("help") << QStringList{"--help"} << 0 << "";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "";
    // Usage errors exit with 2 and name the offending word on err.
    QTest::newRow("unknown option") << QStringList{"--farbe"} << 2 << "Unbekannte Option: --farbe";
    QTest::newRow("data folder missing") << QStringList{"--data-folder"} << 2 << "Nach --data-folder fehlt der Ordner.";
    QTest::newRow("unknown command") << QStringList{"zaubern"} << 2 << "Unbekannter Befehl: zaubern";
    QTest::newRow("command with stray argument") << QStringList{"folders", "x"} << 2 << "erwartet keine Argumente";
}

void TestCommandLine::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, errorText);
    QString out, err;
    QCOMPARE(run(arguments, out, err), code);
    // Rows without an error text (help and version) must print the expected line to out; error
    // rows need only contain the fragment somewhere on err.
    if (errorText.isEmpty())
        QVERIFY(out.contains(QStringLiteral("KVS Deredozidivozidivevirev GS NI")));
    else
        QVERIFY2(err.contains(errorText), qPrintable(err));
}

void TestCommandLine::foldersCommandUsesTheGivenDataFolder()
{
    QTemporaryDir data;
    QString out, err;
    QCOMPARE(run({QStringLiteral("--data-folder"), data.path(), QStringLiteral("folders")}, out, err), 0);
    // The data folder is printed with a trailing separator, and the form folder lies inside it as
    // Formulare/.
    QVERIFY(out.contains(QStringLiteral("Datenordner: ") + IncludeBackslash(data.path())));
    QVERIFY(out.contains(QStringLiteral("Formularordner: ") + IncludeBackslash(data.path()) + QStringLiteral("Formulare/")));
    QVERIFY(out.contains(QStringLiteral("Variante: Installation")));
}

// The run never works on another folder than the one it was given.
void TestCommandLine::aDataFolderThatCannotBeMadeFails()
{
    QTemporaryDir dir;
    const QString file = JoinPath(dir.path(), QStringLiteral("Datei"));
    // The temporary QFile creates an empty file and closes it again; its path is then used where a
    // folder is wanted.
    QFile(file).open(QIODevice::WriteOnly);
    // Neither the file itself nor a folder beneath it can be created, and each must exit with 1
    // and print nothing to out.
    for (const QString &folder : {file, JoinPath(file, QStringLiteral("Unterordner"))}) {
        QString out, err;
        QCOMPARE(run({QStringLiteral("--data-folder"), folder, QStringLiteral("folders")}, out, err), 1);
        QVERIFY2(err.startsWith(QStringLiteral("Der Datenordner kann nicht angelegt werden: ")), qPrintable(err));
        QVERIFY(out.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
