#include "model/KVDataCommands.h"

#include "core/KVCommandLine.h"
#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/db/KVDatabase.h"
#include "core/db/KVDbError.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTableMaintenance.h"
#include "core/db/KVTableProperties.h"
#include "model/Data.h"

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
        const bool hasTable = !TdmData::TableFileOf(prog.DataFolder() + name).isEmpty();
        context.out << name << (hasTable ? "" : "  (ohne Schülerdaten)") << "\n";
    }
    return ExitSuccess;
}

// Opens for writing where the file allows it, although nothing is written:
// the journal of a writer that was killed is rolled back at the first read,
// which a read-only connection refuses. An encrypted file takes the password
// from KVS_DB_PASSWORD or asks for it on the terminal (never from an argument,
// which others could read).
bool openSchoolFile(const QString &file, const QString &school, TKVDatabase &db, bool &encrypted)
{
    encrypted = false;
    try {
        db.Open(file);
        return true;
    } catch (const TKVDbError &error) {
        if (error.Code() != TKVDbErrorCode::PasswordNeeded)
            throw;
    }
    encrypted = true;
    QString password = CommandLineDatabasePassword();
    if (password.isEmpty())
        password = KVPrompt().askPassword(KVProg().ProductName, QStringLiteral("Datenbankkennwort"), school);
    if (password.isEmpty())
        return false;
    db.Open(file, {.password = password});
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
    const QString file = TdmData::TableFileOf(context.prog.DataFolder() + school);
    if (file.isEmpty()) {
        context.err << "Schuldatenbank " << school << " nicht gefunden.\n";
        return ExitFailure;
    }
    try {
        TKVDatabase db;
        bool encrypted = false;
        if (!openSchoolFile(file, school, db, encrypted)) {
            context.err << "Kein Datenbankkennwort angegeben.\n";
            return ExitFailure;
        }
        if (!HasTable(db, StudentTableName)) {
            context.err << "Die Datei " << QDir::toNativeSeparators(file) << " enthält keine Schülerdaten.\n";
            return ExitFailure;
        }
        const TKVTableProperties properties = ReadTableProperties(db);
        context.out << "Schule: " << school << "\n"
                    << "Datei: " << QDir::toNativeSeparators(file) << "\n"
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

} // namespace

QString CommandLineDatabasePassword()
{
    return qEnvironmentVariable("KVS_DB_PASSWORD");
}

bool OpenCommandLineSchool(TdmData &data, const QString &school, TKVCommandContext &context)
{
    TKVProg &prog = context.prog;
    const QString tableFile = TdmData::TableFileOf(prog.DataFolder() + school);
    if (tableFile.isEmpty()) {
        context.err << "Schuldatenbank " << school << " nicht gefunden.\n";
        return false;
    }
    SetDataModule(&data);
    data.RememberPassword(tableFile, CommandLineDatabasePassword());
    prog.DatabaseName = school;
    return data.OpenSchool(); // the data module has said why not
}

void RegisterDataCommands()
{
    RegisterCommand({QStringLiteral("schools"), QString(),
                     QStringLiteral("die Schuldatenbanken des Datenordners auflisten"), listSchools});
    RegisterCommand({QStringLiteral("info"), QStringLiteral("--school NAME"),
                     QStringLiteral("Formatversion, Verschlüsselung, Schülerzahl und Schuljahre einer Schule"), showInfo});
}
