/*
 * Registers the command-line commands backup, restore, verify and repair. Each handler parses its
 * arguments, checks the school name and, for restore and repair, the administrator password, then
 * calls the backup, restore, ZIP or repair code and writes a German result line to out or a reason
 * to err. Malformed arguments give ExitUsage with a usage line, any other failure ExitFailure,
 * success ExitSuccess. Passwords of encrypted archives come from backupPassword, which is asked
 * only when encryption is requested or the archive holds encrypted entries.
 */
#include "safety/KVSafetyCommands.h"

#include "core/KVCommandLine.h"
#include "core/KVGermanLanguage.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVProgress.h"
#include "core/KVPrompt.h"
#include "core/KVZip.h"
#include "core/db/KVSchoolTable.h"
#include "model/Data.h"
#include "model/KVDataCommands.h"
#include "safety/KVBackup.h"
#include "safety/KVRestore.h"
#include "safety/KVSchoolUpkeep.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

// A non-empty environment variable lets a run go without a prompt; an empty one counts as unset.
// The prompt shows name, the archive's file name, and an empty answer is treated by every caller
// as no password and ends the command.
QString backupPassword(const QString &name)
{
    const QString password = qEnvironmentVariable("KVS_BACKUP_PASSWORD");
    if (!password.isEmpty())
        return password;
    return KVPrompt().askPassword(KVProg().ProductName, QStringLiteral("Kennwort der Sicherungsdatei"), name);
}

// "--school NAME" and the options given; false on anything else.
struct TKVArguments
{
    QString school;
    QString output;
    // The school name given with --as, to restore into instead of the archive's own.
    QString as;
    // Every argument not starting with '-' and not consumed as an option's value.
    QStringList files;
    bool encrypt = false;
};

// Each value option takes the next argument as its value, and a repeated option keeps the last
// one. A value option other than --school or --as fills output, which makes -o the only one
// landing there. Example: the arguments "--school" alone give i = 1 >= size 1, so false.
bool parseArguments(const QStringList &arguments, TKVArguments &parsed, const QStringList &valueOptions,
                    const QStringList &flags)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (valueOptions.contains(argument)) {
            if (++i >= arguments.size())
                return false;
            QString &value = argument == QLatin1String("--school") ? parsed.school
                : argument == QLatin1String("--as")                ? parsed.as
                                                                   : parsed.output;
            value = arguments[i];
        } else if (flags.contains(argument)) {
            // Every listed flag sets encrypt; --encrypt is the only flag any caller passes.
            parsed.encrypt = true;
        } else if (argument.startsWith(QLatin1Char('-'))) {
            // Any other argument beginning with '-', a lone "-" included, fails the whole parse.
            return false;
        } else {
            parsed.files << argument;
        }
    }
    return true;
}

bool checkSchoolName(const QString &school, TKVCommandContext &context)
{
    if (TdmData::IsSchoolName(school))
        return true;
    context.err << TdmData::SchoolNameError(school) << "\n";
    return false;
}

