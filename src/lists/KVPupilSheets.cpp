#include "lists/KVPupilSheets.h"

#include "core/KVDate.h"
#include "core/db/KVTable.h"
#include "core/db/KVTableSchema.h"
#include "forms/KVRecordText.h"
#include "lists/KVListCommon.h"
#include "lists/KVListContext.h"
#include "lists/KVPageCanvas.h"
#include "model/TZeugnis.h"
#include "model/kvSchule.h"

#include <QStringList>

#include <functional>

namespace {

const QString kTicks = QStringLiteral("HS  | RS  |  GY");
const QString kTimes = QStringLiteral("Times New Roman");
const QString kArial = QStringLiteral("Arial");

// The fields of one row of the table, read without moving it.
TKVRecordText rowText(TKVTable &table, int row)
{
    return TKVRecordText([&table, row](const QString &name) -> std::optional<QVariant> {
        const int field = table.Schema().FieldIndex(name);
        if (field < 0)
            return std::nullopt;
        return table.Value(row, field);
    });
}

// Draws one sheet per pupil, each on a page of its own.
void forEachPupil(TKVPageCanvas &canvas, const TKVListContext &context,
                  const std::function<void(const TKVRecordText &pupil, int row)> &sheet)
{
    if (!context.pupils)
        return;
    TKVTable &table = *context.pupils;
    for (int row = 0; row < table.RecordCount(); ++row) {
        if (row > 0)
            canvas.NewPage();
        sheet(rowText(table, row), row);
    }
}

TZeugnis gradesOf(TKVTable &table, int row)
{
    TZeugnis grades;
    const QByteArray stream = table.Value(row, table.Schema().FieldIndex(QStringLiteral("Zensuren"))).toByteArray();
    if (!stream.isEmpty())
        grades.LoadFromStream(stream);
    return grades;
}

QString pupilName(const TKVRecordText &pupil)
{
    return NameVorname(pupil.Text(QStringLiteral("Name")), pupil.Text(QStringLiteral("Vorname")));
}

// --- the conference sheet ---

struct SubjectRow
{
    const char *label;
    const char *code;
    bool core; // printed bold
};

const SubjectRow kSubjectRows[] = {
    {"Deutsch", "DE", true},          {"Rechtschreiben", "RS", false},     {"Schrift und Form", "SF", false},
    {"Fremdsprache", "FS", false},    {"Sachunterricht", "SU", true},      {"Religion", "RE", false},
    {"Mathematik", "MA", true},       {"Musik", "MU", false},              {"Kunst", "KU", false},
    {"Gestaltendes Werken", "WK", false}, {"Textiles Gestalten", "TG", false}, {"Sport", "SP", false},
};
const double kGradeColumns[] = {9.75, 12.25, 14.75, 17.25};

void drawConferenceGrid(TKVPageCanvas &canvas)
{
    canvas.Rect(2.5, 9.0, 18.5, 9.5, TKVPen::Thick, TKVBrush::Silver);
    canvas.Rect(2.5, 6.5, 18.5, 24.5, TKVPen::Thick);
    canvas.Line(8.5, 6.5, 8.5, 24.5, TKVPen::Thick);
    canvas.Line(13.5, 6.5, 13.5, 24.5, TKVPen::Thick);
    canvas.Line(8.5, 8.0, 18.5, 8.0);
    for (const double x : {9.5, 14.5})
        canvas.Line(x, 6.5, x, 8.0);
    for (const double x : {11.0, 16.0})
        canvas.Line(x, 8.0, x, 24.5);
    canvas.Line(2.5, 6.5, 8.5, 9.0);
    for (int i = 0; i <= 12; ++i)
        canvas.Line(2.5, 9.5 + 0.8 * i, 18.5, 9.5 + 0.8 * i);
    canvas.Line(8.5, 19.9, 18.5, 19.9);
    for (const double y : {22.1, 22.9, 23.7})
        canvas.Line(2.5, y, 18.5, y);

    canvas.SetFont(24, true);
    canvas.Text(8.8, 6.8, QStringLiteral("3"));
    canvas.Text(13.8, 6.8, QStringLiteral("4"));
    canvas.SetFont(9, true);
    for (const double x : {9.7, 14.7}) {
        canvas.Text(x, 6.8, QStringLiteral("Klasse:"));
        canvas.Text(x, 7.4, QStringLiteral("Schuljahr:"));
    }
    for (int column = 0; column < 4; ++column) {
        canvas.Text(kGradeColumns[column], 8.3, column % 2 == 0 ? QStringLiteral("1. Halbjahr") : QStringLiteral("2. Halbjahr"),
                    TKVTextAlign::Center, 2.4);
        canvas.Text(kGradeColumns[column], 9.1, QStringLiteral("Note"), TKVTextAlign::Center);
    }
    canvas.Text(2.7, 9.1, QStringLiteral("Fach"));
}

void drawConferenceSheet(TKVPageCanvas &canvas, const TKVListContext &context, const TKVRecordText &pupil, int row)
{
    const TZeugnis grades = gradesOf(*context.pupils, row);
    canvas.Line(2.5, 2.1, 18.5, 2.1, TKVPen::Thick);
    canvas.Line(2.5, 3.4, 18.5, 3.4, TKVPen::Thick);
    canvas.SetFont(16, true);
    canvas.Text(2.5, 2.4, QStringLiteral("Schülerbogen für die Trend-/Gutachtenkonferenz"));
    canvas.SetFont(9);
    canvas.Text(18.5, 1.5, context.school.Schulname1, TKVTextAlign::Right, 16);

    canvas.SetFont(10);
    canvas.Text(2.5, 4.6, QStringLiteral("Name, Vorname"));
    canvas.Line(6.0, 5.1, 18.5, 5.1);
    canvas.Text(2.5, 5.6, QStringLiteral("geboren am"));
    canvas.Line(6.0, 6.1, 9.0, 6.1);
    canvas.Text(9.5, 5.6, QStringLiteral("in"), TKVTextAlign::Center);
    canvas.Line(10.0, 6.1, 18.5, 6.1);
    canvas.SetFont(12);
    const QString number = pupil.Text(QStringLiteral("SNR"));
    canvas.Text(18.4, 4.5, number, TKVTextAlign::Right);
    canvas.Text(6.2, 4.5, pupilName(pupil), TKVTextAlign::Left, 18.4 - 6.2 - canvas.TextWidth(number) - 0.3);
    canvas.Text(6.2, 5.5, FormatDateText(pupil.Date(QStringLiteral("Geburtsdatum")), QStringLiteral("d.m.yyyy")),
                TKVTextAlign::Left, 2.7);
    canvas.Text(10.2, 5.5, pupil.Text(QStringLiteral("Geburtsort")), TKVTextAlign::Left, 8.2);

    drawConferenceGrid(canvas);
    const bool spellingApart = GradesSpellingApart(pupil.Text(QStringLiteral("Schuljahr")));
    for (int k = 0; k < 12; ++k) {
        const SubjectRow &subject = kSubjectRows[k];
        const double y = 9.7 + 0.8 * k;
        canvas.SetFont(12, subject.core);
        if (spellingApart || (k != 1 && k != 2))
            canvas.Text(2.7, y, QString::fromUtf8(subject.label), TKVTextAlign::Left, 5.7);
        for (int column = 1; column <= 4; ++column)
            canvas.Text(kGradeColumns[column - 1], y, grades.ValueOf(QString::fromLatin1(subject.code), column),
                        TKVTextAlign::Center, 2.3);
    }
    canvas.SetFont(12);
    canvas.Text(2.7, 22.3, QStringLiteral("AG/Fördermaßnahmen"));
    canvas.Text(2.7, 23.1, QStringLiteral("Arbeitsverhalten (a..e)"));
    canvas.Text(2.7, 23.9, QStringLiteral("Sozialverhalten (a..e)"));
    for (int column = 1; column <= 4; ++column) {
        const double x = kGradeColumns[column - 1];
        canvas.Text(x, 19.3, grades.AbsenceText(column), TKVTextAlign::Center, 2.3);
        canvas.Text(x, 23.1, grades.ValueOf(QStringLiteral("KAV"), column), TKVTextAlign::Center, 2.3);
        canvas.Text(x, 23.9, grades.ValueOf(QStringLiteral("KSV"), column), TKVTextAlign::Center, 2.3);
    }
    canvas.SetFont(9, true);
    canvas.Text(8.4, 19.3, QStringLiteral("Fehltage (GES/UE)"), TKVTextAlign::Right);
    canvas.Text(8.4, 21.5, QStringLiteral("Klassenlehrer/in"), TKVTextAlign::Right);

    canvas.SetFont(12, true);
    const QStringList stages{QStringLiteral("Trendkonferenz:"), QStringLiteral("Elternwunsch:"),
                             QStringLiteral("Empfehlung GS:")};
    for (int i = 0; i < stages.size(); ++i) {
        canvas.Text(2.5, 25.0 + 0.6 * i, stages[i]);
        canvas.Text(7.0, 25.0 + 0.6 * i, kTicks);
    }
    canvas.SetFont(9);
    canvas.Text(17.7, 24.6, QStringLiteral("Anlage mit zusätzlichen Bemerkungen"), TKVTextAlign::Right);
    canvas.Rect(18.1, 24.6, 18.5, 25.0);
    canvas.Line(12.5, 26.4, 18.5, 26.4);
    canvas.SetFont(8);
    canvas.Text(12.5, 26.5, QStringLiteral("Datum, Unterschrift"));
    canvas.SetFont(6);
    canvas.RotatedText(2.1, 24.5, 90, ListProductLine);
}

// --- the observation sheet ---

struct RowGroup
{
    double top;
    int rows;
};
const RowGroup kRowGroups[] = {{6.5, 4}, {9.1, 5}, {12.3, 7}};
constexpr double kRow = 0.6;
constexpr double kGridTop = 3.5;
constexpr double kGridBottom = 16.5;

const char *const kStatements[] = {
    "entnahm dem Unterrichtsmaterial selbständig Informationen",
    "erkannte Zusammenhänge und konnte sie darstellen",
    "fand Lösungsmöglichkeiten (auch Transfer)",
    "löste Aufgaben nicht ohne zusätzliche Hilfe",
    "vertrat und begründetet eigene Meinungen",
    "förderte den Unterricht durch sachbezogene Beiträge",
    "beteiligte sich aktiv am Unterricht",
    "folgte still aber aufmerksam dem Unterricht",
    "häufig unbeteiligt, konnte dem Unterricht nicht folgen",
    "arbeitete ausdauernd an einer Aufgabe",
    "zeigte wenig Ausdauer",
    "ließ sich leicht ablenken",
    "störte häufig den Unterricht",
    "arbeitete zu langsam",
    "arbeitete flüchtig",
    "erledigte Hausaufgaben unregelmäßig",
};
const char *const kObservedSubjects[] = {"Deutsch",      "Rechtschreiben", "Schrift und Form", "Sachunterricht",
                                         "Religion",     "Fremdsprache",   "Mathematik",       "Musik",
                                         "Kunst",        "Werken",         "Textiles Gestalten", "Sport"};

void drawRowLines(TKVPageCanvas &canvas, double left, double right)
{
    for (const RowGroup &group : kRowGroups)
        for (int i = 0; i <= group.rows; ++i)
            canvas.Line(left, group.top + kRow * i, right, group.top + kRow * i);
}

void drawStatementColumn(TKVPageCanvas &canvas)
{
    canvas.Rect(1.6, kGridTop, 5.6, kGridBottom);
    drawRowLines(canvas, 1.6, 5.6);
    canvas.SetFont(12, true, kTimes);
    canvas.Text(3.6, 4.5, QStringLiteral("Schüler-"), TKVTextAlign::Center);
    canvas.Text(3.6, 5.0, QStringLiteral("beobachtungen"), TKVTextAlign::Center);
    canvas.SetFont(6, false, kTimes);
    int statement = 0;
    for (const RowGroup &group : kRowGroups)
        for (int i = 0; i < group.rows; ++i) {
            const double top = group.top + kRow * i;
            // A little in from the frame, so that no letter touches it.
            canvas.TextBox(QRectF(QPointF(1.65, top - 0.05 + 0.07), QPointF(5.5, top + kRow)),
                           QString::fromUtf8(kStatements[statement++]));
        }
}

void drawHalfYearBlock(TKVPageCanvas &canvas, int n, bool spellingApart)
{
    const double x = 5.6 + 5.6 * (n - 1);
    canvas.Rect(x, kGridTop, x + 5.4, kGridBottom);
    canvas.Line(x, 3.9, x + 5.4, 3.9);
    canvas.SetFont(8, false, kTimes);
    canvas.Text(x + 2.7, 3.55, QString::number(n) + QStringLiteral(". Halbjahr"), TKVTextAlign::Center);
    for (int j = 0; j <= 12; ++j)
        canvas.Line(x + 0.45 * j, 3.9, x + 0.45 * j, kGridBottom);
    drawRowLines(canvas, x, x + 5.4);
    // The gaps between the row groups interrupt the columns.
    for (int group = 0; group < 2; ++group) {
        const double gapTop = kRowGroups[group].top + kRow * kRowGroups[group].rows;
        canvas.Rect(x, gapTop, x + 5.4, kRowGroups[group + 1].top, TKVPen::Thin, TKVBrush::White);
    }
    for (int j = 0; j < 12; ++j) {
        if (!spellingApart && (j == 1 || j == 2))
            continue;
        canvas.RotatedText(x + 0.05 + 0.45 * j, 6.4, 90, QString::fromUtf8(kObservedSubjects[j]), 2.4);
    }
}

void drawObservationBoxes(TKVPageCanvas &canvas)
{
    canvas.Rect(1.6, 17.0, 11.0, 19.4);
    canvas.Rect(11.2, 17.0, 22.2, 19.4);
    for (const double y : {17.6, 18.2, 18.8}) {
        canvas.Line(1.6, y, 11.0, y);
        canvas.Line(11.2, y, 22.2, y);
    }
    for (int j = 0; j <= 12; ++j)
        canvas.Line(5.6 + 0.45 * j, 17.0, 5.6 + 0.45 * j, 19.4);
    canvas.SetFont(8, false, kTimes);
    for (int k = 0; k < 4; ++k) {
        const double y = 17.1 + 0.6 * k;
        canvas.Text(1.7, y, QStringLiteral("Zensuren %1. Halbjahr").arg(k + 1));
        canvas.Text(11.3, y, QStringLiteral("AV:"));
        canvas.Text(12.8, y, QStringLiteral("SV:"));
        canvas.Text(14.3, y, QStringLiteral("FTG:"));
        canvas.Text(16.8, y, QStringLiteral("AG/Fö:"));
    }
    canvas.SetFont(8, false, kArial);
    const QStringList stages{QStringLiteral("Trendkonferenz:"), QStringLiteral("Elternwunsch:"),
                             QStringLiteral("Empfehlung:"), QStringLiteral("Anmeldung:")};
    for (int k = 0; k < stages.size(); ++k) {
        canvas.Text(22.4, 17.0 + 0.6 * k, stages[k]);
        canvas.Text(27.8, 17.0 + 0.6 * k, kTicks, TKVTextAlign::Right);
    }
}

void drawObservationSheet(TKVPageCanvas &canvas, const TKVListContext &context, const TKVRecordText &pupil)
{
    canvas.SetFont(16, true, kTimes);
    canvas.Text(15.6, 1.0, QStringLiteral("Schülerbeobachtungsbogen"), TKVTextAlign::Center);
    canvas.SetFont(9, false, kArial);
    canvas.Text(27.8, 1.0, context.school.Schulname1, TKVTextAlign::Right, 27.8 - 21);
    canvas.SetFont(10, false, kArial);
    canvas.Text(1.6, 2.3, QStringLiteral("Name, Vorname"));
    canvas.Line(5.6, 2.8, 27.8, 2.8);
    canvas.SetFont(12, true, kArial);
    canvas.Text(5.6, 2.3,
                pupilName(pupil) + QStringLiteral("     * ") + FormatDateText(pupil.Date(QStringLiteral("Geburtsdatum"))),
                TKVTextAlign::Left, 27.8 - 5.6);

    drawStatementColumn(canvas);
    const bool spellingApart = GradesSpellingApart(pupil.Text(QStringLiteral("Schuljahr")));
    for (int n = 1; n <= 4; ++n)
        drawHalfYearBlock(canvas, n, spellingApart);
    drawObservationBoxes(canvas);
}

} // namespace

void BuildConferenceSheets(TKVPageCanvas &canvas, const TKVListContext &context)
{
    canvas.SetPaper(TKVPageCanvas::A4);
    forEachPupil(canvas, context, [&](const TKVRecordText &pupil, int row) {
        drawConferenceSheet(canvas, context, pupil, row);
    });
}

void BuildObservationSheets(TKVPageCanvas &canvas, const TKVListContext &context)
{
    canvas.SetPaper(TKVPageCanvas::A4, true);
    forEachPupil(canvas, context, [&](const TKVRecordText &pupil, int) { drawObservationSheet(canvas, context, pupil); });
}
