/*
 * Implements the command-line check. It parses --school and --year, opens the school's data and
 * runs CheckSchoolYear for one school year or for every stored one. It prints each finding as one
 * line. Bad arguments end with ExitUsage. A failure to open the data or a database error ends with
 * ExitFailure, and so does any finding.
 */
#include "entry/KVEntryCommands.h"

#include "core/KVCommandLine.h"
#include "core/KVProg.h"
#include "core/KVProgress.h"
#include "core/db/KVDbError.h"
#include "entry/KVJustificationCheck.h"
#include "model/Data.h"
#include "model/KVAktuell.h"
#include "model/KVDataCommands.h"

namespace {

// Printed after the error text whenever the arguments cannot be understood.
const char *const kUsage = "Aufruf: laufbahnempfehlung check --school NAME [--year SCHULJAHR]\n";

struct CheckOptions
{
    QString school;
    QString year; // empty: the school's current school year
};

// Empty text when the arguments can be understood, else what is wrong.
QString parseOptions(const QStringList &arguments, CheckOptions &options)
{
    // Options come as name/value pairs in any order, and a repeated option keeps its last value.
    // For example, "--year 2014/2015 --school Nord" gives the school "Nord" and the year
    // "2014/2015".
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        QString *value = argument == QLatin1String("--school") ? &options.school
                         : argument == QLatin1String("--year") ? &options.year
                                                               : nullptr;
        if (!value)
            return QStringLiteral("Unbekannte Option: ") + argument;
        // An option given as the last argument has no value, and this is reported instead of
        // reading past the end of the list.
        if (i + 1 >= arguments.size())
            return QStringLiteral("Nach ") + argument + QStringLiteral(" fehlt der Wert.");
        *value = arguments[++i];
    }
    // --year may be left out, --school may not.
    if (options.school.isEmpty())
        return QStringLiteral("Die Schule muss angegeben werden.");
    return QString();
}

int checkJustifications(const QStringList &arguments, TKVCommandContext &context)
{
    CheckOptions options;
    if (const QString error = parseOptions(arguments, options); !error.isEmpty()) {
        context.err << error << "\n" << kUsage;
        return ExitUsage;
    }
    TdmData data(context.prog);
    // When the school cannot be opened, the command stops with ExitFailure and prints nothing
    // here.
    if (!OpenCommandLineSchool(data, options.school, context))
        return ExitFailure;
    // Without --year, the current school year from KVAktuell is checked.
    const QString year = options.year.isEmpty() ? KVAktuell().Schuljahr : options.year;
    int findings = 0;
    try {
        // Names are compared within a school year, also when all are checked.
        const QStringList years = year == AllSchoolYears ? data.StoredSchoolYears() : QStringList{year};
        for (const QString &checked : years) {
            QList<TKVPupilFindings> found;
            // The check runs without a progress display.
            TKVNoProgress progress;
            CheckSchoolYear(data.Database(), checked, found, progress);
            for (const TKVPupilFindings &pupil : std::as_const(found)) {
                for (const TKVJustificationFinding &finding : pupil.findings) {
                    // One line per finding, for example "4a  Muster, Anna: Pronomen passt nicht
                    // zum Geschlecht: er".
                    context.out << pupil.klasse << "  " << pupil.name << ", " << pupil.vorname << ": " << finding.Message()
                                << "\n";
                    ++findings;
                }
            }
        }
    } catch (const TKVDbError &error) {
        // A database error ends the run at once. Findings printed before it remain on the output.
        context.err << error.Message() << "\n";
        return ExitFailure;
    }
    // Any finding sets ExitFailure, the same code as an error.
    return findings == 0 ? ExitSuccess : ExitFailure;
}

} // namespace

void RegisterEntryCommands()
{
    RegisterCommand({QStringLiteral("check"), QStringLiteral("--school NAME [--year SJ]"),
                     QStringLiteral("die Begründungen eines Schuljahres auf Vornamen anderer Schüler und "
                                    "unpassende Pronomen prüfen"),
                     checkJustifications});
}
