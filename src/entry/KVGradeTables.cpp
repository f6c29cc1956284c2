/*
 * Moves a grades record into three string grids and back. Load fills the grade, absence and
 * behaviour grids and the overall averages. ApplyTo writes the cells into a rebuilt copy of a
 * record. InvalidEntries lists the cells that fail their grid's check. Row 0 of every grid is the
 * heading row and column 0 the row name, so data runs from row 1, column 1. ApplyTo matches grade
 * rows to entries by position, so the grids should have been loaded from the same record.
 */
#include "entry/KVGradeTables.h"

#include <QLocale>
#include <QRegularExpression>

#include <array>

namespace {

// Half-year columns 1 to 4. Column 0 holds the row name, so kHeadings has kColumnCount + 1
// entries.
constexpr int kColumnCount = 4;
const QString kGrade = QStringLiteral("N");

const QStringList kHeadings = {QString(), QStringLiteral("3.1"), QStringLiteral("3.2"),
                               QStringLiteral("4.1"), QStringLiteral("4.2")};

// A row of the absence or behaviour table and the entry behind it.
struct EntryRow
{
    const char *name;
    const char *code;
    const char *kind;
};

// Array element i becomes grid row i + 1, and applyEntryRows reads the rows back in the same
// order.
constexpr std::array<EntryRow, 2> kAbsenceRows = {{{"UE", "FTGUE", "D"}, {"E", "FTGE", "D"}}};
constexpr std::array<EntryRow, 2> kBehaviourRows = {{{"AV", "KAV", "T"}, {"SV", "KSV", "T"}}};

// Averages read like the values: one decimal in the user's number format.
QString formatAverage(double value)
{
    // Uses the default locale, so in a German locale 2.34 shows as "2,3".
    return QLocale().toString(value, 'f', 1);
}

// Averages over no grade at all show nothing rather than 0,0.
QString formatOverallAverage(double value)
{
    // Zero and negative values both give empty text.
    return value > 0 ? formatAverage(value) : QString();
}

// "2", a tendency "2-" or "2+", or a decimal "2,5" (also typed "2.5") from 1 to 6.
bool isGrade(const QString &, const QString &value)
{
    // Tendencies are matched first because "2-" does not parse as a number. Plain digits fall
    // through to the numeric test.
    static const QRegularExpression tendency(QStringLiteral("^[1-6][+-]$"));
    if (tendency.match(value).hasMatch())
        return true;
    bool ok = false;
    // The comma becomes a dot so "2,5" and "2.5" both parse. "0" and "7" fail the range test, and
    // "2,5x" fails to parse.
    const double grade = QString(value).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok && grade >= 1 && grade <= 6;
}

bool isDayCount(const QString &, const QString &value)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // Digits only, so "-1", " 3" and "2,5" are rejected.
    return digits.match(value).hasMatch();
}

bool isBehaviourCode(const QString &, const QString &value)
{
    // Exactly one letter from a to e, in either case.
    static const QRegularExpression code(QStringLiteral("^[a-eA-E]$"));
    return code.match(value).hasMatch();
}

void appendInvalid(const TKVStringGrid &grid, QStringList &entries)
{
    // Row 0 and column 0 are skipped as heading and name. A cell " 7 " in row UE, column 2 yields
    // "UE 3.2: 7".
    for (int row = 1; row < grid.rowCount(); ++row)
        for (int column = 1; column <= kColumnCount; ++column)
            if (grid.IsInvalid(row, column))
                entries << grid.Cell(row, 0) + QLatin1Char(' ') + kHeadings[column] + QStringLiteral(": ")
                        + grid.Cell(row, column).trimmed();
}

template <typename Value>
TKVStringGrid::Row makeRow(const QString &name, Value valueOf, TKVStringGrid::RowStyles style = TKVStringGrid::Plain)
{
    // The name is the first cell. valueOf is then called once for each column, 1 to 4, in order.
    TKVStringGrid::Row row{{name}, style};
    for (int column = 1; column <= kColumnCount; ++column)
        row.cells.append(valueOf(column));
    return row;
}

template <size_t N>
QList<TKVStringGrid::Row> entryRows(const std::array<EntryRow, N> &rows, const TZeugnis &record)
{
    QList<TKVStringGrid::Row> result;
    for (const EntryRow &row : rows)
        result.append(makeRow(QLatin1String(row.name), [&](int column) {
            return record.ValueOf(QLatin1String(row.code), column);
        }));
    return result;
}

