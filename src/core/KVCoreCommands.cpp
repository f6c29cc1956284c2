#include "core/KVCoreCommands.h"

#include "core/KVCommandLine.h"
#include "core/KVProg.h"

#include <QDir>

void RegisterCoreCommands()
{
    RegisterCommand({QStringLiteral("folders"), QString(),
                     QStringLiteral("Programm-, Daten- und Formularordner sowie die Programmvariante anzeigen"),
                     [](const QStringList &arguments, TKVCommandContext &context) {
                         if (!arguments.isEmpty()) {
                             context.err << "Der Befehl folders erwartet keine Argumente.\n";
                             return int(ExitUsage);
                         }
                         const TKVProg &prog = context.prog;
                         const auto native = [](const QString &path) { return QDir::toNativeSeparators(path); };
                         context.out << "Programmordner: " << native(prog.ProgramFolder()) << "\n"
                                     << "Datenordner: " << native(prog.DataFolder()) << "\n"
                                     << "Formularordner: " << native(prog.FormsFolder()) << "\n"
                                     << "Variante: " << (prog.Portable ? "USB-Stick-Version" : "Installation") << "\n"
                                     << "Schuldatenbank: " << prog.DatabaseName << "\n";
                         return int(ExitSuccess);
                     }});
}
