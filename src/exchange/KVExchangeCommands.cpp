#include "exchange/KVExchangeCommands.h"

#include "core/KVCommandLine.h"
#include "core/KVDate.h"
#include "core/KVProgress.h"
#include "core/db/KVDbError.h"
#include "entry/KVFilterText.h"
#include "exchange/KVClassFile.h"
#include "exchange/KVDanisImport.h"
#include "exchange/KVDbaseExport.h"
#include "exchange/KVDbaseImport.h"
#include "exchange/KVExchangeError.h"
#include "exchange/KVSZ4Import.h"
#include "exchange/KVXmlExport.h"
#include "exchange/KVXmlImport.h"
#include "model/Data.h"
#include "model/KVDataCommands.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <functional>

namespace {

// Percent steps on stderr, one line each.
class TKVConsoleProgress : public TKVProgress
{
public:
    explicit TKVConsoleProgress(QTextStream &err) : m_err(err) {}
    void start(const QString &text, int maximum) override
    {
        m_maximum = maximum;
        m_shown = -1;
        m_err << text << "\n";
        m_err.flush();
    }
    bool step(int position, const QString & = {}) override
    {
        const int percent = m_maximum > 0 ? position * 100 / m_maximum : 100;
        if (percent / 10 != m_shown / 10) {
            m_shown = percent;
            m_err << percent << " %\n";
            m_err.flush();
        }
        return true;
    }
    void finish() override {}

private:
    QTextStream &m_err;
    int m_maximum = 0;
    int m_shown = -1;
};

// The arguments of one command: one optional file name, options with a
// value and switches.
struct TKVArguments
{
    QString file;
    QHash<QString, QString> values;
    QSet<QString> switches;
    QString Value(const char *name) const { return values.value(QString::fromLatin1(name)); }
};

struct TKVCommandSpec
{
    QString name;
    QString usage;
    QString description;
    bool takesFile;
    QStringList valueOptions;
    QStringList switchOptions;
    QStringList required;
    std::function<QString(TdmData &, const TKVArguments &, TKVProgress &)> run; // returns the text for stdout
};

QString parse(const TKVCommandSpec &spec, const QStringList &arguments, TKVArguments &parsed)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (spec.valueOptions.contains(argument)) {
            if (i + 1 >= arguments.size())
                return QStringLiteral("Nach ") + argument + QStringLiteral(" fehlt der Wert.");
            parsed.values.insert(argument, arguments[++i]);
        } else if (spec.switchOptions.contains(argument)) {
            parsed.switches.insert(argument);
        } else if (spec.takesFile && parsed.file.isEmpty() && !argument.startsWith(QLatin1Char('-'))) {
            parsed.file = argument;
        } else {
            return QStringLiteral("Unbekannte Option: ") + argument;
        }
    }
    if (spec.takesFile && parsed.file.isEmpty())
        return QStringLiteral("Die Datei muss angegeben werden.");
    for (const QString &option : spec.required)
        if (!parsed.values.contains(option))
            return option + QStringLiteral(" muss angegeben werden.");
    return {};
}

int runCommand(const TKVCommandSpec &spec, const QStringList &arguments, TKVCommandContext &context)
{
    TKVArguments parsed;
    if (const QString error = parse(spec, arguments, parsed); !error.isEmpty()) {
        context.err << error << "\nAufruf: laufbahnempfehlung " << spec.name << ' ' << spec.usage << "\n";
        return ExitUsage;
    }
    TdmData data(context.prog);
    if (!OpenCommandLineSchool(data, parsed.Value("--school"), context))
        return ExitFailure;
    TKVConsoleProgress progress(context.err);
    try {
        context.out << spec.run(data, parsed, progress);
        context.out.flush();
        return ExitSuccess;
    } catch (const TKVExchangeError &error) {
        context.err << error.Message() << "\n";
    } catch (const TKVDbError &error) {
        context.err << error.Message() << "\n";
    }
    return ExitFailure;
}

QString yearOr(const TKVArguments &arguments, const QString &fallback)
{
    return arguments.values.value(QStringLiteral("--year"), fallback);
}

TKVCodePage codePageOf(const TKVArguments &arguments)
{
    const QString charset = arguments.Value("--charset").toLower();
    if (!charset.isEmpty() && charset != QLatin1String("oem") && charset != QLatin1String("ansi"))
        throw TKVExchangeError(QStringLiteral("Der Zeichensatz muss oem oder ansi sein."));
    return charset == QLatin1String("ansi") ? TKVCodePage::Windows1252 : TKVCodePage::Oem850;
}

QString importDbf(TdmData &data, const TKVArguments &arguments, TKVProgress &progress)
{
    TKVDbaseImportOptions options;
    options.schoolYear = yearOr(arguments, SchoolYearOf(Today()));
    options.codePage = codePageOf(arguments);
    return DbaseImportCountsText(ImportDbase(data, arguments.file, options, progress));
}

QString importXml(TdmData &data, const TKVArguments &arguments, TKVProgress &progress)
{
    const QString root = XmlRootName(arguments.file);
    if (root.isEmpty())
        throw TKVExchangeError(QStringLiteral("Die ausgewählte XML-Datei enthält keine verwendbaren Daten."));
    const TKVImportCounts counts = root == QLatin1String("danis") ? ImportDanis(data, arguments.file, progress)
                                                                  : ImportXml(data, arguments.file, progress);
    return ClassFileCountsText(counts);
}

