/*
 * Turns the names used in report-card forms into text drawn from the report header, the pupil and
 * a text-module lookup. Two name tables are built once. The first resolves the plain values, and
 * the second holds phrasing that depends on the half-year or on the pupil's sex. ReportFieldText
 * applies the first table and then the second to the result. A name that the second table lacks
 * but that holds a slash picks one of its alternatives by half-year. A field function that returns
 * no value leaves the text as it stood.
 */
#include "model/KVCodeTables.h"
#include "model/KVFormText.h"
#include "model/kvSchueler.h"
#include "model/kvZeugnis.h"

#include <QHash>

#include <initializer_list>
#include <optional>

namespace {

// Bundles the three inputs so each field function takes one argument. It holds references only, so
// it must not outlive the call that builds it; ReportFieldText keeps it local.
struct Sources
{
    const TKVZeugnis &report;
    const TKVSchueler &pupil;
    const TKVModuleText &moduleText;

    // Every value other than 1, including the default 0, counts as the second half.
    bool firstHalf() const { return report.Halbjahr == 1; }
};

// No value: the field keeps its text.
using FieldText = std::function<std::optional<QString>(const Sources &)>;

// The names of one pass: most are found without regard to case, a few only
// as written.
class NameTable
{
public:
    // Names are lowered on insert and find lowers the requested name, so these entries match
    // regardless of case.
    void add(std::initializer_list<const char *> names, const FieldText &text)
    {
        for (const char *name : names)
            m_folded.insert(QString::fromUtf8(name).toLower(), text);
    }
    // Exact names keep their spelling and match only when written the same way.
    void addExact(const char *name, const FieldText &text) { m_exact.insert(QString::fromUtf8(name), text); }

    // The exact table is tried first. The returned pointer refers into a table that
    // ReportFieldText holds as a const static, so it stays valid; the result is null when neither
    // table knows the name.
    const FieldText *find(const QString &name) const
    {
        if (const auto exact = m_exact.constFind(name); exact != m_exact.cend())
            return &*exact;
        const auto folded = m_folded.constFind(name.toLower());
        return folded == m_folded.cend() ? nullptr : &*folded;
    }

private:
    QHash<QString, FieldText> m_exact;
    QHash<QString, FieldText> m_folded;
};

FieldText member(QString TKVZeugnis::*text)
{
    return [text](const Sources &s) { return s.report.*text; };
}

FieldText number(int TKVZeugnis::*value)
{
    return [value](const Sources &s) { return QString::number(s.report.*value); };
}

FieldText date(TKVDate TKVZeugnis::*value)
{
    return [value](const Sources &s) { return FormatDateText(s.report.*value); };
}

// Absence counts: a negative count is shown as nothing.
QString absence(int count)
{
    // A negative count shows empty, while zero shows as "0", unlike VSP and VSPUE further down.
    return count < 0 ? QString() : QString::number(count);
}

// An unknown or empty code yields an empty string through QHash::value; "GE" and "GES" give the
// same name.
QString longSchoolForm(const QString &code)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("GS"), QStringLiteral("Grundschule")},   {QStringLiteral("HS"), QStringLiteral("Hauptschule")},
        {QStringLiteral("RS"), QStringLiteral("Realschule")},    {QStringLiteral("OBS"), QStringLiteral("Oberschule")},
        {QStringLiteral("GY"), QStringLiteral("Gymnasium")},     {QStringLiteral("FÖS"), QStringLiteral("Förderschule")},
        {QStringLiteral("GE"), QStringLiteral("Gesamtschule")},  {QStringLiteral("GES"), QStringLiteral("Gesamtschule")},
    };
    return names.value(code);
}

