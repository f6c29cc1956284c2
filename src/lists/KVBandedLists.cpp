/*
 * Builds two band reports over the pupils of the context's school year: appointments grouped by
 * class, and pupils with a filled EM_SF but an empty AM_SF grouped by EM_SF. Each query's column
 * list matches an enum whose values the band elements use as column indexes. HasAppointments and
 * HasUnregistered run the same queries and report whether any row comes back.
 */
#include "lists/KVBandedLists.h"

#include "core/KVDate.h"
#include "core/db/KVStatement.h"
#include "lists/KVBandReport.h"
#include "lists/KVListContext.h"
#include "lists/KVListQuery.h"
#include "model/KVAktuell.h"
#include "model/kvSchule.h"

#include <QStringList>
#include <QTime>

namespace {

// NULL parts become empty, e.g. Name "Muster" with no Vorname gives "Muster, "; the alias is also
// used for ordering.
const QString kNameVorname = QStringLiteral("(IFNULL(Name, '') || ', ' || IFNULL(Vorname, '')) AS NameVorname");

// The order must follow the column lists in the queries below.
enum AppointmentColumn { AId, AKlasse, AName, ANameVorname, AEG_Datum, AEG_Zeit, AHJ_SF, AEW_SF };
enum UnregisteredColumn { UId, UKlasse, UName, UNameVorname, UHJ_SF, UEW_SF, UEM_SF, UAM_SF };

// The pupils of exactly the school year: "<alle>" is no pupil's school year.
TKVListQuery yearQuery(const TKVListContext &context)
{
    TKVListQuery query;
    // AllSchoolYears leaves the year filter to this condition, which binds the context's year as
    // the only parameter.
    query.schoolYear = AllSchoolYears;
    query.condition = QStringLiteral("IFNULL(Schuljahr, '') = ?");
    query.params = {context.schoolYear};
    return query;
}

TKVListQuery appointmentQuery(const TKVListContext &context)
{
    TKVListQuery query = yearQuery(context);
    query.columns = QStringList{QStringLiteral("ID"), QStringLiteral("Klasse"), QStringLiteral("Name"), kNameVorname,
                                QStringLiteral("EG_Datum"), QStringLiteral("EG_Zeit"), QStringLiteral("HJ_SF"),
                                QStringLiteral("EW_SF")};
    // Sorted by class first, since Render sees a new group only when the key differs from the
    // previous row.
    query.order = QStringList{QStringLiteral("Klasse"), QStringLiteral("EG_Datum"), QStringLiteral("EG_Zeit"),
                              QStringLiteral("NameVorname")};
    return query;
}

TKVListQuery unregisteredQuery(const TKVListContext &context)
{
    TKVListQuery query = yearQuery(context);
    query.columns = QStringList{QStringLiteral("ID"),    QStringLiteral("Klasse"), QStringLiteral("Name"),
                                kNameVorname,            QStringLiteral("HJ_SF"),  QStringLiteral("EW_SF"),
                                QStringLiteral("EM_SF"), QStringLiteral("AM_SF")};
    // Added to the year condition with AND, together with the FilledSql test on EM_SF.
    query.condition += QStringLiteral(" AND IFNULL(AM_SF, '') = '' AND ") + FilledSql(QStringLiteral("EM_SF"));
    // EM_SF comes first so that its groups are contiguous.
    query.order = QStringList{QStringLiteral("EM_SF"), QStringLiteral("Klasse"), QStringLiteral("NameVorname")};
    return query;
}

bool hasRows(const TKVListContext &context, const TKVListQuery &query)
{
    // One Step is enough to tell whether any row exists.
    TKVStatement rows = query.Open(context.db);
    return rows.Step();
}

// Schulname1, Schulname2 and Schulnummer line by line, right-aligned; an
// empty part leaves no line.
void addSchoolBlock(TKVBand &band, const TKVListContext &context, double right)
{
    QStringList lines;
    for (const QString &part : {context.school.Schulname1, context.school.Schulname2, context.school.Schulnummer})
        if (!part.isEmpty())
            lines << part;
    for (int i = 0; i < lines.size(); ++i) {
        // Aligned at x = right; lines sit 4.2 mm apart starting at 0.26 mm, giving 0.26, 4.46 and
        // 8.66 mm.
        TKVBandElement line = TKVBandReport::Label(right, 0.26 + 4.2 * i, lines[i], 10);
        line.align = TKVTextAlign::Right;
        band.elements.push_back(line);
    }
}

TKVBandElement column(double x, double y, int index, double size, double width = 0)
{
    // The index is captured by value, so each element reads its own column of the current row.
    return TKVBandReport::Field(x, y, [index](const TKVStatement &row) { return ColumnText(row, index); }, size, width);
}

TKVBandElement caption(double x, const QString &text)
{
    // At 10.6 mm, inside the grey bar that the group headers place at 10.05 mm with 4.5 mm height.
    return TKVBandReport::Label(x, 10.6, text, 8);
}

QString dateText(const TKVStatement &row, int index)
{
    // The column is read as an integer and formatted with the given pattern.
    return FormatDateText(row.Column(index).toInt(), QStringLiteral("dd.mm.yyyy"));
}

QString timeText(const TKVStatement &row, int index)
{
    const QVariant value = row.Column(index);
    // An invalid value gives an empty time.
    if (!value.isValid())
        return QString();
    constexpr int kMsecsPerDay = 24 * 60 * 60 * 1000;
    // The value is a fraction of a day: 0.5 gives 43,200,000 ms, printed "12:00"; the modulo turns
    // 1.0 into 00:00.
    return QTime::fromMSecsSinceStartOfDay(qRound(value.toDouble() * kMsecsPerDay) % kMsecsPerDay)
        .toString(QStringLiteral("hh:mm"));
}

TKVBand footer(const QString &text)
{
    // A 4.8 mm band holding one 6 pt label.
    return {4.8, {TKVBandReport::Label(0, 0.5, text, 6)}};
}

void render(TKVPageCanvas &canvas, const TKVListContext &context, const TKVBandReport &report, const TKVListQuery &query)
{
    // The statement exists only while the report renders.
    TKVStatement rows = query.Open(context.db);
    report.Render(canvas, rows);
}

} // namespace

