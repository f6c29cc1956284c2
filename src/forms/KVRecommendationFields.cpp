#include "forms/KVRecommendationFields.h"

#include "model/KVAktuell.h"
#include "model/kvSchule.h"

#include <QHash>

namespace {

// The school form of a code as the form's sentences need it: "Gymnasiums" for
// "GY" (des Gymnasiums); empty text for a code without one ("GES" included).
QString longSchoolForm(const QString &code)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("HS"), QStringLiteral("Hauptschule")},
        {QStringLiteral("RS"), QStringLiteral("Realschule")},
        {QStringLiteral("GY"), QStringLiteral("Gymnasiums")},
        {QStringLiteral("GE"), QStringLiteral("Gesamtschule")},
        {QStringLiteral("HR"), QStringLiteral("Hauptschule oder Realschule")},
        {QStringLiteral("RG"), QStringLiteral("Realschule/Gymnasiums")},
        {QStringLiteral("OS"), QStringLiteral("Oberschule")},
        {QStringLiteral("FÖ"), QStringLiteral("Förderschule")},
    };
    return names.value(code);
}

// "der Oberschule", "des Gymnasiums", ...; a blank to fill in by hand for an
// unknown or empty code.
QString schoolFormPhrase(const QString &code)
{
    static const QHash<QString, QString> phrases{
        {QStringLiteral("HS"), QStringLiteral("der Hauptschule")},
        {QStringLiteral("RS"), QStringLiteral("der Realschule")},
        {QStringLiteral("OS"), QStringLiteral("der Oberschule")},
        {QStringLiteral("GY"), QStringLiteral("des Gymnasiums")},
        {QStringLiteral("GE"), QStringLiteral("der Gesamtschule")},
        {QStringLiteral("GES"), QStringLiteral("der Gesamtschule")},
        {QStringLiteral("FÖ"), QStringLiteral("der Förderschule")},
    };
    return phrases.value(code, QStringLiteral("eines/einer ____________________"));
}

} // namespace

TKVRecommendationFields::TKVRecommendationFields(const TKVRecordText &record, const TAktuell &settings,
                                                 const TKVSchule &school)
    : m_record(record)
    , m_settings(settings)
    , m_school(school)
{
}

