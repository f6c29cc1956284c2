#include "model/KVDataCommands.h"

#include "core/KVCommandLine.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVProgress.h"
#include "core/KVPrompt.h"
#include "core/db/KVDatabase.h"
#include "core/db/KVDbError.h"
#include "core/db/KVSchoolTable.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTableMaintenance.h"
#include "core/db/KVTableProperties.h"
#include "model/Data.h"
#include "model/KVSchoolMove.h"

#include <QDir>

namespace {

int listSchools(const QStringList &arguments, TKVCommandContext &context)
{
    if (!arguments.isEmpty()) {
        context.err << "Der Befehl schools erwartet keine Argumente.\n";
        return ExitUsage;
    }
    TKVProg &prog = context.prog;
    if (!prog.EnsureDataFolder())
        return ExitFailure;
    // As the selection dialog does: an empty data folder gets the sample school.
    if (TdmData::SchoolNames(prog.DataFolder()).isEmpty() && !TdmData(prog).CreateSampleSchool()) {
        context.err << "Die Musterschule konnte nicht angelegt werden.\n";
        return ExitFailure;
    }
    for (const QString &name : TdmData::SchoolNames(prog.DataFolder())) {
        const TKVSchoolTable table = TKVSchoolTable::Of(prog.DataFolder() + name);
        const QString why = table.Unreachable();
        context.out << name;
        if (table.Exists())
            context.out << "  (" << table.EngineText() << ")";
        if (!why.isEmpty())
            context.out << "  (" << why << ")";
        context.out << "\n";
    }
    return ExitSuccess;
}

// Opens for writing where the file allows it, although nothing is written:
// the journal of a writer that was killed is rolled back at the first read,
// which a read-only connection refuses. An encrypted file takes the password
// from KVS_DB_PASSWORD or asks for it on the terminal (never from an argument,
// which others could read); a server asks when libpq has none.
bool openSchoolTable(const TKVSchoolTable &table, const QString &school, TKVDatabase &db, bool &encrypted)
{
    encrypted = false;
    try {
        table.Open(db);
        return true;
    } catch (const TKVDbError &error) {
        if (error.Code() != TKVDbErrorCode::PasswordNeeded)
            throw;
    }
    encrypted = !table.OnServer();
    QString password = encrypted ? CommandLineDatabasePassword() : QString();
    if (password.isEmpty())
        password = KVPrompt().askPassword(KVProg().ProductName, QStringLiteral("Datenbankkennwort"), school);
    if (password.isEmpty())
        return false;
    table.Open(db, {.password = password});
    return true;
}

int showInfo(const QStringList &arguments, TKVCommandContext &context)
{
    if (arguments.size() != 2 || arguments[0] != QLatin1String("--school")) {
        context.err << "Aufruf: laufbahnempfehlung info --school NAME\n";
        return ExitUsage;
    }
    const QString school = arguments[1];
    if (!TdmData::IsSchoolName(school)) {
        context.err << TdmData::SchoolNameError(school) << "\n";
        return ExitFailure;
    }
    const TKVSchoolTable table = TKVSchoolTable::Of(context.prog.DataFolder() + school);
    if (!table.Exists()) {
        context.err << "Schuldatenbank " << school << " nicht gefunden.\n";
        return ExitFailure;
    }
    const QString file = QDir::toNativeSeparators(table.Key());
    try {
        TKVDatabase db;
        bool encrypted = false;
        if (!openSchoolTable(table, school, db, encrypted)) {
            context.err << "Kein Datenbankkennwort angegeben.\n";
            return ExitFailure;
        }
        if (!HasTable(db, StudentTableName)) {
            context.err << "Die Datei " << file << " enthält keine Schülerdaten.\n";
            return ExitFailure;
        }
        const TKVTableProperties properties = ReadTableProperties(db);
        context.out << "Schule: " << school << "\n"
                    << "Datei: " << file << "\n"
                    << "Speicherort: " << table.EngineText() << "\n"
                    << "Formatversion: " << properties.formatVersion << "\n"
                    << "Verschlüsselt: " << (encrypted ? "ja" : "nein") << "\n"
                    << "Schüler: " << db.Value(QStringLiteral("SELECT count(*) FROM ") + StudentTableName).toInt() << "\n"
                    << "Schuljahre:";
        TKVStatement years = db.Prepare(QStringLiteral("SELECT DISTINCT IFNULL(Schuljahr, '') FROM ") + StudentTableName
                                        + QStringLiteral(" ORDER BY 1"));
        while (years.Step())
            context.out << " " << years.Column(0).toString();
        context.out << "\n";
        return ExitSuccess;
    } catch (const TKVDbError &error) {
        context.err << "Datenbank konnte nicht geöffnet werden (Fehler 200): " << error.Message() << "\n";
        return ExitFailure;
    }
}

int moveSchool(const QStringList &arguments, TKVCommandContext &context)
{
    if (arguments.size() != 4 || arguments[0] != QLatin1String("--school") || arguments[2] != QLatin1String("--to")) {
        context.err << "Aufruf: laufbahnempfehlung server-move --school NAME --to postgresql://BENUTZER@RECHNER[:PORT]/DATENBANK[?schema=S]|file\n";
        return ExitUsage;
    }
    const QString school = arguments[1];
    TKVProg &prog = context.prog;
    if (!TdmData::IsSchoolName(school)) {
        context.err << TdmData::SchoolNameError(school) << "\n";
        return ExitFailure;
    }
    if (!prog.CheckAdminPassword())
        return ExitFailure;
    const QString folder = JoinPath(prog.DataFolder(), school);
    TdmData data(prog);
    if (!TKVSchoolTable::Of(folder).OnServer()) // a server's password comes from libpq or the prompt
        data.RememberPassword(TKVSchoolTable::Of(folder).Key(), CommandLineDatabasePassword());
    TKVSchoolMove move(data, folder);
    TKVNoProgress progress;
    TKVMoveOutcome outcome;
    if (arguments[3] == QLatin1String("file")) {
        outcome = move.ToFile(progress);
    } else {
        QString why;
        const std::optional<TKVServerAddress> address = ParseServerUrl(arguments[3], why);
        if (!address) {
            context.err << why << "\n";
            return ExitUsage;
        }
        outcome = move.ToServer(*address, progress);
    }
    (outcome.status == TKVMoveOutcome::Done ? context.out : context.err) << outcome.message << "\n";
    return outcome.status == TKVMoveOutcome::Done ? ExitSuccess : ExitFailure;
}

} // namespace

