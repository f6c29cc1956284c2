#include "model/TZeugnis.h"

#include "core/KVComponentReader.h"
#include "core/KVComponentWriter.h"

#include <QLocale>

#include <array>

namespace {

constexpr int kColumnCount = 4;

// The order in which an entry's texts are stored.
constexpr std::array<QString TFach::*, 6> kStoredFields = {
    &TFach::Code, &TFach::Kind, &TFach::Value1, &TFach::Value2, &TFach::Value3, &TFach::Value4};

constexpr std::array<QString TFach::*, kColumnCount> kColumns = {
    &TFach::Value1, &TFach::Value2, &TFach::Value3, &TFach::Value4};

struct BlankEntry
{
    const char *code;
    const char *kind;
};

constexpr BlankEntry kBlankEntries[] = {
    {"Klasse", "D"}, {"Schuljahr", "D"}, {"Lehrer", "D"}, {"FTGUE", "D"}, {"FTGE", "D"},
    {"FSTUE", "D"}, {"FSTE", "D"}, {"KAV", "D"}, {"KSV", "D"},
    {"DE", "N"}, {"RS", "N"}, {"SF", "N"}, {"FS", "N"}, {"SU", "N"}, {"RE", "N"}, {"MA", "N"},
    {"MU", "N"}, {"KU", "N"}, {"WK", "N"}, {"TG", "N"}, {"SP", "N"}, {"F1", "N"},
    {"F1_Fach", "D"}, {"AG", "T"}, {"IN", "T"}, {"AV", "T"}, {"SV", "T"}, {"BM", "T"}};

const QString kNull = QStringLiteral("NULL");

int wholeNumber(const QString &text)
{
    return text.trimmed().toInt();
}

// Mean of the values above 0; 0 when there is none.
template <typename Values>
double positiveMean(const Values &values)
{
    double sum = 0;
    int count = 0;
    for (const double value : values) {
        if (value > 0) {
            sum += value;
            ++count;
        }
    }
    return count == 0 ? 0 : sum / count;
}

} // namespace

const QString TZeugnis::Header = QStringLiteral("SLBE_GS_NI:1");

QString TFach::value(int column) const
{
    return column >= 1 && column <= kColumnCount ? this->*kColumns[column - 1] : QString();
}

void TFach::setValue(int column, const QString &value)
{
    if (column >= 1 && column <= kColumnCount)
        this->*kColumns[column - 1] = value;
}

TZeugnis TZeugnis::BlankGradesRecord()
{
    TZeugnis record;
    for (const BlankEntry &entry : kBlankEntries)
        record.AddEntry(QLatin1String(entry.code), QLatin1String(entry.kind));
    return record;
}

bool TZeugnis::LoadFromStream(const QByteArray &stream)
{
    TKVComponentReader reader(stream);
    const auto header = reader.readString();
    if (!header || *header != Header)
        return false;
    if (!reader.readListStart())
        return true;
    while (!reader.atListEnd()) {
        TFach entry;
        for (QString TFach::*field : kStoredFields) {
            const auto text = reader.readString();
            if (!text)
                return true;
            entry.*field = *text;
        }
        m_entries.append(entry);
    }
    reader.readListEnd();
    return true;
}

QByteArray TZeugnis::SaveToStream() const
{
    TKVComponentWriter writer;
    writer.writeString(Header);
    writer.writeListStart();
    for (const TFach &entry : m_entries)
        for (QString TFach::*field : kStoredFields)
            writer.writeString(entry.*field);
    writer.writeListEnd();
    return writer.bytes();
}

int TZeugnis::IndexOfCode(const QString &code) const
{
    for (int i = int(m_entries.size()) - 1; i >= 0; --i)
        if (m_entries[i].Code == code)
            return i;
    return -1;
}

QString TZeugnis::ValueOf(const QString &code, int column) const
{
    const int index = IndexOfCode(code);
    return index < 0 ? QString() : m_entries[index].value(column);
}

int TZeugnis::AddEntry(const QString &code, const QString &kind, const QString &value1,
                       const QString &value2, const QString &value3, const QString &value4)
{
    m_entries.append(TFach{code, kind, value1, value2, value3, value4});
    return int(m_entries.size()) - 1;
}

int TZeugnis::SetEntry(const QString &code, const QString &kind, const QString &value1,
                       const QString &value2, const QString &value3, const QString &value4)
{
    const std::array<QString, kColumnCount> values = {value1, value2, value3, value4};
    const int index = IndexOfCode(code);
    if (index < 0) {
        TFach entry{code, kind, {}, {}, {}, {}};
        for (int column = 1; column <= kColumnCount; ++column) {
            QString value = values[column - 1];
            const int null = value.indexOf(kNull);
            if (null >= 0)
                value.remove(null, kNull.size());
            entry.setValue(column, value);
        }
        m_entries.append(entry);
        return int(m_entries.size()) - 1;
    }
    TFach &entry = m_entries[index];
    entry.Code = code;
    entry.Kind = kind;
    for (int column = 1; column <= kColumnCount; ++column)
        if (values[column - 1] != kNull)
            entry.setValue(column, values[column - 1]);
    return index;
}

int TZeugnis::absenceDays(const QString &code, int column) const
{
    return wholeNumber(ValueOf(code, column));
}

QString TZeugnis::AbsenceTotal(int column) const
{
    if (IndexOfCode(QStringLiteral("FTGE")) < 0)
        return QString();
    const int total = absenceDays(QStringLiteral("FTGE"), column) + absenceDays(QStringLiteral("FTGUE"), column);
    return total == 0 ? QString() : QString::number(total);
}

QString TZeugnis::AbsenceText(int column) const
{
    if (IndexOfCode(QStringLiteral("FTGE")) < 0)
        return QString();
    const int unexcused = absenceDays(QStringLiteral("FTGUE"), column);
    const int total = absenceDays(QStringLiteral("FTGE"), column) + unexcused;
    if (total == 0)
        return QStringLiteral("/");
    return QString::number(total) + QStringLiteral(" / ") + QString::number(unexcused);
}

double TZeugnis::GradeAverage(int column) const
{
    // Grades such as 2,5 are read in the user's number format.
    const QLocale locale;
    QList<double> grades;
    for (const TFach &entry : m_entries)
        if (entry.Kind == QLatin1String("N"))
            grades.append(locale.toDouble(entry.value(column).trimmed()));
    return positiveMean(grades);
}

double TZeugnis::GradeAverageAll() const
{
    return positiveMean(std::array<double, kColumnCount>{GradeAverage(1), GradeAverage(2), GradeAverage(3), GradeAverage(4)});
}

double TZeugnis::CoreAverage(int column) const
{
    static const QStringList coreSubjects = {QStringLiteral("DE"), QStringLiteral("MA"), QStringLiteral("SU")};
    QList<double> grades;
    for (const TFach &entry : m_entries)
        if (coreSubjects.contains(entry.Code))
            grades.append(wholeNumber(entry.value(column)));
    return positiveMean(grades);
}

double TZeugnis::CoreAverageAll() const
{
    return positiveMean(std::array<double, kColumnCount>{CoreAverage(1), CoreAverage(2), CoreAverage(3), CoreAverage(4)});
}

void WriteBlankGradesRecord(const TKVFieldWriter &writeField)
{
    // The same bytes for every new pupil: an import of many pupils builds them once.
    static const QByteArray blank = TZeugnis::BlankGradesRecord().SaveToStream();
    writeField(QStringLiteral("Zensuren"), blank);
}
