// Start-up and shutdown of the program, with or without its window.

#include "core/KVCommandLine.h"
#include "core/KVGermanLanguage.h"
#include "core/KVCoreCommands.h"
#include "core/KVInstanceGuard.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/Progini.h"
#include "core/fSplash.h"
#include "app/fmain.h"
#include "core/widgets/KVWidgetPrompts.h"
#include "entry/KVEntryCommands.h"
#include "entry/TStatistik.h"
#include "exchange/KVExchangeCommands.h"
#include "forms/KVFormCommands.h"
#include "lists/KVListCommands.h"
#include "lists/fListPrintouts.h"
#include "model/Data.h"
#include "model/KVDataCommands.h"
#include "safety/KVPasswordFile.h"
#include "safety/KVRestore.h"
#include "safety/KVSafetyCommands.h"
#include "safety/fKVDirBackupZIP.h"
#include "textmodules/KVSchoolTextModules.h"

#include <QApplication>
#include <QTextStream>

#include <memory>

namespace {

const QString kApplicationTitle = QStringLiteral("Deredozidivozidivevirev GS NI");

// Removes the temporary folder at program end, whatever path the run took.
struct TempFolderCleanup
{
    const TKVProg &prog;
    ~TempFolderCleanup() { DeleteFolderSilent(prog.TempFolder); }
};

int runCommandLine(int argc, char *argv[], const TKVStartOptions &options)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QApplication although no window opens: the charts draw with the widgets' graphics scene.
    QApplication app(argc, argv);
    UseGermanLanguage(app);
    app.setApplicationName(kApplicationTitle);
    QTextStream out(stdout);
    QTextStream err(stderr);
    TKVProg prog(QCoreApplication::applicationFilePath());
    TempFolderCleanup cleanup{prog};
    if (!options.usageError.isEmpty() || options.help || options.version)
        return RunCommandLine(options, prog, out, err);
    prog.DataFolderOverride = options.dataFolder;
    InstallPasswordFile(prog);
    // Without a window (and often without a terminal) the passwords may come from the environment.
    prog.EnterPasswords(qEnvironmentVariable("KVS_PROGRAM_PASSWORD"), qEnvironmentVariable("KVS_ADMIN_PASSWORD"));
    if (!prog.CheckProgramPassword())
        return ExitFailure;
    ReadSettings(prog);
    RecoverInterruptedRestores(prog.DataFolder());
    return RunCommandLine(options, prog, out, err);
}

int runWindow(int argc, char *argv[], const TKVStartOptions &options, const QStringList &arguments)
{
    UseGermanSystemDates();
    QApplication app(argc, argv);
    UseGermanLanguage(app);
    InstallPrompts(std::make_unique<TKVWidgetPrompts>());
    // A second start hands over before it asks anything.
    TKVInstanceGuard guard(kApplicationTitle);
    if (!guard.Acquire())
        return ExitSuccess;
    TKVProg prog(QCoreApplication::applicationFilePath());
    TempFolderCleanup cleanup{prog};
    prog.DataFolderOverride = options.dataFolder;
    InstallPasswordFile(prog);
    prog.SetBackupAtClose(&TfrmKVDirBackupZIP::BackupAtClose);
    if (!prog.CheckProgramPassword())
        return ExitFailure;
    if (prog.CheckUpdateRun(arguments))
        return ExitSuccess;

    app.setApplicationName(kApplicationTitle);
    auto splash = std::make_unique<TfrmSplash>(kApplicationTitle);
    splash->show();
    app.processEvents();

    TdmData data(prog);
    SetDataModule(&data);
    LoadTextModulesWithSchools(data);

    ReadSettings(prog);
    if (!prog.DataFolderOverride.isEmpty() && !prog.EnsureDataFolder())
        return ExitFailure; // the given folder or none
    RecoverInterruptedRestores(prog.DataFolder());
    TdmData::RemoveStaleSideFiles(prog.DataFolder());
    LocateSpellFolder(prog);
    LoadStatistik(prog.OwnFilesFolder());
    TfrmMain main(prog, data);
    QObject::connect(&guard, &TKVInstanceGuard::activationRequested, &main, [&main] {
        if (main.isMinimized())
            main.showNormal();
        main.raise();
        main.activateWindow();
    });
    if (!prog.CheckProgramPassword())
        return ExitFailure;
    main.show();
    splash.reset();
    data.OpenSchool();
    main.RefreshData();
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    RegisterCoreCommands();
    RegisterDataCommands();
    RegisterFormCommands();
    RegisterEntryCommands();
    RegisterListCommands();
    RegisterListPrintouts();
    RegisterSafetyCommands();
    RegisterExchangeCommands();

    // The run after an installation passes "UPDATE" and always opens the window path.
    const bool updateRun = !arguments.isEmpty() && arguments.first().contains(QStringLiteral("UPDATE"));
    const TKVStartOptions options = updateRun ? TKVStartOptions{} : ParseStartOptions(arguments);
    if (options.WantsWindow())
        return runWindow(argc, argv, options, arguments);
    return runCommandLine(argc, argv, options);
}
