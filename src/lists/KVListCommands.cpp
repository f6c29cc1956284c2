#include "lists/KVListCommands.h"

#include "core/KVCommandLine.h"
#include "core/KVGermanLanguage.h"
#include "core/KVProg.h"
#include "core/db/KVDbError.h"
#include "document/KVDocument.h"
#include "document/KVPdfExport.h"
#include "entry/KVFilterText.h"
#include "forms/KVAssessmentList.h"
#include "lists/KVListContext.h"
#include "lists/KVTransitionCharts.h"
#include "lists/KVTransitionFigures.h"
#include "lists/TKVGmPrint.h"
#include "model/Data.h"
#include "model/KVAktuell.h"
#include "model/KVDataCommands.h"
#include "model/kvSchule.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QSize>

namespace {

// The assessment list is a document of the forms, not a page-drawn list.
const QString kAssessmentList = QStringLiteral("Gutachtenliste");

struct CommandOptions
{
    QHash<QString, QString> values; // option → value
    QSet<QString> switches;         // options given without a value
};

// Empty text when the arguments can be understood, else what is wrong.
QString parseOptions(const QStringList &arguments, const QStringList &valueOptions, const QStringList &switchOptions,
                     CommandOptions &options)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (switchOptions.contains(argument)) {
            options.switches.insert(argument);
        } else if (valueOptions.contains(argument)) {
            if (i + 1 >= arguments.size())
                return QStringLiteral("Nach ") + argument + QStringLiteral(" fehlt der Wert.");
            options.values.insert(argument, arguments[++i]);
        } else {
            return QStringLiteral("Unbekannte Option: ") + argument;
        }
    }
    if (options.values.value(QStringLiteral("--school")).isEmpty())
        return QStringLiteral("Die Schule muss angegeben werden.");
    return QString();
}

QStringList listNames()
{
    return TKVGmPrint::ListNames() << kAssessmentList;
}

// The pupils of the school year in class order, for the lists that take the student table.
void selectPupils(TdmData &data, const QString &schoolYear)
{
    TKVFilterText filter;
    if (schoolYear != AllSchoolYears)
        filter.AddEquals(QStringLiteral("Schuljahr"), schoolYear);
    data.SetStudentFilter(filter.Text());
    data.tbDaten().SetIndexName(QStringLiteral("ixKlasse"));
}

bool writeAssessmentList(TdmData &data, const QString &schoolYear, const QString &fileName, const QString &producer,
                         QString &error, int &pages)
{
    const std::unique_ptr<KVDocument> list = BuildAssessmentList(data.tbDaten(), schoolYear);
    KVPdfExport pdf(fileName, producer);
    if (!pdf.addDocument(*list) || !pdf.finish()) {
        error = pdf.errorString();
        return false;
    }
    pages = pdf.pageCount();
    return true;
}

int writeList(const QStringList &arguments, TKVCommandContext &context)
{
    static const char *const usage = "Aufruf: laufbahnempfehlung list --school NAME --name LISTE [--year SCHULJAHR] "
                                     "-o DATEI.pdf\n";
    CommandOptions options;
    QString error = parseOptions(arguments, {QStringLiteral("--school"), QStringLiteral("--name"),
                                             QStringLiteral("--year"), QStringLiteral("-o")},
                                 {}, options);
    const QString name = options.values.value(QStringLiteral("--name"));
    const QString output = options.values.value(QStringLiteral("-o"));
    if (error.isEmpty() && (name.isEmpty() || output.isEmpty()))
        error = QStringLiteral("Liste und PDF-Datei müssen angegeben werden.");
    if (error.isEmpty() && !listNames().contains(name))
        error = QStringLiteral("Unbekannte Liste: ") + name + QStringLiteral("\nListen:\n  ")
                + listNames().join(QStringLiteral("\n  "));
    if (!error.isEmpty()) {
        context.err << error << "\n" << usage;
        return ExitUsage;
    }
    TdmData data(context.prog);
    if (!OpenCommandLineSchool(data, options.values.value(QStringLiteral("--school")), context))
        return ExitFailure;
    const QString year = options.values.value(QStringLiteral("--year"), KVAktuell().Schuljahr);
    int pages = 0;
    try {
        selectPupils(data, year);
        const bool written =
            name == kAssessmentList
                ? writeAssessmentList(data, year, output, context.prog.ProductName, error, pages)
                : TKVGmPrint::WritePdf(name, {data.Database(), year, KVSchule(), &data.tbDaten()}, output,
                                       context.prog.ProductName, error, &pages);
        if (!written) {
            context.err << error << "\n";
            return ExitFailure;
        }
    } catch (const TKVDbError &dbError) {
        context.err << dbError.Message() << "\n";
        return ExitFailure;
    }
    context.out << name << ", " << CountedNoun(pages, QStringLiteral("Seite"), QStringLiteral("Seiten")) << ": "
                << QDir::toNativeSeparators(output) << "\n";
    return ExitSuccess;
}

QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

void printTable(const QList<QStringList> &grid, QTextStream &out)
{
    QList<int> widths(grid.first().size(), 0);
    for (const QStringList &row : grid)
        for (int column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], int(row[column].size()));
    for (const QStringList &row : grid) {
        QStringList cells;
        for (int column = 0; column < row.size(); ++column)
            cells << (column == 0 ? row[column].leftJustified(widths[column]) : row[column].rightJustified(widths[column]));
        QString line = cells.join(QStringLiteral("  "));
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        out << line << "\n";
    }
}

const QList<std::pair<QString, TKVChartKind>> kChartNames{{QStringLiteral("stages"), TKVChartKind::Stages},
                                                           {QStringLiteral("recommendation"), TKVChartKind::Recommendation},
                                                           {QStringLiteral("history"), TKVChartKind::History}};
const QSize kChartSize(1200, 800);
// Larger pictures are no use and would only take the memory.
constexpr int kLargestChartSide = 10000;

// Empty text when the chart options can be understood, else what is wrong.
QString chartOptions(const CommandOptions &options, TKVChartKind &kind, QSize &size)
{
    const bool chart = options.values.contains(QStringLiteral("--chart"));
    if (!chart) {
        if (options.values.contains(QStringLiteral("-o")) || options.values.contains(QStringLiteral("--size")))
            return QStringLiteral("-o und --size gelten nur mit --chart.");
        return QString();
    }
    const QString name = options.values.value(QStringLiteral("--chart"));
    const auto found = std::find_if(kChartNames.cbegin(), kChartNames.cend(),
                                    [&name](const auto &entry) { return entry.first == name; });
    if (found == kChartNames.cend())
        return QStringLiteral("Unbekanntes Diagramm: ") + name + QStringLiteral("\nDiagramme: stages, recommendation, history");
    kind = found->second;
    if (options.values.value(QStringLiteral("-o")).isEmpty())
        return QStringLiteral("Die Datei des Diagramms muss mit -o angegeben werden.");
    if (options.switches.contains(QStringLiteral("--csv")))
        return QStringLiteral("--chart und --csv schließen sich aus.");
    size = kChartSize;
    if (options.values.contains(QStringLiteral("--size"))) {
        const QStringList sides = options.values.value(QStringLiteral("--size")).split(QLatin1Char('x'));
        bool widthOk = false;
        bool heightOk = false;
        size = sides.size() == 2 ? QSize(sides[0].toInt(&widthOk), sides[1].toInt(&heightOk)) : QSize();
        if (!widthOk || !heightOk || size.width() < 100 || size.height() < 100 || size.width() > kLargestChartSide
            || size.height() > kLargestChartSide)
            return QStringLiteral("Die Größe wird als BREITExHÖHE in Pixeln angegeben, jede Seite von 100 bis 10000 "
                                  "(z. B. 1200x800).");
    }
    return QString();
}