NameTable firstPass()
{
    using Z = TKVZeugnis;
    NameTable pass;
    const std::pair<const char *, QString Z::*> asStored[] = {
        {"Schulname1", &Z::Schulname1},
        {"Schulname2", &Z::Schulname2},
        {"Schulname3", &Z::Schulname3},
        {"Schulform", &Z::Schulform},
        {"Schuljahr", &Z::Schuljahr},
        {"Klasse", &Z::Klasse},
        {"SNR", &Z::SNR},
        {"Name", &Z::Name},
        {"Vorname", &Z::Vorname},
        {"Geburtsort", &Z::Geburtsort},
        {"VersetzungsvermerkKZ", &Z::VersetzungsvermerkKZ},
        {"Abschluss", &Z::Abschluss},
        {"Ausstellungsort", &Z::Ausstellungsort},
        {"Elternsprechtag", &Z::Elternsprechtag},
    };
    for (const auto &[name, text] : asStored)
        pass.add({name}, member(text));
    // No value for an unknown code, so the field keeps defaultText instead of going blank.
    pass.add({"SchulformB"}, [](const Sources &s) -> std::optional<QString> {
        const QString name = longSchoolForm(s.report.Schulform);
        if (name.isEmpty())
            return std::nullopt;
        return name;
    });
    // Year and month come from the issue date, through the formats "yyyy" and "mm".
    pass.add({"Jahr"}, [](const Sources &s) { return FormatDateText(s.report.Ausstellungsdatum, QStringLiteral("yyyy")); });
    pass.add({"Monat"}, [](const Sources &s) { return FormatDateText(s.report.Ausstellungsdatum, QStringLiteral("mm")); });
    pass.add({"Halbjahr"}, [](const Sources &s) { return HalfYearText(s.report.Halbjahr); });
    pass.add({"Stufe", "Jahrgangsstufe"}, number(&Z::Stufe));
    // In the first half the grade stays, shown as "----"; otherwise Stufe 4 yields "5".
    pass.add({"NeueStufe"}, [](const Sources &s) {
        return s.firstHalf() ? QStringLiteral("----") : QString::number(s.report.Stufe + 1);
    });
    pass.add({"NeuesSchuljahr"}, [](const Sources &s) {
        // The first four characters are taken as the year: "2023/24" gives 2023 and thus
        // "2024/2025", and a non-number gives "1/2".
        const int year = s.report.Schuljahr.left(4).toInt(); // 0 when it is no number
        return QString::number(year + 1) + QLatin1Char('/') + QString::number(year + 2);
    });
    pass.add({"ZID"}, number(&Z::ZID));
    pass.add({"SID"}, number(&Z::SID));
    // Exact-only, so "einschuljahr" in any other case is not found here and keeps the form's text.
    pass.addExact("Einschuljahr", number(&Z::Einschuljahr));
    pass.add({"Geburtsdatum"}, date(&Z::Geburtsdatum));
    pass.addExact("Zugangdatum", date(&Z::Zugangdatum));
    pass.addExact("Abgangdatum", date(&Z::Abgangdatum));
    pass.add({"Ausstellungsdatum"}, date(&Z::Ausstellungsdatum));
    pass.add({"Konferenzdatum"}, date(&Z::Konferenzdatum));
    // Reads the pupil's leaving date, not the header's Abgangdatum; a value below 1 counts as none
    // and keeps the form's text.
    pass.addExact("Text_Abgangsdatum", [](const Sources &s) -> std::optional<QString> {
        if (s.pupil.Abgangdatum < 1)
            return std::nullopt;
        return FormatDateText(s.pupil.Abgangdatum);
    });
    // Calls moduleText with the stored code, so moduleText must hold a callable whenever a form
    // uses this name.
    pass.add({"Versetzungsvermerk"}, [](const Sources &s) { return s.moduleText(s.report.VersetzungsvermerkKZ); });
    pass.add({"FTGE"}, [](const Sources &s) { return absence(s.report.FTGE); });
    pass.add({"FTGUE"}, [](const Sources &s) { return absence(s.report.FTGUE); });
    pass.add({"FSTE"}, [](const Sources &s) { return absence(s.report.FSTE); });
    pass.add({"FSTUE"}, [](const Sources &s) { return absence(s.report.FSTUE); });
    // The totals add the excused and unexcused counts, and only the sum is tested for being
    // negative.
    pass.add({"FTG"}, [](const Sources &s) { return absence(s.report.FTGE + s.report.FTGUE); });
    pass.add({"FST"}, [](const Sources &s) { return absence(s.report.FSTE + s.report.FSTUE); });
    // Zero shows empty here, while the absence counts above show "0".
    pass.add({"VSP"}, [](const Sources &s) { return s.report.VSP == 0 ? QString() : QString::number(s.report.VSP); });
    pass.add({"VSPUE"}, [](const Sources &s) { return s.report.VSPUE == 0 ? QString() : QString::number(s.report.VSPUE); });
    pass.add({"AusstellungsOrtDatum"}, [](const Sources &s) {
        return s.report.Ausstellungsort + QStringLiteral(", den ") + FormatDateText(s.report.Ausstellungsdatum);
    });
    pass.add({"Unterrichtsbeginn", "WiederbeginnUnterricht"}, member(&Z::Unterrichtsbeginn));
    // Makes a field that keeps the form's own text when the signature line is empty, and otherwise
    // returns the stored line.
    const auto signature = [](QString Z::*line) {
        return [line](const Sources &s) -> std::optional<QString> {
            if ((s.report.*line).isEmpty())
                return std::nullopt;
            return s.report.*line;
        };
    };
    pass.add({"UnterschriftKL"}, signature(&Z::UnterschriftKL));
    pass.add({"UnterschriftSL"}, signature(&Z::UnterschriftSL));
    return pass;
}

