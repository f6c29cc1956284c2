#include "lists/KVTransitionFigures.h"

#include "core/db/KVDatabase.h"
#include "lists/KVListQuery.h"
#include "model/KVAktuell.h"

namespace {

const QStringList kTKCodes{QStringLiteral("HS"), QStringLiteral("RS"), QStringLiteral("OS"), QStringLiteral("GY"),
                           QStringLiteral("GE")};
const QStringList kEWCodes = kTKCodes;
const QStringList kSECodes = kTKCodes + QStringList{QStringLiteral("OE")};
const QStringList kUGCodes = kTKCodes + QStringList{QStringLiteral("WH")};
const QStringList kUndecided{QStringLiteral("GE"), QStringLiteral("HR"), QStringLiteral("RG")};
// Recommendations of the cross figures and their letters.
const QList<std::pair<QChar, QString>> kCrossRecommendations{{QLatin1Char('H'), QStringLiteral("HS")},
                                                             {QLatin1Char('R'), QStringLiteral("RS")},
                                                             {QLatin1Char('G'), QStringLiteral("GY")},
                                                             {QLatin1Char('O'), QStringLiteral("OE")}};

int sum(const TKVTransitionFigures &figures, const QString &prefix, const QStringList &codes)
{
    int total = 0;
    for (const QString &code : codes)
        total += figures.Value(prefix + code);
    return total;
}

QString crossKey(QChar recommendation, const QString &decision)
{
    return QString(recommendation) + QLatin1Char(':') + decision;
}

void countColumn(TKVTransitionFigures &figures, const QString &prefix, const QStringList &codes,
                 const QString &value, int pupils)
{
    for (const QString &code : codes)
        if (const int found = Occurrences(code, value))
            figures.Add(prefix + code, found * pupils);
}

// The pupils of one school year, "" for those without one. A year is compared
// on the plain column, as the statistics index holds it, so that the figures
// of a year are read from that index alone, not from the rows.
QString yearTerm(const QString &schoolYear, QVariantList &params)
{
    params << schoolYear;
    return schoolYear.isEmpty() ? QStringLiteral("IFNULL(Schuljahr, '') = ?") : QStringLiteral("Schuljahr = ?");
}

// The pupils of the school year (all for "<alle>"), foreign ones only when
// asked (an empty text and NULL are alike in both tests).
QString pupilCondition(const QString &schoolYear, bool foreignOnly, QVariantList &params)
{
    QString condition = foreignOnly ? QStringLiteral("Staat <> '' AND Staat <> ?")
                                    : QStringLiteral("(Staat IS NULL OR Staat <> ?)");
    params << (foreignOnly ? QStringLiteral("D") : QStringLiteral("XX"));
    if (schoolYear != AllSchoolYears)
        condition += QStringLiteral(" AND ") + yearTerm(schoolYear, params);
    return condition;
}

QString yearCondition(const QString &schoolYear, QVariantList &params)
{
    if (schoolYear == AllSchoolYears)
        return QString();
    return QStringLiteral(" WHERE ") + yearTerm(schoolYear, params);
}

} // namespace

const QStringList TKVTransitionFigures::Decisions{QStringLiteral("HS"), QStringLiteral("RS"), QStringLiteral("OS"),
                                                  QStringLiteral("GE"), QStringLiteral("GY")};

int TKVTransitionFigures::Cross(QChar recommendation, const QString &decision) const
{
    return m_values.value(crossKey(recommendation, decision));
}

int TKVTransitionFigures::TKTotal() const
{
    return sum(*this, QStringLiteral("HJ_"), {QStringLiteral("HS"), QStringLiteral("RS"), QStringLiteral("OS"),
                                              QStringLiteral("GY"), QStringLiteral("UK")});
}

int TKVTransitionFigures::EWTotal() const
{
    return sum(*this, QStringLiteral("EW_"), kEWCodes);
}

int TKVTransitionFigures::SETotal() const
{
    return sum(*this, QStringLiteral("EM_"), kSECodes);
}

int TKVTransitionFigures::UGTotal() const
{
    return sum(*this, QStringLiteral("AM_"), kUGCodes);
}

int Occurrences(const QString &code, const QString &text)
{
    if (code.isEmpty())
        return 0;
    int count = 0;
    for (qsizetype at = text.indexOf(code); at >= 0; at = text.indexOf(code, at + code.size()))
        ++count;
    return count;
}

// The engine counts the pupils by their four school-form columns, so that
// the codes are looked for only in the few distinct combinations.
TKVTransitionFigures ComputeTransitionFigures(const TKVDatabase &db, const QString &schoolYear, bool foreignOnly)
{
    QVariantList params;
    const QString condition = pupilCondition(schoolYear, foreignOnly, params);
    TKVStatement query = db.Prepare(QStringLiteral("SELECT HJ_SF, EW_SF, EM_SF, AM_SF, COUNT(*) FROM laufbahnempfehlung "
                                                   "WHERE ")
                                    + condition + QStringLiteral(" GROUP BY 1, 2, 3, 4"));
    query.BindAll(params);
    TKVTransitionFigures figures;
    while (query.Step()) {
        const QString tk = ColumnText(query, 0);
        const QString em = ColumnText(query, 2);
        const QString am = ColumnText(query, 3);
        const int pupils = query.Column(4).toInt();
        countColumn(figures, QStringLiteral("HJ_"), kTKCodes, tk, pupils);
        int undecided = 0;
        for (const QString &code : kUndecided)
            undecided += Occurrences(code, tk);
        figures.Add(QStringLiteral("HJ_UK"), undecided * pupils);
        countColumn(figures, QStringLiteral("EW_"), kEWCodes, ColumnText(query, 1), pupils);
        countColumn(figures, QStringLiteral("EM_"), kSECodes, em, pupils);
        countColumn(figures, QStringLiteral("AM_"), kUGCodes, am, pupils);
        if (TKVTransitionFigures::Decisions.contains(am))
            for (const auto &[letter, recommendation] : kCrossRecommendations)
                figures.Add(crossKey(letter, am), Occurrences(recommendation, em) * pupils);
    }
    return figures;
}

