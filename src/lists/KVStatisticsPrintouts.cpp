#include "lists/KVStatisticsPrintouts.h"

#include "core/KVDate.h"
#include "lists/KVListCommon.h"
#include "lists/KVListContext.h"
#include "lists/KVPageCanvas.h"
#include "lists/KVTransitionCharts.h"
#include "lists/KVTransitionFigures.h"
#include "model/kvSchule.h"

#include <QStringList>

namespace {

// --- pupil numbers by school form ---

constexpr int kFirstPageEntries = 28;
constexpr int kContinuationEntries = 46;
// A 12 pt line is as high as the 0.5 cm rows of the places list: 10 pt keeps
// the texts off the lines.
constexpr double kPlacesFont = 10;
constexpr double kPlacesTextTop = 0.06;

void underlinedHeading(TKVPageCanvas &canvas, double x, double y, const QString &text)
{
    TKVCanvasFont font;
    font.size = 14;
    font.underline = true;
    canvas.SetFont(font);
    canvas.Text(x, y, text);
}

void drawFiguresTable(TKVPageCanvas &canvas, const TKVTransitionFigures &figures)
{
    underlinedHeading(canvas, 2.5, 4.5, QStringLiteral("Schülerzahlen nach Schulformen"));
    canvas.Rect(2.5, 6.5, 10.5, 10.5);
    canvas.Rect(10.5, 5.5, 19.5, 10.5);
    for (const double y : {6.5, 7.5, 8.5, 9.5})
        canvas.Line(2.5, y, 19.5, y);
    for (const double x : {18.0, 16.5, 15.0, 13.5, 12.0, 10.5})
        canvas.Line(x, 5.5, x, 10.5);
    const QStringList columns{QStringLiteral("HS"), QStringLiteral("RS"), QStringLiteral("GY"),
                              QStringLiteral("OS"), QStringLiteral("GE"), QStringLiteral("so")};
    canvas.SetFont(12);
    for (int c = 0; c < columns.size(); ++c)
        canvas.Text(11.25 + 1.5 * c, 5.7, columns[c], TKVTextAlign::Center);
    struct Row
    {
        QString heading;
        QStringList figures; // under HS, RS, GY, OS, GE, so
    };
    const QList<Row> rows{
        {QStringLiteral("Vorschlag der Trendkonferenz  (TK)"),
         {QStringLiteral("HJ_HS"), QStringLiteral("HJ_RS"), QStringLiteral("HJ_GY"), QStringLiteral("HJ_OS"),
          QStringLiteral("HJ_GE"), QStringLiteral("HJ_UK")}},
        {QStringLiteral("Elternwunsch  (EW)"),
         {QStringLiteral("EW_HS"), QStringLiteral("EW_RS"), QStringLiteral("EW_GY"), QStringLiteral("EW_OS"),
          QStringLiteral("EW_GE")}},
        {QStringLiteral("Schulempfehlung der GS (SE)"),
         {QStringLiteral("EM_HS"), QStringLiteral("EM_RS"), QStringLiteral("EM_GY"), QStringLiteral("EM_OS"),
          QStringLiteral("EM_GE"), QStringLiteral("EM_OE")}},
        {QStringLiteral("Übergang (ÜG)"),
         {QStringLiteral("AM_HS"), QStringLiteral("AM_RS"), QStringLiteral("AM_GY"), QStringLiteral("AM_OS"),
          QStringLiteral("AM_GE")}},
    };
    for (int r = 0; r < rows.size(); ++r) {
        const double y = 6.7 + r;
        canvas.Text(2.7, y, rows[r].heading, TKVTextAlign::Left, 7.7);
        for (int c = 0; c < rows[r].figures.size(); ++c)
            canvas.Text(11.25 + 1.5 * c, y, CountText(figures.Value(rows[r].figures[c])), TKVTextAlign::Center, 1.4);
    }
}

// The box of the places list from `top` with `lines` row lines; returns where the first entry goes.
double drawPlacesBox(TKVPageCanvas &canvas, double top, double bottom, int lines)
{
    canvas.Rect(2.5, top, 17.5, bottom);
    canvas.SetFont(kPlacesFont);
    canvas.Text(2.7, top + kPlacesTextTop, QStringLiteral("Schulname"));
    canvas.Text(14.5, top + kPlacesTextTop, QStringLiteral("EW"), TKVTextAlign::Center);
    canvas.Text(16.5, top + kPlacesTextTop, QStringLiteral("ÜG"), TKVTextAlign::Center);
    for (int i = 0; i < lines; ++i)
        canvas.Line(2.5, top + 0.5 + 0.5 * i, 17.5, top + 0.5 + 0.5 * i);
    canvas.Line(13.5, top, 13.5, bottom);
    canvas.Line(15.5, top, 15.5, bottom);
    return top + 0.5 + kPlacesTextTop;
}

void productLine(TKVPageCanvas &canvas, double bottom)
{
    canvas.SetFont(8);
    canvas.RotatedText(2.1, bottom, 90, ListProductLine);
}

void drawPlaces(TKVPageCanvas &canvas, const QList<TKVSchoolPlaces> &places)
{
    underlinedHeading(canvas, 2.5, 11.5, QStringLiteral("Benötigte Plätze bei weiterführenden Schulen"));
    double y = drawPlacesBox(canvas, 12.5, 27.5, 29);
    for (int i = 0; i < places.size(); ++i) {
        if (i == kFirstPageEntries || (i > kFirstPageEntries && (i - kFirstPageEntries) % kContinuationEntries == 0)) {
            canvas.NewPage();
            underlinedHeading(canvas, 2.5, 1.5, QStringLiteral("Benötigte Plätze bei weiterführenden Schulen (Fortsetzung)"));
            y = drawPlacesBox(canvas, 2.5, 26.5, 47);
            productLine(canvas, 26.5);
        }
        canvas.SetFont(kPlacesFont);
        canvas.Text(2.7, y, places[i].school, TKVTextAlign::Left, 10.7);
        canvas.Text(14.5, y, QString::number(places[i].wish), TKVTextAlign::Center, 1.9);
        canvas.Text(16.5, y, QString::number(places[i].registration), TKVTextAlign::Center, 1.9);
        y += 0.5;
    }
}

// --- the survey form ---

constexpr double kX0 = 2.5;
constexpr double kColumn = 2.0;
constexpr double kRowHeight = 0.4;

struct SurveySection
{
    QString number;
    QString caption;
    QStringList groups;  // pairs 1 …
    QStringList figures; // of the groups
    bool decisions;      // 4.x: the four rows of recommendations below
    double top;
};

int sectionTotal(const TKVTransitionFigures &figures, const QString &firstFigure)
{
    const QString group = firstFigure.left(2);
    if (group == QLatin1String("HJ"))
        return figures.TKTotal();
    if (group == QLatin1String("EW"))
        return figures.EWTotal();
    if (group == QLatin1String("EM"))
        return figures.SETotal();
    return figures.UGTotal();
}

double rowTop(const SurveySection &section, int row)
{
    return section.top + kRowHeight * (row - 1);
}

// A pair of cells: the count and its percentage of the total, centred in row `row`.
void pairValues(TKVPageCanvas &canvas, const SurveySection &section, int pair, int row, int value, int total)
{
    const double left = kX0 + 2 * kColumn * pair;
    canvas.SetFont(9);
    canvas.Text(left + kColumn / 2, rowTop(section, row) + 0.03, CountText(value), TKVTextAlign::Center, 1.9);
    canvas.Text(left + 1.5 * kColumn, rowTop(section, row) + 0.03, PercentText(value, total), TKVTextAlign::Center,
                1.9);
}

// Rows 5 to 8 of the sections 4.x: of the pupils who chose HS, RS or GY,
// how many had which recommendation.
void drawDecisionRows(TKVPageCanvas &canvas, const SurveySection &section, const TKVTransitionFigures &figures,
                      int total)
{
    constexpr int kPairs = 4;
    const double right = kX0 + 2 * kColumn * kPairs;
    const double bottom = rowTop(section, 9);
    canvas.Rect(kX0, rowTop(section, 5), right, bottom);
    for (int row = 6; row <= 8; ++row)
        canvas.Line(kX0, rowTop(section, row), right, rowTop(section, row));
    for (int column = 2; column < 2 * kPairs; ++column)
        canvas.Line(kX0 + kColumn * column, rowTop(section, 5), kX0 + kColumn * column, bottom);
    const QList<std::pair<QChar, QString>> rows{{QLatin1Char('H'), QStringLiteral("mit HS-Empfehlung")},
                                                {QLatin1Char('R'), QStringLiteral("mit RS-Empfehlung")},
                                                {QLatin1Char('G'), QStringLiteral("mit GY-Empfehlung")},
                                                {QLatin1Char('O'), QStringLiteral("ohne Empfehlung")}};
    const QStringList decisions{QStringLiteral("HS"), QStringLiteral("RS"), QStringLiteral("GY")};
    for (int r = 0; r < rows.size(); ++r) {
        canvas.SetFont(6);
        canvas.Text(kX0 + 0.1, rowTop(section, 5 + r) + 0.1, rows[r].second);
        for (int d = 0; d < decisions.size(); ++d)
            pairValues(canvas, section, d + 1, 5 + r, figures.Cross(rows[r].first, decisions[d]), total);
    }
}

void drawSection(TKVPageCanvas &canvas, const SurveySection &section, const TKVTransitionFigures &figures)
{
    const int pairs = 1 + int(section.groups.size());
    const double right = kX0 + 2 * kColumn * pairs;
    const double bottom = rowTop(section, 5);
    canvas.Rect(kX0, section.top, right, bottom);
    canvas.Line(kX0 + 2 * kColumn, rowTop(section, 2), right, rowTop(section, 2));
    canvas.Line(kX0, rowTop(section, 3), right, rowTop(section, 3));
    canvas.Line(kX0, rowTop(section, 4), right, rowTop(section, 4));
    // Row 1 holds the caption over the groups: only the total's edge runs
    // through it, the pairs are parted from row 2, their columns from row 3.
    for (int column = 1; column < 2 * pairs; ++column) {
        const double x = kX0 + kColumn * column;
        const double top = column == 2 ? section.top : column % 2 == 0 ? rowTop(section, 2) : rowTop(section, 3);
        canvas.Line(x, top, x, bottom);
    }

    canvas.SetFont(8, true);
    canvas.Text(kX0, section.top - 0.4, section.number);
    canvas.SetFont(8);
    canvas.Text(kX0 + 12, section.top + 0.05, section.caption, TKVTextAlign::Center);
    for (int g = 0; g < section.groups.size(); ++g)
        canvas.Text(kX0 + 2 * kColumn * (g + 1) + kColumn, rowTop(section, 2) + 0.05, section.groups[g],
                    TKVTextAlign::Center, 2 * kColumn - 0.1);
    canvas.SetFont(6);
    canvas.Text(kX0 + kColumn, section.top + 0.1, QStringLiteral("Zahl der Schülerinnen/"), TKVTextAlign::Center);
    canvas.Text(kX0 + kColumn, section.top + 0.45, QStringLiteral("Schüler"), TKVTextAlign::Center);
    for (int pair = 0; pair < pairs; ++pair) {
        const double left = kX0 + 2 * kColumn * pair;
        canvas.Text(left + kColumn / 2, rowTop(section, 3) + 0.1, QStringLiteral("absolut"), TKVTextAlign::Center);
        canvas.Text(left + 1.5 * kColumn, rowTop(section, 3) + 0.1, QStringLiteral("%"), TKVTextAlign::Center);
    }

    const int total = sectionTotal(figures, section.figures.first());
    canvas.SetFont(9);
    canvas.Text(kX0 + kColumn / 2, rowTop(section, 4) + 0.03, CountText(total), TKVTextAlign::Center);
    canvas.Text(kX0 + 1.5 * kColumn, rowTop(section, 4) + 0.03, QStringLiteral("100,0"), TKVTextAlign::Center);
    for (int g = 0; g < section.figures.size(); ++g)
        pairValues(canvas, section, g + 1, 4, figures.Value(section.figures[g]), total);
    if (section.decisions)
        drawDecisionRows(canvas, section, figures, total);
}

QList<SurveySection> surveySections()
{
    const QStringList groups{QStringLiteral("Hauptschule"), QStringLiteral("Realschule"), QStringLiteral("Gymnasium")};
    const QStringList decisionGroups = groups + QStringList{QStringLiteral("Wiederholer"), QStringLiteral("sonstige")};
    const QStringList decisionFigures{QStringLiteral("AM_HS"), QStringLiteral("AM_RS"), QStringLiteral("AM_GY"),
                                      QStringLiteral("AM_WH"), QStringLiteral("AM_GE")};
    return {
        {QStringLiteral("1."), QStringLiteral("Ergebnis der Halbjahreszeugniskonferenz"),
         groups + QStringList{QStringLiteral("unklar")},
         {QStringLiteral("HJ_HS"), QStringLiteral("HJ_RS"), QStringLiteral("HJ_GY"), QStringLiteral("HJ_UK")}, false,
         5.0},
        {QStringLiteral("2."), QStringLiteral("Wunsch der Eltern"), groups + QStringList{QStringLiteral("sonstige")},
         {QStringLiteral("EW_HS"), QStringLiteral("EW_RS"), QStringLiteral("EW_GY"), QStringLiteral("EW_GE")}, false,
         7.2},
        {QStringLiteral("3."), QStringLiteral("Empfehlung der Grundschule"),
         groups + QStringList{QStringLiteral("ohne Empfehlung")},
         {QStringLiteral("EM_HS"), QStringLiteral("EM_RS"), QStringLiteral("EM_GY"), QStringLiteral("EM_OE")}, false,
         9.4},
        {QStringLiteral("4.1"), QStringLiteral("Übergangsentscheidung der Eltern"), decisionGroups, decisionFigures, true,
         11.6},
        {QStringLiteral("4.2"), QStringLiteral("Übergangsentscheidung der Eltern (A)"), decisionGroups, decisionFigures,
         true, 15.4},
    };
}

void drawSurveyHead(TKVPageCanvas &canvas, const TKVListContext &context)
{
    canvas.SetFont(12, true);
    canvas.Text(14.5, 1.0,
                QStringLiteral("Erhebung zum Übergang der Schülerinnen und Schüler von der Grundschule in die "
                               "weiterführenden Schulformen"),
                TKVTextAlign::Center, 26);
    canvas.Text(14.5, 1.5, QStringLiteral("sowie die entsprechenden Schulzweige der Kooperativen Gesamtschule"),
                TKVTextAlign::Center, 26);
    canvas.Text(2.5, 2.5, QStringLiteral("(Schuljahr  ") + context.schoolYear + QLatin1Char(')'));
    const QList<std::pair<double, std::pair<QString, QString>>> fields{
        {2.5, {QStringLiteral("Schule:"), context.school.Schulname1}},
        {12.5, {QStringLiteral("Landkreis/kreisfreie Stadt:"), context.school.Landkreis}},
        {20.5, {QStringLiteral("Landesschulbehörde:"), context.school.Bezirksregierung}}};
    for (int i = 0; i < fields.size(); ++i) {
        const double x = fields[i].first;
        const double room = (i + 1 < fields.size() ? fields[i + 1].first : 28.5) - x - 0.6;
        canvas.SetFont(9);
        canvas.Text(x, 3.5, fields[i].second.first);
        canvas.SetFont(10, true);
        canvas.Text(x + 0.4, 4.0, fields[i].second.second, TKVTextAlign::Left, room);
    }
}

void drawSurveyFooter(TKVPageCanvas &canvas, const TKVListContext &context)
{
    canvas.SetFont(10);
    // Without a place the date stands alone.
    const QString today = FormatDateText(Today(), QStringLiteral("d.m.yyyy"));
    canvas.Text(12.5, 19.1, context.school.Ort.isEmpty() ? today : context.school.Ort + QStringLiteral(", ") + today,
                TKVTextAlign::Center, 7.8);
    canvas.Line(8.5, 19.6, 16.5, 19.6);
    canvas.Line(18.5, 19.6, 26.5, 19.6);
    canvas.SetFont(6);
    canvas.Text(12.5, 19.65, QStringLiteral("(Ort, Datum)"), TKVTextAlign::Center);
    canvas.Text(22.5, 19.65, QStringLiteral("(Unterschrift)"), TKVTextAlign::Center);
    canvas.SetFont(8);
    canvas.RotatedText(1.6, 19.6, 90, ListProductLine);
}

} // namespace