int makeBackup(const QStringList &arguments, TKVCommandContext &context)
{
    TKVArguments parsed;
    if (!parseArguments(arguments, parsed, {QStringLiteral("--school"), QStringLiteral("-o")}, {QStringLiteral("--encrypt")})
        || parsed.school.isEmpty() || !parsed.files.isEmpty()) {
        context.err << "Aufruf: laufbahnempfehlung backup --school NAME [-o DATEI.zip] [--encrypt]\n";
        return ExitUsage;
    }
    TKVProg &prog = context.prog;
    if (!checkSchoolName(parsed.school, context))
        return ExitFailure;
    // The school folder must exist directly in the data folder; the name is checked first so an
    // invalid one gets its own message.
    if (!QFileInfo(JoinPath(prog.DataFolder(), parsed.school)).isDir()) {
        context.err << "Schuldatenbank " << parsed.school << " nicht gefunden.\n";
        return ExitFailure;
    }
    TKVBackupRequest request;
    request.dataFolder = prog.DataFolder();
    request.database = parsed.school;
    request.comment = prog.BackupComment;
    // Without -o the archive goes to the backup folder under the name built from the prefix, the
    // school and the current time; a given -o is made absolute against the current directory.
    request.archive = parsed.output.isEmpty()
        ? JoinPath(BackupFolderOf(prog), ProposedBackupName(prog.BackupPrefix, parsed.school, QDateTime::currentDateTime()))
        : QFileInfo(parsed.output).absoluteFilePath();
    // An encrypted backup needs a non-empty password; without one the command ends before anything
    // is written.
    if (parsed.encrypt) {
        request.password = backupPassword(QFileInfo(request.archive).fileName());
        if (request.password.isEmpty()) {
            context.err << "Kein Kennwort für die Sicherungsdatei angegeben.\n";
            return ExitFailure;
        }
    }
    TKVNoProgress progress;
    const TKVBackupOutcome outcome = MakeBackup(request, progress);
    switch (outcome.status) {
    case TKVBackupOutcome::Done:
        context.out << "Sicherungsdatei " << QDir::toNativeSeparators(request.archive) << " geschrieben ("
                    << CountedNoun(outcome.files, QStringLiteral("Einzeldatei"), QStringLiteral("Einzeldateien")) << ").\n";
        return ExitSuccess;
    // NoFiles and Cancelled share one message, since in both no complete archive was made.
    case TKVBackupOutcome::NoFiles:
    case TKVBackupOutcome::Cancelled:
        context.err << "Die Datensicherung wurde abgebrochen. Es wurde keine vollständige Sicherungsdatei erstellt.\n";
        return ExitFailure;
    // Failed leaves the switch to print the outcome's own error below.
    case TKVBackupOutcome::Failed:
        break;
    }
    context.err << outcome.error << "\n";
    return ExitFailure;
}

// The contents of a backup named by the only argument; false after saying why.
bool readContents(const QString &archive, TKVBackupContents &contents, TKVCommandContext &context)
{
    // Only an existing regular file is read; a folder or missing path is reported as not found.
    if (!QFileInfo(archive).isFile()) {
        context.err << "Die Datei " << QDir::toNativeSeparators(archive) << " wurde nicht gefunden.\n";
        return false;
    }
    contents = ReadBackupContents(archive);
    // An empty database marks any archive that could not be read or was refused; error then holds
    // the reason.
    if (contents.database.isEmpty()) {
        context.err << contents.error << "\n";
        return false;
    }
    return true;
}

int restoreBackup(const QStringList &arguments, TKVCommandContext &context)
{
    TKVArguments parsed;
    if (!parseArguments(arguments, parsed, {QStringLiteral("--as")}, {}) || parsed.files.size() != 1) {
        context.err << "Aufruf: laufbahnempfehlung restore DATEI.zip [--as NAME]\n";
        return ExitUsage;
    }
    TKVProg &prog = context.prog;
    // The administrator password is checked before the archive is opened at all.
    if (!prog.CheckAdminPassword())
        return ExitFailure;
    TKVBackupContents contents;
    if (!readContents(parsed.files.first(), contents, context))
        return ExitFailure;
    // The comment must equal the program's backup comment exactly; restore refuses a mismatch,
    // while verify only notes it.
    if (contents.comment != prog.BackupComment) {
        context.err << "Zurückholen nicht möglich: Die ausgewählte Sicherungsdatei enthält keine gültigen Daten, oder wurde mit einer anderen Programmversion erstellt.\n";
        return ExitFailure;
    }
    TKVRestoreRequest request;
    request.archive = parsed.files.first();
    request.dataFolder = prog.DataFolder();
    // Without --as the school is restored under the folder name found in the archive.
    request.database = parsed.as.isEmpty() ? contents.database : parsed.as;
    // The target name is checked before the data folder is made sure to exist, so a bad name
    // changes nothing on disk.
    if (!checkSchoolName(request.database, context) || !prog.EnsureDataFolder())
        return ExitFailure;
    // A password is asked only when some entry of the archive's directory is encrypted.
    if (contents.encrypted) {
        request.password = backupPassword(QFileInfo(request.archive).fileName());
        if (request.password.isEmpty()) {
            context.err << "Kein Kennwort für die Sicherungsdatei angegeben.\n";
            return ExitFailure;
        }
    }
    TKVNoProgress progress;
    const TKVRestoreOutcome outcome = RestoreBackup(request, progress);
    if (!outcome.Succeeded()) {
        context.err << outcome.error << "\n";
        return ExitFailure;
    }
    context.out << "Datenbank " << request.database << " wurde im Datenordner " << QDir::toNativeSeparators(prog.DataFolder())
                << " wiederhergestellt.\n";
    return ExitSuccess;
}