void BuildAppointmentList(TKVPageCanvas &canvas, const TKVListContext &context)
{
    TKVBandReport report;
    // QMarginsF takes left, top, right, bottom: 15, 10, 10 and 20 mm.
    report.margins = QMarginsF(15, 10, 10, 20);
    // Computed after the margins are set, since BandWidth subtracts them.
    const double width = report.BandWidth();
    report.title.height = 11.4;
    report.title.elements.push_back(TKVBandReport::Label(0, 0, QStringLiteral("Elterngespräche zur Deredozidivozidivevirev"), 14));
    // The school block ends at the band's right edge; the raised height is 0.26 + 12.6 = 12.86 mm,
    // above 11.4.
    addSchoolBlock(report.title, context, width);
    // The school block may take three lines.
    report.title.height = std::max(report.title.height, 0.26 + 4.2 * 3);

    // One group per class.
    report.groupColumn = AKlasse;
    report.groupHeader.height = 14.8;
    report.groupHeader.elements = {
        TKVBandReport::Field(0, 2.1, [](const TKVStatement &row) { return QStringLiteral("Klasse ") + ColumnText(row, AKlasse); },
                             12, 120),
        TKVBandReport::Label(184.1, 2.4, QStringLiteral("Schuljahr ") + context.schoolYear, 12, true),
        TKVBandReport::Box(0, 10.05, width, 4.5, TKVBrush::Silver, false),
        caption(1.6, QStringLiteral("Datum")), caption(20.6, QStringLiteral("Uhrzeit")),
        caption(42.3, QStringLiteral("Name")), caption(150.3, QStringLiteral("TK")), caption(160.9, QStringLiteral("EW")),
    };
    // The indexes follow the initializer list: 0 is the class field, 1 the year label; reordering
    // that list needs them changed.
    report.groupHeader.elements[0].font.bold = true;
    // Right-aligned, so 184.1 mm is where the year text ends.
    report.groupHeader.elements[1].align = TKVTextAlign::Right;

    report.detail.height = 6.35;
    // Per row: date, time, name, HJ_SF and EW_SF, and an empty outlined 4.5 mm square at the
    // right.
    report.detail.elements = {
        TKVBandReport::Field(1.6, 0.26, [](const TKVStatement &row) { return dateText(row, AEG_Datum); }, 8, 18),
        TKVBandReport::Field(20.6, 0.26, [](const TKVStatement &row) { return timeText(row, AEG_Zeit); }, 8, 20),
        column(42.3, 0.26, ANameVorname, 10, 76.5),
        column(149.8, 0.26, AHJ_SF, 8, 10),
        column(160.3, 0.26, AEW_SF, 8, 10),
        TKVBandReport::Box(177.8, 0.5, 4.5, 4.5),
    };
    report.pageFooter = footer(QStringLiteral("KVS Deredozidivozidivevirev - Terminliste Elterngespräche"));
    render(canvas, context, report, appointmentQuery(context));
}