void BuildPupilNumbers(TKVPageCanvas &canvas, const TKVListContext &context)
{
    canvas.SetPaper(TKVPageCanvas::A4);
    const TKVTransitionFigures figures = ComputeTransitionFigures(context.db, context.schoolYear, false);
    const QList<TKVSchoolPlaces> places = SchoolPlaces(context.db, context.schoolYear);
    canvas.SetFont(18);
    canvas.Text(2.5, 2.8, QStringLiteral("Vuvevererovadiruvurevadir  ") + context.schoolYear);
    canvas.SetFont(9);
    canvas.Text(19.5, 1.1, context.school.Schulname1, TKVTextAlign::Right, 17);
    productLine(canvas, 27.5);
    drawFiguresTable(canvas, figures);
    drawPlaces(canvas, places);
}

void BuildTransitionSurvey(TKVPageCanvas &canvas, const TKVListContext &context)
{
    canvas.SetPaper(TKVPageCanvas::A4, true);
    const TKVTransitionFigures all = ComputeTransitionFigures(context.db, context.schoolYear, false);
    drawSurveyHead(canvas, context);
    for (const SurveySection &section : surveySections()) {
        if (section.number == QLatin1String("4.2")) {
            canvas.SetFont(6);
            canvas.Text(3.1, section.top - 0.3,
                        QStringLiteral("darunter Angaben über ausländische Schülerinnen und Schüler (in 4.1 enthalten)"));
            drawSection(canvas, section, ComputeTransitionFigures(context.db, context.schoolYear, true));
        } else {
            drawSection(canvas, section, all);
        }
    }
    drawSurveyFooter(canvas, context);
}