int verifyBackup(const QStringList &arguments, TKVCommandContext &context)
{
    // Exactly one argument, the archive, which must not look like an option.
    if (arguments.size() != 1 || arguments.first().startsWith(QLatin1Char('-'))) {
        context.err << "Aufruf: laufbahnempfehlung verify DATEI.zip\n";
        return ExitUsage;
    }
    TKVBackupContents contents;
    if (!readContents(arguments.first(), contents, context))
        return ExitFailure;
    QString password;
    if (contents.encrypted) {
        password = backupPassword(QFileInfo(arguments.first()).fileName());
        if (password.isEmpty()) {
            context.err << "Kein Kennwort für die Sicherungsdatei angegeben.\n";
            return ExitFailure;
        }
    }
    TKVZipReader reader;
    TKVNoProgress progress;
    // Opening with the password and reading every entry must both succeed; either failure prints
    // the same message with the reader's reason.
    if (!reader.open(arguments.first(), password) || !reader.verify(progress, 0, 100)) {
        context.err << WithReason(QStringLiteral("Die Sicherungsdatei enthält fehlerhafte Dateien."), reader.errorString()) << "\n";
        return ExitFailure;
    }
    context.out << "Sicherungsdatei in Ordnung: Datenbank " << contents.database << ", "
                << CountedNoun(contents.entries, QStringLiteral("Einzeldatei"), QStringLiteral("Einzeldateien")) << ".\n";
    // A different comment is only a note here; the check itself already passed.
    if (contents.comment != context.prog.BackupComment)
        context.out << "Hinweis: Die Sicherungsdatei wurde mit einer anderen Programmversion erstellt.\n";
    return ExitSuccess;
}

int repairSchool(const QStringList &arguments, TKVCommandContext &context)
{
    // Exactly "--school NAME", in that order.
    if (arguments.size() != 2 || arguments[0] != QLatin1String("--school")) {
        context.err << "Aufruf: laufbahnempfehlung repair --school NAME\n";
        return ExitUsage;
    }
    const QString school = arguments[1];
    TKVProg &prog = context.prog;
    // The name is checked before the administrator password is asked.
    if (!checkSchoolName(school, context) || !prog.CheckAdminPassword())
        return ExitFailure;
    const QString folder = JoinPath(prog.DataFolder(), school);
    const TKVSchoolTable table = TKVSchoolTable::Of(folder);
    if (!table.Exists()) {
        context.err << "Schuldatenbank " << school << " nicht gefunden.\n";
        return ExitFailure;
    }
    TdmData data(prog);
    // Only a table that is not on a server gets the command-line database password remembered
    // under its key.
    if (!table.OnServer()) // a server's password comes from libpq or the prompt
        data.RememberPassword(table.Key(), CommandLineDatabasePassword());
    // False means the repair did not finish; the message says so without further detail.
    if (!RepairSchool(data, folder)) {
        context.err << "Die Datenbank " << school << " konnte nicht vollständig repariert werden.\n";
        return ExitFailure;
    }
    context.out << "Datenbankreparatur durchgeführt: " << school << "\n";
    return ExitSuccess;
}

} // namespace

// Each command is registered with its name, usage text, German help line and handler; the backup
// help names the environment variable for the password.
void RegisterSafetyCommands()
{
    RegisterCommand({QStringLiteral("backup"), QStringLiteral("--school NAME [-o DATEI.zip] [--encrypt]"),
                     QStringLiteral("Sicherungsdatei einer Schule schreiben und prüfen (Kennwort: KVS_BACKUP_PASSWORD)"), makeBackup});
    RegisterCommand({QStringLiteral("restore"), QStringLiteral("DATEI.zip [--as NAME]"),
                     QStringLiteral("Schule aus einer Sicherungsdatei wiederherstellen"), restoreBackup});
    RegisterCommand({QStringLiteral("verify"), QStringLiteral("DATEI.zip"),
                     QStringLiteral("Sicherungsdatei vollständig lesen und prüfen"), verifyBackup});
    RegisterCommand({QStringLiteral("repair"), QStringLiteral("--school NAME"),
                     QStringLiteral("Datenbank einer Schule reparieren und neu ordnen"), repairSchool});
}