NameTable secondPass()
{
    NameTable pass;
    // The second-pass names run after the first pass and see its result; none of these names
    // appears in the first table.
    pass.add({"Halbjahr12"}, [](const Sources &s) { return s.firstHalf() ? QStringLiteral("1.") : QStringLiteral("1. und 2."); });
    pass.add({"HJ1SJ"}, [](const Sources &s) {
        return s.firstHalf() ? QStringLiteral("1. Halbjahr") : QStringLiteral("Schuljahr");
    });
    // Both alternatives, the one that does not apply struck through.
    pass.add({"#HJ1SJ"}, [](const Sources &s) {
        // RTF text showing both words, with the one that does not apply struck through.
        return s.firstHalf() ? QStringLiteral("{\\rtf {\\plain 1. Halbjahr/{\\strike Schuljahr} } }")
                             : QStringLiteral("{\\rtf {\\plain {\\strike 1. Halbjahr} /Schuljahr} } }");
    });
    // Issue place and issue date, the date in the long format "d. mmmm yyyy".
    pass.add({"OrtDatum"}, [](const Sources &s) {
        return s.report.Ausstellungsort + QStringLiteral(", den ")
               + FormatDateText(s.report.Ausstellungsdatum, QStringLiteral("d. mmmm yyyy"));
    });
    // Exact-only; the three codes get long names, and any other value passes through as stored.
    pass.addExact("Schulartempfehlung", [](const Sources &s) {
        static const QHash<QString, QString> names{{QStringLiteral("HS"), QStringLiteral("Hauptschule")},
                                                   {QStringLiteral("RS"), QStringLiteral("Realschule")},
                                                   {QStringLiteral("GY"), QStringLiteral("Gymnasiums")}};
        return names.value(s.report.Schulartempfehlung, s.report.Schulartempfehlung);
    });
    pass.add({"VS_BE_Z1"}, [](const Sources &s) {
        // GenderWordForm picks one side of "Er/Sie" from the pupil's sex.
        const QString pronoun = GenderWordForm(QStringLiteral("Er/Sie"), s.pupil.Geschlecht);
        return s.firstHalf() ? pronoun + QStringLiteral(" ist im Schuljahr ") + s.report.Schuljahr
                             : pronoun + QStringLiteral(" ist im kommenden Schuljahr");
    });
    // The first half names the current class; the second names the next grade, Stufe + 1.
    pass.add({"VS_BE_Z2"}, [](const Sources &s) {
        const QString pupil = GenderWordForm(QStringLiteral("Schüler/Schülerin"), s.pupil.Geschlecht);
        return s.firstHalf() ? pupil + QStringLiteral(" der Klasse ") + s.report.Klasse + QLatin1Char('.')
                             : pupil + QStringLiteral(" der Jahrgangsstufe ") + QString::number(s.report.Stufe + 1)
                                   + QLatin1Char('.');
    });
    return pass;
}

} // namespace

QString TKVZeugnis::ReportFieldText(const QString &name, const QString &defaultText, const TKVSchueler &pupil,
                                    const TKVModuleText &moduleText) const
{
    // Both tables are built once, on the first call, and never change afterwards.
    static const NameTable first = firstPass();
    static const NameTable second = secondPass();
    const Sources sources{*this, pupil, moduleText};
    QString text = defaultText;
    // value_or keeps the prior text when a field returns no value.
    if (const FieldText *field = first.find(name))
        text = (*field)(sources).value_or(text);
    // A second-pass entry always applies after the first pass. The slash rule applies only when
    // the second table has no entry for the name: "Er/Sie" gives "Er" in half-year 1 and "Sie"
    // otherwise, and a name with no second part gives an empty text after the first half.
    if (const FieldText *field = second.find(name))
        text = (*field)(sources).value_or(text);
    else if (name.contains(QLatin1Char('/')))
        // "first/second": the first word in half-year 1, the second after it
        text = name.section(QLatin1Char('/'), sources.firstHalf() ? 0 : 1, sources.firstHalf() ? 0 : 1);
    return text;
}
