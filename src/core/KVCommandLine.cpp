#include "core/KVCommandLine.h"

#include "core/KVProg.h"

#include <QDir>
#include <QFileInfo>

#include <map>

namespace {

std::map<QString, TKVCommand> &commands()
{
    static std::map<QString, TKVCommand> registered;
    return registered;
}

void printHelp(const TKVProg &prog, QTextStream &out)
{
    out << prog.ProductName << " " << prog.ProductVersion << "\n\n"
        << "Aufruf: laufbahnempfehlung [--data-folder ORDNER] [BEFEHL [ARGUMENTE]]\n\n"
        << "Ohne Befehl startet das Programm mit seinem Fenster.\n\n"
        << "Optionen:\n"
        << "  --help                 diese Hilfe anzeigen\n"
        << "  --version              Programmversion anzeigen\n"
        << "  --data-folder ORDNER   Datenordner für diesen Aufruf\n";
    if (!commands().empty()) {
        out << "\nBefehle:\n";
        for (const auto &[name, command] : commands()) {
            const QString head = name + (command.usage.isEmpty() ? QString() : QLatin1Char(' ') + command.usage);
            out << "  " << head.leftJustified(28) << " " << command.description << "\n";
        }
    }
    // Without a terminal nobody can type a password: these give them to the run.
    out << "\nKennwörter (sonst wird im Terminal danach gefragt):\n"
        << "  KVS_PROGRAM_PASSWORD   Programmkennwort; ist eines gesetzt, braucht es jeder Befehl\n"
        << "  KVS_ADMIN_PASSWORD     Administratorkennwort für restore und repair\n"
        << "  KVS_DB_PASSWORD        Datenbankkennwort einer verschlüsselten Schule\n"
        << "  KVS_BACKUP_PASSWORD    Kennwort einer verschlüsselten Sicherungsdatei\n";
    out.flush();
}

} // namespace

void RegisterCommand(const TKVCommand &command)
{
    commands()[command.name] = command;
}

TKVStartOptions ParseStartOptions(const QStringList &arguments)
{
    TKVStartOptions options;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if (!options.command.isEmpty()) {
            options.command.append(arg);
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.help = true;
        } else if (arg == QLatin1String("--version")) {
            options.version = true;
        } else if (arg == QLatin1String("--data-folder")) {
            if (i + 1 >= arguments.size()) {
                options.usageError = QStringLiteral("Nach --data-folder fehlt der Ordner.");
                return options;
            }
            options.dataFolder = arguments[++i];
        } else if (arg.startsWith(QLatin1String("--data-folder="))) {
            options.dataFolder = arg.mid(int(qstrlen("--data-folder=")));
        } else if (arg.startsWith(QLatin1Char('-'))) {
            options.usageError = QStringLiteral("Unbekannte Option: ") + arg;
            return options;
        } else {
            options.command.append(arg);
        }
    }
    return options;
}

int RunCommandLine(const TKVStartOptions &options, TKVProg &prog, QTextStream &out, QTextStream &err)
{
    if (!options.usageError.isEmpty()) {
        err << options.usageError << "\n" << "Hilfe: laufbahnempfehlung --help\n";
        err.flush();
        return ExitUsage;
    }
    if (options.help) {
        printHelp(prog, out);
        return ExitSuccess;
    }
    if (options.version) {
        out << prog.ProductName << " " << prog.ProductVersion << "\n";
        out.flush();
        return ExitSuccess;
    }
    const auto found = commands().find(options.command.first());
    if (found == commands().end()) {
        err << "Unbekannter Befehl: " << options.command.first() << "\n" << "Hilfe: laufbahnempfehlung --help\n";
        err.flush();
        return ExitUsage;
    }
    if (!prog.DataFolderOverride.isEmpty() && !QFileInfo(prog.DataFolder()).isDir()) {
        err << "Der Datenordner kann nicht angelegt werden: " << QDir::toNativeSeparators(prog.DataFolderOverride) << "\n";
        err.flush();
        return ExitFailure;
    }
    TKVCommandContext context{prog, out, err};
    const int code = found->second.run(options.command.mid(1), context);
    out.flush();
    err.flush();
    return code;
}
