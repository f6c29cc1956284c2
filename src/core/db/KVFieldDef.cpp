/*
 * Turns field definitions into SQL pieces and converts values between the program's types and what
 * the engines store. ToStorage turns empty values into NULL and numbers into 64-bit integers or
 * doubles; FromStorage maps stored values back to the field's type.
 */
#include "core/db/KVFieldDef.h"

#include "core/KVDate.h"

#include <QByteArray>
#include <QTime>

QString QuoteIdentifier(const QString &identifier)
{
    // For example a"b becomes "a""b"; the argument is copied, so it stays unchanged.
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString TKVFieldDef::ComparableSql() const
{
    // For a Text field Name this gives IFNULL("Name", '').
    if (IsText())
        return QStringLiteral("IFNULL(%1, '')").arg(QuoteIdentifier(name));
    if (type == TKVFieldType::Boolean)
        return QStringLiteral("IFNULL(%1, 0)").arg(QuoteIdentifier(name));
    return QuoteIdentifier(name);
}

QVariant TKVFieldDef::ToStorage(const QVariant &value) const
{
    if (value.isNull())
        return {};
    switch (type) {
    case TKVFieldType::Text:
    case TKVFieldType::Memo: {
        QString text = value.toString();
        // Size 0 means no limit; with size 5, abcdefgh is stored as abcde.
        if (size > 0 && text.size() > size)
            text.truncate(size);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case TKVFieldType::Boolean:
        return QVariant(qlonglong(value.toBool() ? 1 : 0));
    case TKVFieldType::Integer:
        return QVariant(qlonglong(value.toInt()));
    case TKVFieldType::Date: {
        // A number is taken as a day number already; a QDate is converted first.
        const int day = value.typeId() == QMetaType::QDate ? DateFromQDate(value.toDate()) : value.toInt();
        return day < 1 ? QVariant() : QVariant(qlonglong(day));
    }
    case TKVFieldType::Time:
        // 12:00 is 43200000 ms, which is stored as 0.5.
        if (value.typeId() == QMetaType::QTime)
            return QVariant(value.toTime().msecsSinceStartOfDay() / 86400000.0);
        return QVariant(value.toDouble());
    case TKVFieldType::Float:
        return QVariant(value.toDouble());
    case TKVFieldType::Blob: {
        const QByteArray bytes = value.toByteArray();
        return bytes.isEmpty() ? QVariant() : QVariant(bytes);
    }
    }
    // Reached only for a type value outside the enum.
    return {};
}

QVariant TKVFieldDef::FromStorage(const QVariant &stored) const
{
    if (stored.isNull())
        return {};
    switch (type) {
    case TKVFieldType::Text:
    case TKVFieldType::Memo:
        return QVariant(stored.toString());
    case TKVFieldType::Boolean:
        return QVariant(stored.toLongLong() != 0);
    case TKVFieldType::Integer:
    case TKVFieldType::Date:
        // Dates come back as the int day number, not as a QDate.
        return QVariant(int(stored.toLongLong()));
    case TKVFieldType::Time:
    case TKVFieldType::Float:
        return QVariant(stored.toDouble());
    case TKVFieldType::Blob:
        return QVariant(stored.toByteArray());
    }
    return {};
}