int writeChart(TdmData &data, const QString &year, bool foreignOnly, TKVChartKind kind, const QSize &size,
               const QString &fileName, TKVCommandContext &context)
{
    QString error;
    try {
        const TKVChartData chart = TKVTransitionCharts::Load(data.Database(), year, foreignOnly).Chart(kind);
        if (!WriteChartFile(chart, fileName, size, context.prog.ProductName, error)) {
            context.err << error << "\n";
            return ExitFailure;
        }
    } catch (const TKVDbError &dbError) {
        context.err << dbError.Message() << "\n";
        return ExitFailure;
    }
    context.out << "Diagramm: " << QDir::toNativeSeparators(fileName) << "\n";
    return ExitSuccess;
}

int printStatistics(const QStringList &arguments, TKVCommandContext &context)
{
    static const char *const usage =
        "Aufruf: laufbahnempfehlung stats --school NAME [--year SCHULJAHR] [--foreign] [--csv]\n"
        "        laufbahnempfehlung stats --school NAME [--year SCHULJAHR] [--foreign] "
        "--chart stages|recommendation|history -o DATEI.png|svg|pdf [--size BREITExHÖHE]\n";
    CommandOptions options;
    QString error = parseOptions(arguments,
                                 {QStringLiteral("--school"), QStringLiteral("--year"), QStringLiteral("--chart"),
                                  QStringLiteral("-o"), QStringLiteral("--size")},
                                 {QStringLiteral("--foreign"), QStringLiteral("--csv")}, options);
    TKVChartKind kind = TKVChartKind::Stages;
    QSize size;
    if (error.isEmpty())
        error = chartOptions(options, kind, size);
    if (!error.isEmpty()) {
        context.err << error << "\n" << usage;
        return ExitUsage;
    }
    TdmData data(context.prog);
    if (!OpenCommandLineSchool(data, options.values.value(QStringLiteral("--school")), context))
        return ExitFailure;
    const QString year = options.values.value(QStringLiteral("--year"), KVAktuell().Schuljahr);
    if (options.values.contains(QStringLiteral("--chart")))
        return writeChart(data, year, options.switches.contains(QStringLiteral("--foreign")), kind, size,
                          options.values.value(QStringLiteral("-o")), context);
    QList<QStringList> grid;
    int pupils = 0;
    try {
        grid = FiguresGrid(ComputeTransitionFigures(data.Database(), year,
                                                    options.switches.contains(QStringLiteral("--foreign"))),
                           false);
        pupils = PupilCount(data.Database(), year);
    } catch (const TKVDbError &dbError) {
        context.err << dbError.Message() << "\n";
        return ExitFailure;
    }
    if (options.switches.contains(QStringLiteral("--csv"))) {
        for (const QStringList &row : grid) {
            QStringList fields;
            for (const QString &cell : row)
                fields << csvField(cell.trimmed());
            context.out << fields.join(QLatin1Char(';')) << "\n";
        }
        return ExitSuccess;
    }
    context.out << "Schuljahr " << year << (options.switches.contains(QStringLiteral("--foreign"))
                                                ? ", nur ausländische Schüler\n\n" : ", alle Schüler\n\n");
    printTable(grid, context.out);
    context.out << "\nSchülerzahl:  " << pupils << "\n";
    return ExitSuccess;
}

} // namespace

void RegisterListCommands()
{
    RegisterCommand({QStringLiteral("list"), QStringLiteral("--school NAME --name LISTE [--year SJ] -o DATEI.pdf"),
                     QStringLiteral("eine Liste oder Statistik des Druckmenüs als PDF-Datei schreiben"), writeList});
    RegisterCommand({QStringLiteral("stats"),
                     QStringLiteral("--school NAME [--year SJ] [--foreign] [--csv | --chart stages|recommendation|history "
                                    "-o DATEI.png|svg|pdf [--size BxH]]"),
                     QStringLiteral("die Übergangszahlen eines Schuljahres als Tabelle ausgeben (--csv: CSV-Datei) "
                                    "oder als Diagramm speichern"),
                     printStatistics});
}