QString PercentText(int value, int base)
{
    if (value <= 0 || base <= 0)
        return QString();
    return QString::asprintf("%3.1f", 100.0 * value / base).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString CountText(int value)
{
    return value == 0 ? QString() : QString::number(value);
}

QList<QStringList> FiguresGrid(const TKVTransitionFigures &figures, bool percent)
{
    QList<QStringList> grid{{QStringLiteral("Schulformen"), QStringLiteral("Anzahl"), QStringLiteral("HS"),
                             QStringLiteral("RS"), QStringLiteral("GY"), QStringLiteral("OS"), QStringLiteral("GE"),
                             QStringLiteral("so"), QStringLiteral("WH")}};
    // Cells of a row: its total, then the figures under HS … WH ("" for none).
    const auto addRow = [&](const QString &heading, int total, const QList<int> &cells, int base) {
        QStringList row{heading};
        if (total < 0)
            row << QString();
        else
            row << (percent ? (total > 0 ? QStringLiteral("100,0") : QString()) : CountText(total));
        for (const int cell : cells)
            row << (cell < 0 ? QString() : percent ? PercentText(cell, base) : CountText(cell));
        while (row.size() < 9)
            row << QString();
        grid << row;
    };
    const auto v = [&figures](const char *name) { return figures.Value(QString::fromLatin1(name)); };
    addRow(QStringLiteral("Trendkonferenz (TK)"), figures.TKTotal(),
           {v("HJ_HS"), v("HJ_RS"), v("HJ_GY"), v("HJ_OS"), v("HJ_GE"), v("HJ_UK")}, figures.TKTotal());
    addRow(QStringLiteral("Elternwunsch (EW)"), figures.EWTotal(),
           {v("EW_HS"), v("EW_RS"), v("EW_GY"), v("EW_OS"), v("EW_GE")}, figures.EWTotal());
    addRow(QStringLiteral("Schulempfehlung der GS (SE)"), figures.SETotal(),
           {v("EM_HS"), v("EM_RS"), v("EM_GY"), v("EM_OS"), v("EM_GE"), v("EM_OE")}, figures.SETotal());
    addRow(QStringLiteral("Übergang (ÜG)"), figures.UGTotal(),
           {v("AM_HS"), v("AM_RS"), v("AM_GY"), v("AM_OS"), v("AM_GE"), -1, v("AM_WH")}, figures.UGTotal());
    const QList<std::pair<QChar, QString>> crossRows{{QLatin1Char('H'), QStringLiteral("   ... mit HS-Empfehlung")},
                                                     {QLatin1Char('R'), QStringLiteral("   ... mit RS-Empfehlung")},
                                                     {QLatin1Char('G'), QStringLiteral("   ... mit GY-Empfehlung")},
                                                     {QLatin1Char('O'), QStringLiteral("   ... ohne Empfehlung")}};
    for (const auto &[letter, heading] : crossRows) {
        QList<int> cells;
        for (const char *decision : {"HS", "RS", "GY", "OS", "GE"})
            cells << figures.Cross(letter, QString::fromLatin1(decision));
        addRow(heading, -1, cells, figures.UGTotal());
    }
    return grid;
}

QList<TKVSchoolPlaces> SchoolPlaces(const TKVDatabase &db, const QString &schoolYear)
{
    QList<TKVSchoolPlaces> places;
    const auto count = [&](const QString &column, int TKVSchoolPlaces::*field) {
        QVariantList params;
        const QString where = yearCondition(schoolYear, params);
        TKVStatement query = db.Prepare(QStringLiteral("SELECT IFNULL(%1, '') AS Schulname, COUNT(%1) "
                                                       "FROM laufbahnempfehlung%2 GROUP BY Schulname "
                                                       "ORDER BY Schulname COLLATE GERMAN")
                                            .arg(column, where));
        query.BindAll(params);
        while (query.Step()) {
            const QString school = ColumnText(query, 0);
            if (school.isEmpty())
                continue;
            auto entry = std::find_if(places.begin(), places.end(),
                                      [&school](const TKVSchoolPlaces &place) { return place.school == school; });
            if (entry == places.end())
                entry = places.insert(places.end(), TKVSchoolPlaces{school});
            (*entry).*field = query.Column(1).toInt();
        }
    };
    count(QStringLiteral("EW_Schule"), &TKVSchoolPlaces::wish);
    count(QStringLiteral("AM_Schule"), &TKVSchoolPlaces::registration);
    return places;
}

int PupilCount(const TKVDatabase &db, const QString &schoolYear)
{
    QVariantList params;
    const QString where = yearCondition(schoolYear, params);
    return db.Value(QStringLiteral("SELECT COUNT(Name) FROM laufbahnempfehlung") + where, params).toInt();
}