QString CommandLineDatabasePassword()
{
    return qEnvironmentVariable("KVS_DB_PASSWORD");
}

bool OpenCommandLineSchool(TdmData &data, const QString &school, TKVCommandContext &context)
{
    TKVProg &prog = context.prog;
    const TKVSchoolTable table = TKVSchoolTable::Of(prog.DataFolder() + school);
    if (!table.Exists()) {
        context.err << "Schuldatenbank " << school << " nicht gefunden.\n";
        return false;
    }
    SetDataModule(&data);
    if (!table.OnServer()) // a server's password comes from libpq or the prompt
        data.RememberPassword(table.Key(), CommandLineDatabasePassword());
    prog.DatabaseName = school;
    return data.OpenSchool(); // the data module has said why not
}

void RegisterDataCommands()
{
    RegisterCommand({QStringLiteral("schools"), QString(),
                     QStringLiteral("die Schuldatenbanken des Datenordners auflisten"), listSchools});
    RegisterCommand({QStringLiteral("info"), QStringLiteral("--school NAME"),
                     QStringLiteral("Speicherort, Formatversion, Verschlüsselung, Schülerzahl und Schuljahre einer Schule"), showInfo});
    RegisterCommand({QStringLiteral("server-move"), QStringLiteral("--school NAME --to postgresql://BENUTZER@RECHNER[:PORT]/DATENBANK[?schema=S]|file"),
                     QStringLiteral("Schülerdaten einer Schule auf einen PostgreSQL-Server oder zurück in die Datei bringen"), moveSchool});
}