void BuildUnregisteredList(TKVPageCanvas &canvas, const TKVListContext &context)
{
    TKVBandReport report;
    // A 20 mm left margin, narrowing the band width computed next.
    report.margins = QMarginsF(20, 10, 10, 20);
    const double width = report.BandWidth();
    report.title.height = 13.5;
    report.title.elements = {
        TKVBandReport::Label(0, 0.26, QStringLiteral("Schüler ohne Anmeldung bei weiterführender Schule"), 12, true),
        TKVBandReport::Label(0, 6.6,
                             QStringLiteral("Datum: ") + FormatDateText(Today(), QStringLiteral("d.m.yyyy"))
                                 + QStringLiteral("  Schuljahr ") + context.schoolYear,
                             10, true),
    };
    addSchoolBlock(report.title, context, width);

    // One group per value of EM_SF.
    report.groupColumn = UEM_SF;
    report.groupHeader.height = 14.8;
    report.groupHeader.elements = {
        TKVBandReport::Field(0, 4.2,
                             [](const TKVStatement &row) { return QStringLiteral("Schulempfehlung: ") + ColumnText(row, UEM_SF); },
                             10),
        TKVBandReport::Box(0, 10.05, width, 4.5, TKVBrush::Silver, false),
        caption(2.1, QStringLiteral("Name")), caption(99.5, QStringLiteral("Klasse")),
        caption(137.6, QStringLiteral("TK")), caption(148.2, QStringLiteral("EW")),
        caption(158.75, QStringLiteral("SE")), caption(169.3, QStringLiteral("ÜG")),
    };
    // Only the group text is bold.
    report.groupHeader.elements[0].font.bold = true;

    report.detail.height = 6.35;
    report.detail.elements = {
        column(2.1, 0.26, UNameVorname, 10, 93.4), column(99.5, 0.26, UKlasse, 10, 36),
        column(137.1, 0.26, UHJ_SF, 8, 10),        column(147.6, 0.26, UEW_SF, 8, 10),
        column(158.2, 0.26, UEM_SF, 8, 10),        column(168.8, 0.26, UAM_SF, 8, 10),
    };
    report.pageFooter = footer(QStringLiteral("KVS Deredozidivozidivevirev - Schüler ohne Schulanmeldung"));
    render(canvas, context, report, unregisteredQuery(context));
}

bool HasAppointments(const TKVListContext &context)
{
    // Runs the full appointment query and looks at its first row only.
    return hasRows(context, appointmentQuery(context));
}

bool HasUnregistered(const TKVListContext &context)
{
    // Same as HasAppointments, for the pupils with no AM_SF.
    return hasRows(context, unregisteredQuery(context));
}
