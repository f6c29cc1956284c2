#include "lists/KVClassGradeLists.h"

#include "core/db/KVStatement.h"
#include "lists/KVGroupLoop.h"
#include "lists/KVListCommon.h"
#include "lists/KVListContext.h"
#include "lists/KVListQuery.h"
#include "lists/KVPageCanvas.h"
#include "model/kvSchule.h"

#include <QStringList>

namespace {

constexpr double kX0 = 2.0;
constexpr double kY0 = 1.5;
constexpr double kWidth = 17.8;
constexpr double kHeight = 26;
constexpr double kXr = kX0 + kWidth;
constexpr double kBand = 2.2;
constexpr double kXg = kX0 + 7;   // where the 18 columns start
constexpr double kColumn = 0.6;
constexpr int kColumns = 18;
// Room for a name: from its start to the grade columns.
constexpr double kNameRoom = kXg - (kX0 + 0.8) - 0.1;

enum Column { Schuljahr, Name, Vorname, Geschlecht, Klasse };

const QStringList kSubjects{QStringLiteral("Deutsch"),     QStringLiteral("Rechtschr."), QStringLiteral("Schrift"),
                            QStringLiteral("Sachunt."),    QStringLiteral("Fremdspr."),  QStringLiteral("Religion"),
                            QStringLiteral("Mathe"),       QStringLiteral("Musik"),      QStringLiteral("Kunst"),
                            QStringLiteral("Werken"),      QStringLiteral("Textil"),     QStringLiteral("Sport"),
                            QStringLiteral("AV  (a...e)"), QStringLiteral("SV  (a...e)"), QStringLiteral("FTG  (E)"),
                            QStringLiteral("FTG  (UE)"),   QStringLiteral("Bemerkung"),  QStringLiteral("Versetzung")};

struct ClassListLayout
{
    int rows;
    QString titlePrefix; // before the class
    QString footer;      // small print below the table
    bool gradeLines;     // two half-year lines a pupil, headed subject columns
    double nameFont;
};

double rowHeight(const ClassListLayout &layout)
{
    return (kHeight - kBand) / layout.rows;
}

double rowBottom(const ClassListLayout &layout, int slot)
{
    return kY0 + kBand + slot * rowHeight(layout);
}

void drawGradeSlot(TKVPageCanvas &canvas, const ClassListLayout &layout, int slot)
{
    const double top = rowBottom(layout, slot - 1);
    const double half = rowHeight(layout) / 2;
    canvas.Fill(kXr - 2 * kColumn, top, kXr, top + half, TKVBrush::Silver);
    canvas.Line(kXg, top + half, kXr, top + half);
    canvas.SetFont(8);
    canvas.Text(kX0 + 6.9, top + 0.2, QStringLiteral("1"), TKVTextAlign::Right);
    canvas.Text(kX0 + 6.9, top + half + 0.2, QStringLiteral("2"), TKVTextAlign::Right);
}

void drawSubjectHeadings(TKVPageCanvas &canvas, const QString &schoolYear)
{
    const bool spellingApart = GradesSpellingApart(schoolYear);
    canvas.SetFont(9);
    for (int k = 0; k < kColumns; ++k) {
        if (!spellingApart && (k == 1 || k == 2))
            continue; // one grade for German: the two columns stay blank
        canvas.RotatedText(kX0 + 7.1 + kColumn * k, kY0 + 2, 90, kSubjects[k], 1.9);
    }
}

void drawFrame(TKVPageCanvas &canvas, const TKVListContext &context, const ClassListLayout &layout,
               const QString &klasse)
{
    for (int slot = 1; slot <= layout.rows; ++slot) {
        if (layout.gradeLines)
            drawGradeSlot(canvas, layout, slot);
        canvas.Line(kX0, rowBottom(layout, slot), kXr, rowBottom(layout, slot));
    }
    for (int i = 1; i < kColumns; ++i)
        canvas.Line(kXg + kColumn * i, kY0, kXg + kColumn * i, kY0 + kHeight);
    canvas.Rect(kX0, kY0, kXr, kY0 + kHeight, TKVPen::Thick);
    canvas.Line(kX0, kY0 + kBand, kXr, kY0 + kBand, TKVPen::Thick);
    canvas.Line(kX0 + 0.6, kY0, kX0 + 0.6, kY0 + kHeight, TKVPen::Thick);
    canvas.Line(kXg, kY0, kXg, kY0 + kHeight, TKVPen::Thick);
    canvas.Line(kX0 + 0.6, kY0, kXg, kY0 + kBand, TKVPen::Thick);

    canvas.SetFont(10);
    canvas.Text(kX0, kY0 - 0.5, layout.titlePrefix + klasse + QStringLiteral("  ") + context.school.Schuljahr,
                TKVTextAlign::Left, layout.gradeLines ? kWidth - 10.2 : kWidth);
    if (layout.gradeLines) {
        canvas.SetFont(8);
        canvas.Text(kXr - 10, kY0 - 0.5, QStringLiteral("Klassenlehrer/in:"));
        drawSubjectHeadings(canvas, context.school.Schuljahr);
    }
    canvas.SetFont(9);
    canvas.Text(kX0 + 0.3, kY0 + 1, QStringLiteral("Lfd."), TKVTextAlign::Center, 0.56);
    canvas.Text(kX0 + 0.3, kY0 + 1.4, QStringLiteral("Nr."), TKVTextAlign::Center, 0.56);
    canvas.Text(kX0 + 2, kY0 + 1.2, QStringLiteral("Name"), TKVTextAlign::Center);
    canvas.SetFont(6);
    canvas.Text(kX0, kY0 + kHeight + 0.1, layout.footer);
}

void drawPupil(TKVPageCanvas &canvas, const ClassListLayout &layout, int slot, int number, const TKVStatement &row)
{
    const double bottom = rowBottom(layout, slot);
    const QString name = NameVorname(ColumnText(row, Name), ColumnText(row, Vorname));
    canvas.SetFont(layout.nameFont);
    // In the grade list the half-year digits stand at the end of the name cell.
    canvas.Text(kX0 + 0.8, bottom - 0.5, name, TKVTextAlign::Left, layout.gradeLines ? kNameRoom - 0.35 : kNameRoom);
    canvas.SetFont(layout.gradeLines ? 8 : layout.nameFont);
    canvas.Text(kX0 + 0.3, bottom - 0.5, QString::number(number), TKVTextAlign::Center, 0.56);
    if (layout.gradeLines)
        canvas.Text(kX0 + 0.1, bottom - 1.3, ColumnText(row, Geschlecht), TKVTextAlign::Left, 0.45);
}

void buildClassList(TKVPageCanvas &canvas, const TKVListContext &context, const ClassListLayout &layout)
{
    canvas.SetPaper(TKVPageCanvas::A4);
    TKVListQuery query;
    query.columns = QStringList{QStringLiteral("Schuljahr"), QStringLiteral("Name"), QStringLiteral("Vorname"),
                                QStringLiteral("Geschlecht"), QStringLiteral("Klasse")};
    query.schoolYear = context.schoolYear;
    query.order = QStringList{QStringLiteral("Klasse"), QStringLiteral("Geschlecht"), QStringLiteral("Name"),
                              QStringLiteral("Vorname")};
    TKVStatement rows = query.Open(context.db);
    TKVGroupLoop loop;
    loop.groupColumn = Klasse;
    loop.rowsPerPage = layout.rows;
    loop.frame = [&](const QString &klasse) { drawFrame(canvas, context, layout, klasse); };
    loop.row = [&](int slot, int number, const TKVStatement &row) { drawPupil(canvas, layout, slot, number, row); };
    loop.Run(canvas, rows);
}

} // namespace

void BuildGradeList(TKVPageCanvas &canvas, const TKVListContext &context)
{
    buildClassList(canvas, context,
                   {18, QStringLiteral("Zensurenliste Klasse "), QStringLiteral("Zensurenliste GS NI"), true, 9});
}

void BuildOrganisationList(TKVPageCanvas &canvas, const TKVListContext &context)
{
    buildClassList(canvas, context, {36, QStringLiteral("Klasse "), QStringLiteral("Organisationsliste"), false, 9});
}