QString importZ34(TdmData &data, const TKVArguments &arguments, TKVProgress &progress)
{
    return SZ4CountsText(ImportSZ4File(data, arguments.file, arguments.Value("--year"), progress));
}

QString exportXml(TdmData &data, const TKVArguments &arguments, TKVProgress &progress)
{
    const QString output = arguments.Value("-o");
    const int count = ExportXml(data, yearOr(arguments, QStringLiteral("<alle>")), output, progress, arguments.Value("--class"));
    return QStringLiteral("%1 Schüler: %2\n").arg(count).arg(QDir::toNativeSeparators(output));
}

QString exportDbf(TdmData &data, const TKVArguments &arguments, TKVProgress &progress)
{
    TKVFilterText filter;
    if (arguments.values.contains(QStringLiteral("--year")))
        filter.AddEquals(QStringLiteral("Schuljahr"), arguments.Value("--year"));
    data.SetStudentFilter(filter.Text());
    data.tbDaten().SetIndexName(QStringLiteral("ixKlasse"));
    ExportDbase(data.tbDaten(), arguments.Value("-o"), codePageOf(arguments), progress);
    return DbaseExportDoneText(arguments.Value("-o")) + QStringLiteral("\n");
}

QString exportClass(TdmData &data, const TKVArguments &arguments, TKVProgress &progress)
{
    const QString klasse = arguments.Value("--class");
    const QString output = arguments.Value("-o");
    ExportClassFile(data, arguments.Value("--year"), klasse, output, progress);
    return ClassFileExportedText(output, klasse) + QStringLiteral("\n");
}

QString importClass(TdmData &data, const TKVArguments &arguments, TKVProgress &progress)
{
    TKVClassFileParts parts;
    parts.schoolData = arguments.switches.contains(QStringLiteral("--school-data"));
    parts.textModules = arguments.switches.contains(QStringLiteral("--text-modules"));
    parts.forms = arguments.switches.contains(QStringLiteral("--forms"));
    return ClassFileCountsText(ImportClassFile(data, arguments.file, parts, progress));
}

} // namespace

void RegisterExchangeCommands()
{
    const QString school = QStringLiteral("--school");
    const QList<TKVCommandSpec> specs{
        {QStringLiteral("import-dbf"), QStringLiteral("DATEI --school NAME [--charset oem|ansi] [--year SJ]"),
         QStringLiteral("Schülerdaten aus einer dBase-Datei einlesen"), true,
         {school, QStringLiteral("--charset"), QStringLiteral("--year")}, {}, {school}, importDbf},
        {QStringLiteral("import-xml"), QStringLiteral("DATEI --school NAME"),
         QStringLiteral("Schülerdaten aus einer XML-Datei (auch danis) einlesen"), true, {school}, {}, {school}, importXml},
        {QStringLiteral("import-z34"), QStringLiteral("DATEI --school NAME --year SJ"),
         QStringLiteral("Schülerdaten mit Zensuren aus einer Zeugnisdatei von RizavUDUDADU 4 (*.z34) einlesen"), true,
         {school, QStringLiteral("--year")}, {}, {school, QStringLiteral("--year")}, importZ34},
        {QStringLiteral("export-xml"), QStringLiteral("--school NAME [--year SJ] [--class K] -o DATEI"),
         QStringLiteral("Schülerdaten in eine XML-Datei exportieren"), false,
         {school, QStringLiteral("--year"), QStringLiteral("--class"), QStringLiteral("-o")}, {}, {school, QStringLiteral("-o")},
         exportXml},
        {QStringLiteral("export-dbf"), QStringLiteral("--school NAME [--year SJ] [--charset oem|ansi] -o DATEI.dbf"),
         QStringLiteral("Schülerdaten in eine dBase-Datei exportieren"), false,
         {school, QStringLiteral("--year"), QStringLiteral("--charset"), QStringLiteral("-o")}, {},
         {school, QStringLiteral("-o")}, exportDbf},
        {QStringLiteral("export-class"), QStringLiteral("--school NAME --year SJ --class K -o DATEI.dat"),
         QStringLiteral("eine Klasse in eine Klassendatei speichern"), false,
         {school, QStringLiteral("--year"), QStringLiteral("--class"), QStringLiteral("-o")}, {},
         {school, QStringLiteral("--year"), QStringLiteral("--class"), QStringLiteral("-o")}, exportClass},
        {QStringLiteral("import-class"), QStringLiteral("DATEI --school NAME [--school-data] [--text-modules] [--forms]"),
         QStringLiteral("eine Klassendatei einlesen"), true, {school},
         {QStringLiteral("--school-data"), QStringLiteral("--text-modules"), QStringLiteral("--forms")}, {school}, importClass},
    };
    for (const TKVCommandSpec &spec : specs)
        RegisterCommand({spec.name, spec.usage, spec.description,
                         [spec](const QStringList &arguments, TKVCommandContext &context) {
                             return runCommand(spec, arguments, context);
                         }});
}
