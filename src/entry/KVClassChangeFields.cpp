/*
 * Holds the fixed list of captions and student-table fields offered by the class-wide change. It
 * turns a typed entry into a value according to the schema type of the chosen field.
 */
#include "entry/KVClassChangeFields.h"

#include "core/KVDate.h"
#include "core/db/KVStudentTable.h"

const QList<TKVClassChangeField> &ClassChangeFields()
{
    // Built once, on the first call, as a function-local static. The returned reference stays
    // valid for the rest of the program.
    static const QList<TKVClassChangeField> fields{
        {QStringLiteral("Klasse"), QStringLiteral("Klasse")},
        {QStringLiteral("Jahrgangsstufe"), QStringLiteral("Stufe")},
        {QStringLiteral("Einschuldatum"), QStringLiteral("Einschuldatum")},
        {QStringLiteral("Zugangdatum"), QStringLiteral("Zugangdatum")},
        {QStringLiteral("Zugangschule"), QStringLiteral("Zugangschule")},
        {QStringLiteral("Schulform Trendkonferenz (TK)"), QStringLiteral("HJ_SF")},
        {QStringLiteral("Schulform Elternwunsch (EW)"), QStringLiteral("EW_SF")},
        {QStringLiteral("Schulform Schulempfehlung (SE)"), QStringLiteral("EM_SF")},
        {QStringLiteral("Schulform Übergang (ÜG)"), QStringLiteral("AM_SF")},
        {QStringLiteral("Schulform Kontrollmeldung (KM)"), QStringLiteral("RM_SF")},
        {QStringLiteral("Datum Trendkonferenz"), QStringLiteral("HJ_Datum")},
        {QStringLiteral("Datum Elterngespräch"), QStringLiteral("EG_Datum")},
        {QStringLiteral("Datum Elternwunsch"), QStringLiteral("EW_Datum")},
        {QStringLiteral("Datum Schulempfehlung"), QStringLiteral("EM_Datum")},
        {QStringLiteral("Datum Übergang"), QStringLiteral("AM_Datum")},
    };
    return fields;
}

std::optional<QVariant> ClassChangeValue(const TKVClassChangeField &field, const QString &entry)
{
    const TKVTableSchema &schema = StudentTableSchema();
    // The branch follows the schema's type for the field name, not the caption. So the same entry
    // text may become a whole number or a date, or stay text.
    switch (schema.Field(schema.FieldIndex(field.field)).type) {
    case TKVFieldType::Integer:
        // toInt gives 0 for text that is not a whole number, for example "4a" or an empty entry,
        // so such an entry is stored as 0.
        return QVariant(entry.toInt());
    case TKVFieldType::Date: {
        const TKVDate date = ParseDateText(entry);
        // A ParseDateText result below 1 counts as unreadable. This is how an empty or garbled
        // date entry yields nothing.
        if (date < 1)
            return std::nullopt;
        return QVariant(date);
    }
    default:
        // Every other field type keeps the entry exactly as typed, surrounding spaces included.
        return QVariant(entry);
    }
}
