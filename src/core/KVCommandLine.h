#pragma once
// The program started with arguments works without a window:
//   laufbahnempfehlung [--data-folder DIR] (--help | --version | COMMAND [ARGS])
// Subsystems add their commands with RegisterCommand. Exit codes: 0 success,
// 1 failure (German message on stderr), 2 bad usage.

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

class TKVProg;

enum TKVExitCode { ExitSuccess = 0, ExitFailure = 1, ExitUsage = 2 };

struct TKVCommandContext
{
    TKVProg &prog;
    QTextStream &out;
    QTextStream &err;
};

struct TKVCommand
{
    QString name;
    QString usage;       // arguments after the name, for the help text
    QString description; // one line
    std::function<int(const QStringList &arguments, TKVCommandContext &context)> run;
};

void RegisterCommand(const TKVCommand &command);

// The parsed global options.
struct TKVStartOptions
{
    QString dataFolder;    // --data-folder, empty when not given
    QStringList command;   // command name and its arguments; empty for the window
    bool help = false;
    bool version = false;
    QString usageError;    // set when the options cannot be understood
    bool WantsWindow() const { return command.isEmpty() && !help && !version && usageError.isEmpty(); }
};

TKVStartOptions ParseStartOptions(const QStringList &arguments);

// Runs help, version or a command; the program object exists and its settings are read.
int RunCommandLine(const TKVStartOptions &options, TKVProg &prog, QTextStream &out, QTextStream &err);