std::optional<QString> TKVRecommendationFields::Text(const QString &name) const
{
    using Field = QString (*)(const TKVRecommendationFields &);
    static const QHash<QString, Field> fields{
        {QStringLiteral("Schuljahr"), [](const TKVRecommendationFields &f) { return f.m_record.Text(QStringLiteral("Schuljahr")); }},
        {QStringLiteral("HJ_SF"), [](const TKVRecommendationFields &f) { return longSchoolForm(f.m_record.Text(QStringLiteral("HJ_SF"))); }},
        {QStringLiteral("EM_SF"), [](const TKVRecommendationFields &f) { return longSchoolForm(f.m_record.Text(QStringLiteral("EM_SF"))); }},
        {QStringLiteral("HJ_KDatum"), [](const TKVRecommendationFields &f) { return f.recordDate(QStringLiteral("HJ_Datum")); }},
        {QStringLiteral("HJ_ADatum"), [](const TKVRecommendationFields &f) { return FormatDateText(f.m_settings.ADatumHJMitteilung); }},
        {QStringLiteral("HJ_RDatum"), [](const TKVRecommendationFields &f) { return FormatDateText(f.m_settings.RDatumHJMitteilung); }},
        {QStringLiteral("EM_KDatum"), [](const TKVRecommendationFields &f) { return f.recordDate(QStringLiteral("EM_Datum")); }},
        {QStringLiteral("EM_ADatum"), [](const TKVRecommendationFields &f) { return FormatDateText(f.m_settings.ADatumEM); }},
        // There is no return date of its own for the recommendation.
        {QStringLiteral("EM_RDatum"), [](const TKVRecommendationFields &f) { return FormatDateText(f.m_settings.RDatumAS); }},
        {QStringLiteral("AS_ADatum"), [](const TKVRecommendationFields &f) { return FormatDateText(f.m_settings.ADatumAS); }},
        {QStringLiteral("AS_RDatum"), [](const TKVRecommendationFields &f) { return FormatDateText(f.m_settings.RDatumAS); }},
        {QStringLiteral("AS_AMDatum"), [](const TKVRecommendationFields &f) { return FormatDateText(f.m_settings.AmDatumAS); }},
        {QStringLiteral("AS_Schulen"), [](const TKVRecommendationFields &f) { return f.receivingSchools(); }},
        {QStringLiteral("EG_Datum"), [](const TKVRecommendationFields &f) { return f.recordDate(QStringLiteral("EG_Datum")); }},
        {QStringLiteral("EG_Zeit"), [](const TKVRecommendationFields &f) { return f.appointmentTime(); }},
        {QStringLiteral("Begründung"), [](const TKVRecommendationFields &f) { return f.m_record.Text(QStringLiteral("Beurteilung")); }},
        {QStringLiteral("Standardschule"), [](const TKVRecommendationFields &f) { return f.standardSchool(); }},
        {QStringLiteral("EM_T1"), [](const TKVRecommendationFields &f) {
             return QStringLiteral("Auf der Grundlage des Leistungsstandes, der Lernentwicklung während der Grundschulzeit sowie des "
                                   "Sozial- und Arbeitsverhaltens und der Beratungsgespräche mit den Erziehungsberechtigten hat die "
                                   "Klassenkonferenz der Klasse ")
                    + f.m_record.Text(QStringLiteral("Klasse")) + QStringLiteral(" am ") + f.recordDate(QStringLiteral("EM_Datum"))
                    + QStringLiteral(" folgende Deredozidivozidivevirev beschlossen:");
         }},
        {QStringLiteral("EM_T2"), [](const TKVRecommendationFields &f) {
             return QStringLiteral("Die Klassenkonferenz schlägt den Besuch ") + schoolFormPhrase(f.m_record.Text(QStringLiteral("EM_SF")))
                    + QStringLiteral("\r\n bzw. eines entsprechenden Bildungsangebots vor. *");
         }},
        {QStringLiteral("EM_T3"), [](const TKVRecommendationFields &f) {
             return QStringLiteral("Deredozidivozidivevirev für ") + f.m_record.Text(QStringLiteral("Vorname")) + QStringLiteral("  ")
                    + f.m_record.Text(QStringLiteral("Name")) + QStringLiteral(" vom ") + f.recordDate(QStringLiteral("EM_Datum"));
         }},
        {QStringLiteral("EM_AOrtDatum"), [](const TKVRecommendationFields &f) {
             return f.m_school.Ort + QStringLiteral(", den ") + FormatDateText(f.m_settings.ADatumEM);
         }},
    };
    const auto found = fields.constFind(name);
    if (found == fields.cend())
        return std::nullopt;
    return (*found)(*this);
}

QString TKVRecommendationFields::recordDate(const QString &column) const
{
    return FormatDateText(m_record.Date(column));
}

// No appointment and one at midnight look the same: both print nothing.
QString TKVRecommendationFields::appointmentTime() const
{
    const QString time = m_record.TimeText(QStringLiteral("EG_Zeit"), QStringLiteral("hh:mm"));
    return time == QLatin1String("00:00") ? QString() : time;
}

QString TKVRecommendationFields::receivingSchools() const
{
    QString text;
    for (const QString &school : m_settings.WFSchulen)
        text += QStringLiteral("  -  ") + school;
    return text + QStringLiteral("  -");
}

QString TKVRecommendationFields::standardSchool() const
{
    const QString code = m_record.Text(QStringLiteral("EM_SF"));
    if (code == QLatin1String("HS"))
        return m_settings.SchuleHS;
    if (code == QLatin1String("RS"))
        return m_settings.SchuleRS;
    if (code == QLatin1String("GY"))
        return m_settings.SchuleGY;
    if (code == QLatin1String("GE"))
        return m_settings.SchuleGE;
    return QString();
}
