/*
 * Fills the current pupil from a record reader, one field at a time, using a table that pairs
 * field names with typed member pointers. The variant type of each entry picks the conversion:
 * plain text, the first character only, a whole number or a date. FillPupilFromRecord first clears
 * the pupil, then walks the table in order and stops at the first field the reader lacks or that
 * cannot be converted. KVSchueler hands out the single instance for the run.
 */
#include "model/kvSchueler.h"

#include <QDateTime>

#include <variant>

namespace {

using TextMember = QString TKVSchueler::*;
using NumberMember = int TKVSchueler::*;
// Wrapped in a struct so the variant keeps date members apart from the other pointer alternatives,
// whatever TKVDate is.
struct DateMember
{
    TKVDate TKVSchueler::*member;
};
// Only the first character of the field counts.
struct CharacterMember
{
    // Without this wrapper it would share the type QString TKVSchueler::* with TextMember, and the
    // variant could not tell the two apart.
    QString TKVSchueler::*member;
};
using Member = std::variant<TextMember, NumberMember, DateMember, CharacterMember>;

struct RecordField
{
    const char *name;
    Member member;
};

// Copied in this order; the first failure stops the copying.
const RecordField kRecordFields[] = {
    {"SNR", &TKVSchueler::SNR},
    {"Name", &TKVSchueler::Name},
    {"Vorname", &TKVSchueler::Vorname},
    {"Geschlecht", CharacterMember{&TKVSchueler::Geschlecht}},
    {"Religion", &TKVSchueler::Religion},
    {"Geburtsdatum", DateMember{&TKVSchueler::Geburtsdatum}},
    {"Geburtsort", &TKVSchueler::Geburtsort},
    {"Strasse", &TKVSchueler::Strasse},
    {"PLZ", &TKVSchueler::PLZ},
    {"Ort", &TKVSchueler::Ort},
    {"Telefon", &TKVSchueler::Telefon},
    {"EB1Name", &TKVSchueler::EB1Name},
    {"EB1Vorname", &TKVSchueler::EB1Vorname},
    {"EB1Anrede", &TKVSchueler::EB1Anrede},
    {"EB2Name", &TKVSchueler::EB2Name},
    {"EB2Vorname", &TKVSchueler::EB2Vorname},
    {"EB2Anrede", &TKVSchueler::EB2Anrede},
    {"Einschuldatum", DateMember{&TKVSchueler::Einschuldatum}},
    {"Zugangdatum", DateMember{&TKVSchueler::Zugangdatum}},
    {"Zugangschule", &TKVSchueler::Zugangschule},
    {"Abgangdatum", DateMember{&TKVSchueler::Abgangdatum}},
    {"Abgangschule", &TKVSchueler::Abgangschule},
    {"Stufe", &TKVSchueler::Stufe},
    {"Klasse", &TKVSchueler::Klasse},
};

// Merges the lambdas below into one visitor for std::visit.
template <class... Ts>
struct Overloaded : Ts...
{
    using Ts::operator()...;
};

bool isEmptyValue(const QVariant &value)
{
    // A null value, or one whose text is empty, counts as empty.
    return value.isNull() || value.toString().isEmpty();
}

// Dates come as dates, as day numbers or as ISO text.
std::optional<TKVDate> dateOf(const QVariant &value)
{
    if (isEmptyValue(value))
        return 0;
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return DateFromQDate(value.toDate());
    case QMetaType::QDateTime:
        return DateFromQDate(value.toDateTime().date());
    case QMetaType::QString: {
        // Text must be an ISO date such as "yyyy-MM-dd", with surrounding spaces trimmed; any
        // other text fails the whole fill.
        const QDate date = QDate::fromString(value.toString().trimmed(), Qt::ISODate);
        return date.isValid() ? std::optional<TKVDate>(DateFromQDate(date)) : std::nullopt;
    }
    default: {
        bool ok = false;
        const double days = value.toDouble(&ok);
        // Any other type must convert to a number, which is taken as a day count.
        return ok ? std::optional<TKVDate>(TKVDate(days)) : std::nullopt;
    }
    }
}

std::optional<int> numberOf(const QVariant &value)
{
    if (isEmptyValue(value))
        return 0;
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

bool copyField(TKVSchueler &pupil, const QVariant &value, const Member &member)
{
    return std::visit(Overloaded{
                          [&](TextMember text) {
                              pupil.*text = value.toString();
                              return true;
                          },
                          [&](CharacterMember character) {
                              // "Weiblich" is stored as "W", and an empty value stays empty.
                              pupil.*character.member = value.toString().left(1);
                              return true;
                          },
                          [&](NumberMember number) {
                              const auto converted = numberOf(value);
                              if (converted)
                                  pupil.*number = *converted;
                              return converted.has_value();
                          },
                          [&](DateMember date) {
                              const auto converted = dateOf(value);
                              if (converted)
                                  pupil.*date.member = *converted;
                              return converted.has_value();
                          },
                      },
                      member);
}

} // namespace

void TKVSchueler::ClearPupil()
{
    *this = TKVSchueler();
    Geschlecht = QStringLiteral("M");
    Zugangdatum = Today();
}

bool TKVSchueler::FillPupilFromRecord(const TKVFieldReader &readField)
{
    // Members outside kRecordFields, such as Staat, EMail, Empfehlung and Einschulschule, stay at
    // their cleared values.
    ClearPupil();
    for (const RecordField &field : kRecordFields) {
        // A nullopt from the reader means the field is missing from the record.
        const std::optional<QVariant> value = readField(QLatin1String(field.name));
        if (!value || !copyField(*this, *value, field.member))
            return false;
    }
    return true;
}

TKVSchueler &KVSchueler()
{
    // Created on the first call and shared by every caller for the rest of the run.
    static TKVSchueler pupil;
    return pupil;
}