void BuildTransitionCharts(TKVPageCanvas &canvas, const TKVListContext &context)
{
    // Charts are laid out at 48 screen pixels a centimetre, so that their
    // texts come out smaller than on the screen and the labels have room.
    constexpr double kLayoutPixelsPerCm = 48;
    canvas.SetPaper(TKVPageCanvas::A4, true);
    const TKVTransitionCharts charts = TKVTransitionCharts::Load(context.db, context.schoolYear, false);
    canvas.SetFont(16, true);
    canvas.Text(1.5, 1.0, QStringLiteral("Übergangsdiagramme"));
    canvas.SetFont(11);
    canvas.Text(28.2, 1.0, context.school.Schulname1, TKVTextAlign::Right, 14);
    canvas.Text(28.2, 1.5, QStringLiteral("Schuljahr ") + context.schoolYear, TKVTextAlign::Right);
    const QList<std::pair<TKVChartKind, QRectF>> boxes{
        {TKVChartKind::Stages, QRectF(QPointF(1.5, 2.3), QPointF(28.2, 11.0))},
        {TKVChartKind::Recommendation, QRectF(QPointF(1.5, 11.3), QPointF(14.7, 19.6))},
        {TKVChartKind::History, QRectF(QPointF(15.0, 11.3), QPointF(28.2, 19.6))},
    };
    for (const auto &[kind, box] : boxes) {
        canvas.Rect(box.left(), box.top(), box.right(), box.bottom());
        const QSizeF layout = box.size() * kLayoutPixelsPerCm;
        canvas.Drawing(box, [chart = charts.Chart(kind), layout](QPainter &painter, const QRectF &target) {
            PaintChart(painter, target, layout, chart);
        });
    }
    canvas.SetFont(8);
    canvas.Text(1.5, 19.9, ListProductLine);
}
