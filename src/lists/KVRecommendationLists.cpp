#include "lists/KVRecommendationLists.h"

#include "core/db/KVStatement.h"
#include "lists/KVGroupLoop.h"
#include "lists/KVListCommon.h"
#include "lists/KVListContext.h"
#include "lists/KVListQuery.h"
#include "lists/KVPageCanvas.h"
#include "model/KVAktuell.h"
#include "model/kvSchule.h"

namespace {

constexpr int kRows = 35;
constexpr double kX0 = 2.5;
constexpr double kY0 = 2.4;
constexpr double kWidth = 17;
constexpr double kHeight = 25;
constexpr double kXr = kX0 + kWidth;
constexpr double kRowHeight = (kHeight - 1) / kRows;
// Room left inside a 1 cm column for a centred code.
constexpr double kCodeRoom = 0.9;

enum Column { Name, Vorname, Geschlecht, Klasse, HJ_SF, EW_SF, EM_SF, AM_SF, AM_Schule, RM_SF };

TKVListQuery recommendationQuery(const TKVListContext &context)
{
    TKVListQuery query;
    query.columns = QStringList{QStringLiteral("Name"),  QStringLiteral("Vorname"), QStringLiteral("Geschlecht"),
                                QStringLiteral("Klasse"), QStringLiteral("HJ_SF"),  QStringLiteral("EW_SF"),
                                QStringLiteral("EM_SF"), QStringLiteral("AM_SF"),   QStringLiteral("AM_Schule"),
                                QStringLiteral("RM_SF")};
    query.schoolYear = context.schoolYear;
    return query;
}

double rowBottom(int slot)
{
    return kY0 + 1 + slot * kRowHeight;
}

void drawFrame(TKVPageCanvas &canvas, const TKVListContext &context, const QString &title)
{
    canvas.SetFont(9);
    for (int n = 1; n <= kRows; ++n) {
        canvas.Line(kX0, rowBottom(n), kXr, rowBottom(n));
        canvas.Text(kX0 + 0.3, rowBottom(n) - 0.5, QString::number(n), TKVTextAlign::Center);
    }
    canvas.Rect(kX0, kY0, kXr, kY0 + kHeight, TKVPen::Thick);
    canvas.Line(kX0, kY0 + 1, kXr, kY0 + 1, TKVPen::Thick);
    for (const double x : {kX0 + 0.6, kXr - 7.5, kXr - 6.5, kXr - 5.5, kXr - 4.5, kXr - 1})
        canvas.Line(x, kY0, x, kY0 + kHeight, TKVPen::Thick);

    canvas.Text(kX0 + 0.3, kY0 + 0.1, QStringLiteral("Lfd."), TKVTextAlign::Center, 0.56);
    canvas.Text(kX0 + 0.3, kY0 + 0.4, QStringLiteral("Nr."), TKVTextAlign::Center, 0.56);
    canvas.Text(kX0 + 5, kY0 + 0.2, QStringLiteral("Name, Vorname"), TKVTextAlign::Center);
    canvas.Text(kXr - 7, kY0 + 0.2, QStringLiteral("TK"), TKVTextAlign::Center);
    canvas.Text(kXr - 6, kY0 + 0.2, QStringLiteral("EW"), TKVTextAlign::Center);
    canvas.SetFont(9, true);
    canvas.Text(kXr - 5, kY0 + 0.2, QStringLiteral("SE"), TKVTextAlign::Center);
    canvas.SetFont(9);
    canvas.Text(kXr - 4, kY0 + 0.2, QStringLiteral("ÜG"));
    canvas.Text(kXr - 0.8, kY0 + 0.2, QStringLiteral("KM"));

    canvas.SetFont(14);
    canvas.Text(kX0, kY0 - 0.8, title, TKVTextAlign::Left, kWidth - 4);
    canvas.Text(kXr, kY0 - 0.8, context.schoolYear, TKVTextAlign::Right);
    canvas.SetFont(9);
    canvas.Text(kXr, kY0 - 1.4, context.school.Schulname1, TKVTextAlign::Right, kWidth);

    canvas.SetFont(8);
    canvas.RotatedText(kXr + 0.1, kY0 + kHeight, 90, ListProductLine);
    canvas.RotatedText(kX0 - 0.4, kY0 + kHeight, 90,
                       QStringLiteral("TK=Trendkonferenz,  EW=Elternwunsch,  SE=Schulempfehlung GS,  ÜG=Übergang,  "
                                      "KM=Kontrollmeldung"));
}

void drawRow(TKVPageCanvas &canvas, int slot, const TKVStatement &row)
{
    const double y = rowBottom(slot) - 0.5;
    canvas.SetFont(10);
    canvas.Text(kX0 + 0.8, y, NameVorname(ColumnText(row, Name), ColumnText(row, Vorname)), TKVTextAlign::Left,
                kXr - 7.5 - (kX0 + 0.8) - 0.1);
    canvas.Text(kXr - 7, y, ColumnText(row, HJ_SF), TKVTextAlign::Center, kCodeRoom);
    canvas.Text(kXr - 6, y, ColumnText(row, EW_SF), TKVTextAlign::Center, kCodeRoom);
    canvas.Text(kXr - 4.4, y, ColumnText(row, AM_SF), TKVTextAlign::Left, 3.3);
    canvas.Text(kXr - 0.8, y, ColumnText(row, RM_SF), TKVTextAlign::Left, 0.75);
    canvas.SetFont(9, true);
    canvas.Text(kXr - 5, y, ColumnText(row, EM_SF), TKVTextAlign::Center, kCodeRoom);
}

void buildList(TKVPageCanvas &canvas, const TKVListContext &context, const TKVListQuery &query, int groupColumn,
               const QString &titlePrefix)
{
    canvas.SetPaper(TKVPageCanvas::A4);
    TKVStatement rows = query.Open(context.db);
    TKVGroupLoop loop;
    loop.groupColumn = groupColumn;
    loop.rowsPerPage = kRows;
    loop.frame = [&](const QString &group) { drawFrame(canvas, context, titlePrefix + group); };
    loop.row = [&](int slot, int, const TKVStatement &row) { drawRow(canvas, slot, row); };
    loop.Run(canvas, rows);
}

} // namespace

void BuildRecommendationsByClass(TKVPageCanvas &canvas, const TKVListContext &context)
{
    TKVListQuery query = recommendationQuery(context);
    query.order = QStringList{QStringLiteral("Klasse"), QStringLiteral("Geschlecht"), QStringLiteral("Name"),
                              QStringLiteral("Vorname")};
    buildList(canvas, context, query, Klasse, QStringLiteral("Vuvevererovadiruvurevadir Klasse "));
}

void BuildRecommendationsBySchoolForm(TKVPageCanvas &canvas, const TKVListContext &context)
{
    TKVListQuery query = recommendationQuery(context);
    if (context.schoolYear != AllSchoolYears)
        query.condition = FilledSql(QStringLiteral("EM_SF"));
    query.order = QStringList{QStringLiteral("EM_SF"), QStringLiteral("Geschlecht"), QStringLiteral("Name"),
                              QStringLiteral("Vorname")};
    buildList(canvas, context, query, EM_SF, QStringLiteral("Vuvevererovadiruvurevadir: "));
}
