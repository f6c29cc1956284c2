#pragma once
// The transition figures of one school year: how many pupils the trend
// conference proposed for each school form (TK, column HJ_SF), what the
// parents wished (EW, EW_SF), what the school recommended (SE, EM_SF), which
// form the parents chose (ÜG, AM_SF), and, for each choice, how many of those
// pupils had which recommendation.
//
// A figure counts how often its code occurs in the column, summed over the
// pupils: "GES" counts for GE, an empty column for nothing. The trend
// conference's undecided proposals (HJ_UK) are GE, HR and RG together.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TKVDatabase;

class TKVTransitionFigures
{
public:
    // The decisions of the cross figures, in the order of the survey.
    static const QStringList Decisions; // HS, RS, OS, GE, GY

    // A figure by its name: HJ_HS … HJ_GE, HJ_UK; EW_HS … EW_GE; EM_HS … EM_OE;
    // AM_HS … AM_WH. 0 for a name that is none.
    int Value(const QString &figure) const { return m_values.value(figure); }
    // Pupils whose AM_SF is `decision` and whose recommendation is HS, RS,
    // GY or OE (recommendation: 'H', 'R', 'G' or 'O').
    int Cross(QChar recommendation, const QString &decision) const;

    int TKTotal() const;  // HS + RS + OS + GY + UK: every proposal once
    int EWTotal() const;
    int SETotal() const;
    int UGTotal() const;

    void Add(const QString &figure, int count) { m_values[figure] += count; }

private:
    QHash<QString, int> m_values;
};

// Throws TKVDbError. foreignOnly: pupils whose Staat is given and not "D".
TKVTransitionFigures ComputeTransitionFigures(const TKVDatabase &db, const QString &schoolYear, bool foreignOnly);

// Non-overlapping occurrences of the code in the text.
int Occurrences(const QString &code, const QString &text);

// One decimal with the decimal comma ("33,3"); empty when the percentage is
// not above 0, also for a base of 0.
QString PercentText(int value, int base);
// Empty for 0.
QString CountText(int value);

// The figures as the statistics window shows them: nine rows of nine cells,
// the first row and column headings; absolute or as percentages of the row's
// total (the cross rows of the ÜG total). Zero is an empty cell.
QList<QStringList> FiguresGrid(const TKVTransitionFigures &figures, bool percent);

struct TKVSchoolPlaces
{
    QString school;
    int wish = 0;         // pupils whose EW_Schule it is
    int registration = 0; // pupils whose AM_Schule it is
};

// The schools named as wish (alphabetically), then those named only as
// registration (alphabetically); empty names are left out. Throws TKVDbError.
QList<TKVSchoolPlaces> SchoolPlaces(const TKVDatabase &db, const QString &schoolYear);
// Pupils with a name. Throws TKVDbError.
int PupilCount(const TKVDatabase &db, const QString &schoolYear);
