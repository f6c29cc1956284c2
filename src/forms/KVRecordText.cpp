#include "forms/KVRecordText.h"

#include "core/db/KVStudentTable.h"

#include <QLocale>
#include <QTime>

#include <stdexcept>

namespace {

// Times are fractions of a day.
QString timeText(const QVariant &value, const QString &format)
{
    if (!value.isValid())
        return QString();
    const double fraction = value.toDouble();
    const qint64 msecs = qRound64((fraction - qint64(fraction)) * 86400000.0);
    return QTime::fromMSecsSinceStartOfDay(int(msecs % 86400000)).toString(format);
}

} // namespace

TKVRecordText::TKVRecordText(TKVFieldReader reader)
    : m_reader(std::move(reader))
{
}

QVariant TKVRecordText::value(const QString &column) const
{
    const std::optional<QVariant> value = m_reader(column);
    if (!value)
        throw std::out_of_range("the student record has no column " + column.toStdString());
    return *value;
}

QString TKVRecordText::Text(const QString &column) const
{
    return value(column).toString();
}

TKVDate TKVRecordText::Date(const QString &column) const
{
    return value(column).toInt();
}

QString TKVRecordText::TimeText(const QString &column, const QString &format) const
{
    return timeText(value(column), format);
}

std::optional<QString> TKVRecordText::ColumnText(const QString &column) const
{
    const TKVTableSchema &schema = StudentTableSchema();
    const int field = schema.FieldIndex(column);
    const std::optional<QVariant> value = m_reader(column);
    if (field < 0 || !value)
        return std::nullopt;
    if (!value->isValid())
        return QString();
    switch (schema.Field(field).type) {
    case TKVFieldType::Blob:
        return std::nullopt;
    case TKVFieldType::Boolean:
        return value->toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TKVFieldType::Date:
        return FormatDateText(value->toInt(), QStringLiteral("dd.mm.yyyy"));
    case TKVFieldType::Time:
        return timeText(*value, QStringLiteral("hh:mm:ss"));
    case TKVFieldType::Float:
        return QLocale(QLocale::German, QLocale::Germany).toString(value->toDouble(), 'g', 15);
    case TKVFieldType::Text:
    case TKVFieldType::Memo:
    case TKVFieldType::Integer:
        break;
    }
    return value->toString();
}