template <size_t N>
void applyEntryRows(const std::array<EntryRow, N> &rows, const TKVStringGrid &grid, TZeugnis &record)
{
    // Grid row i + 1 belongs to rows[i] because row 0 is the heading. All four half-year cells go
    // to SetEntry together, with the row's code and kind.
    for (int i = 0; i < int(N); ++i)
        record.SetEntry(QLatin1String(rows[i].code), QLatin1String(rows[i].kind), grid.Cell(i + 1, 1),
                        grid.Cell(i + 1, 2), grid.Cell(i + 1, 3), grid.Cell(i + 1, 4));
}

} // namespace

TKVGradeTables::TKVGradeTables()
    : m_zensuren(kHeadings, QStringLiteral("0,0"))
    , m_fehltage(kHeadings, QStringLiteral("0"))
    , m_verhalten(kHeadings, QStringLiteral("0"))
{
    m_zensuren.SetCellCheck(isGrade);
    m_fehltage.SetCellCheck(isDayCount);
    m_verhalten.SetCellCheck(isBehaviourCode);
}

QStringList TKVGradeTables::InvalidEntries() const
{
    QStringList entries;
    // Grids are scanned in this order, so the list runs grades, then absence, then behaviour.
    for (const TKVStringGrid *grid : {&m_zensuren, &m_fehltage, &m_verhalten})
        appendInvalid(*grid, entries);
    return entries;
}

void TKVGradeTables::Load(const TZeugnis &record)
{
    QList<TKVStringGrid::Row> grades;
    for (const TFach &entry : record.entries())
        if (entry.Kind == kGrade)
            grades.append(makeRow(entry.Code, [&](int column) { return entry.value(column); }));
    if (!grades.isEmpty())
        grades.last().style = TKVStringGrid::BarBelow;
    const auto averages = TKVStringGrid::Bold | TKVStringGrid::Computed;
    // These rows come after every grade row, and ApplyTo advances through grade rows only on
    // matching entries, so the averages are never written back.
    grades.append(makeRow(QStringLiteral("D ="), [&](int column) { return formatAverage(record.GradeAverage(column)); }, averages));
    grades.append(makeRow(QStringLiteral("D1 ="), [&](int column) { return formatAverage(record.CoreAverage(column)); }, averages));
    m_zensuren.SetRows(grades);

    QList<TKVStringGrid::Row> absence = entryRows(kAbsenceRows, record);
    // entryRows always yields two rows here, so last() always exists.
    absence.last().style = TKVStringGrid::BarBelow;
    // The totals are taken from the record passed in, not from the edited cells.
    absence.append(makeRow(QStringLiteral("GES"), [&](int column) { return record.AbsenceTotal(column); }, TKVStringGrid::Computed));
    m_fehltage.SetRows(absence);

    m_verhalten.SetRows(entryRows(kBehaviourRows, record));

    m_averageAll = formatOverallAverage(record.GradeAverageAll());
    m_coreAverageAll = formatOverallAverage(record.CoreAverageAll());
}

TZeugnis TKVGradeTables::ApplyTo(const TZeugnis &record) const
{
    // Grade rows stand for the grade entries in their order, so an entry
    // whose code occurs twice still gets its own row's values.
    TZeugnis result;
    // Grid row 1 is the first grade row. row advances only on a match, so a kind-N entry whose
    // code differs from the current row name keeps its values. The next entry is then compared
    // with the same row.
    int row = 1;
    // entry is a copy, so setValue changes only what goes into result, never record.
    for (TFach entry : record.entries()) {
        if (entry.Kind == kGrade && m_zensuren.Cell(row, 0) == entry.Code) {
            for (int column = 1; column <= kColumnCount; ++column)
                entry.setValue(column, m_zensuren.Cell(row, column));
            ++row;
        }
        // Every entry is added again in record order, whether it changed or not.
        result.AddEntry(entry.Code, entry.Kind, entry.Value1, entry.Value2, entry.Value3, entry.Value4);
    }
    // These run on result after all entries are copied, so SetEntry sees the copied absence and
    // behaviour entries.
    applyEntryRows(kAbsenceRows, m_fehltage, result);
    applyEntryRows(kBehaviourRows, m_verhalten, result);
    return result;
}
