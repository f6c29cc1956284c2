#include "core/db/KVStudentTable.h"

namespace {

TKVFieldDef text(const char *name, int size)
{
    return {QString::fromLatin1(name), TKVFieldType::Text, size};
}

TKVFieldDef typed(const char *name, TKVFieldType type)
{
    return {QString::fromLatin1(name), type, 0};
}

TKVTableSchema makeSchema()
{
    using T = TKVFieldType;
    std::vector<TKVFieldDef> stored{
        text("ID", 40),
        typed("M", T::Boolean),
        typed("MFertig", T::Boolean),
        typed("SNR", T::Integer),
        text("Schuljahr", 9),
        text("Name", 40),
        text("Vorname", 40),
        text("Geschlecht", 1),
        typed("Geburtsdatum", T::Date),
        text("Geburtsort", 40),
        text("Staat", 5),
        text("Religion", 2),
        text("Strasse", 80),
        text("PLZ", 5),
        text("Ort", 40),
        text("Telefon", 20),
        text("EMail", 60),
        typed("Stufe", T::Integer),
        text("Klasse", 8),
        typed("Einschuldatum", T::Date),
        text("Einschulschule", 40),
        typed("Zugangdatum", T::Date),
        text("Zugangschule", 40),
        typed("Abgangdatum", T::Date),
        text("Abgangschule", 40),
        text("EB1Anrede", 8),
        text("EB1Name", 40),
        text("EB1Vorname", 40),
        text("EB2Anrede", 8),
        text("EB2Name", 40),
        text("EB2Vorname", 40),
        typed("Beurteilung", T::Memo),
        typed("Notizen", T::Memo),
        typed("Bild", T::Blob),
        typed("Zensuren", T::Blob),
        text("HJ_SF", 2),
        typed("HJ_Datum", T::Date),
        typed("EG_Datum", T::Date),
        typed("EG_Zeit", T::Time),
        typed("EG2_Datum", T::Date),
        typed("EG2_Zeit", T::Time),
        text("EW_SF", 2),
        typed("EW_Datum", T::Date),
        text("EW_Schule", 40),
        text("EM_SF", 2),
        typed("EM_Datum", T::Date),
        text("EM_Schule", 40),
        text("AM_SF", 2),
        typed("AM_Datum", T::Date),
        text("AM_Schule", 40),
        text("RM_SF", 2),
        typed("RM_Datum", T::Date),
        text("RM_Schule", 40),
        typed("ZD1", T::Float),
        typed("ZD2", T::Float),
        typed("ZD3", T::Float),
        typed("ZD4", T::Float),
    };
    std::vector<TKVFieldDef> calculated{text("NameVorname", 80), text("Status", 1)};
    std::vector<TKVIndexDef> indexes{
        {QString(), {QStringLiteral("ID")}},
        {QStringLiteral("ixName"), {QStringLiteral("Name"), QStringLiteral("Vorname")}},
        {QStringLiteral("ixKlasse"), {QStringLiteral("Klasse"), QStringLiteral("Name"), QStringLiteral("Vorname")}},
        {QStringLiteral("ixGeschlecht"),
         {QStringLiteral("Klasse"), QStringLiteral("Geschlecht"), QStringLiteral("Name"), QStringLiteral("Vorname")}},
        {QStringLiteral("ixSchuelerNr"), {QStringLiteral("SNR")}},
    };
    // The school year is in nearly every filter; the mark in the main window's "only marked".
    const QStringList lookupFields{QStringLiteral("Schuljahr"), QStringLiteral("M")};
    // What the statistics of a year read: the figures (grouped by the four
    // school forms in this order, so they need no sort), the places of the
    // schools, the pupils.
    std::vector<TKVIndexDef> covering{
        {QStringLiteral("Statistik"),
         {QStringLiteral("Schuljahr"), QStringLiteral("HJ_SF"), QStringLiteral("EW_SF"), QStringLiteral("EM_SF"),
          QStringLiteral("AM_SF"), QStringLiteral("Staat"), QStringLiteral("EW_Schule"), QStringLiteral("AM_Schule"),
          QStringLiteral("Name")}},
    };
    return TKVTableSchema(StudentTableName, std::move(stored), std::move(calculated), std::move(indexes),
                          lookupFields, std::move(covering));
}

} // namespace

const TKVTableSchema &StudentTableSchema()
{
    static const TKVTableSchema schema = makeSchema();
    return schema;
}
