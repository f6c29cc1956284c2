// Placeholder expansion of module texts: fixed placeholders first, then the
// male/female alternatives, then the line breaks.

#include "textmodules/KVPlaceholderSources.h"
#include "textmodules/KVTextbau.h"

#include "model/kvSchueler.h"
#include "model/kvSchulPersonal.h"
#include "model/kvSchule.h"

#include <utility>
#include <vector>

namespace {

const QString kDateFormat = QStringLiteral("dd.mm.yyyy");

// Names ending in an s sound take an apostrophe (Jonas’), all others an "s" (Annas).
QString genitiveOf(const QString &name)
{
    if (!name.isEmpty()) {
        QChar last = name.back();
        if (last >= QLatin1Char('A') && last <= QLatin1Char('Z'))
            last = last.toLower();
        if (QStringView(u"sxzß").contains(last))
            return name + QChar(0x2019);
    }
    return name + QLatin1Char('s');
}

QString dateText(TKVDate date)
{
    return FormatDateText(date, kDateFormat);
}

// In replacement order.
std::vector<std::pair<QString, QString>> fixedPlaceholders(const TKVPlaceholderSources &sources)
{
    const TKVSchueler &pupil = sources.Pupil;
    const TKVSchule &school = sources.School;
    const TKVSchulPersonal &staff = sources.Staff;
    const QString nextYearGroup = QString::number(pupil.Stufe + 1);
    return {
        {QStringLiteral("<Schülername>"), pupil.Name},
        {QStringLiteral("<Schülervorname>"), pupil.Vorname},
        {QStringLiteral("<Schülervornames>"), genitiveOf(pupil.Vorname)},
        // Offered by the editor's placeholder menu, so it must not stay as typed.
        {QStringLiteral("<Schülernames>"), genitiveOf(pupil.Name)},
        {QStringLiteral("<SchülerGeburtsdatum>"), dateText(pupil.Geburtsdatum)},
        {QStringLiteral("<SchülerGeburtsort>"), pupil.Geburtsort},
        {QStringLiteral("<SchülerStufe>"), QString::number(pupil.Stufe)},
        {QStringLiteral("<SchülerNeueStufe>"), nextYearGroup},
        {QStringLiteral("<SchülerKlasse>"), pupil.Klasse},
        {QStringLiteral("<PSName>"), staff.Name},
        {QStringLiteral("<PSVorname>"), staff.Vorname},
        {QStringLiteral("<PSGeburtsdatum>"), dateText(staff.Geburtsdatum)},
        {QStringLiteral("<PSGeburtsort>"), staff.Geburtsort},
        {QStringLiteral("<Schulname1>"), school.Schulname1},
        {QStringLiteral("<Schulname2>"), school.Schulname2},
        {QStringLiteral("<Schulname3>"), school.Schulname3},
        {QStringLiteral("<SchuleOrt>"), school.Ort},
        {QStringLiteral("<Schulort>"), school.Ort},
        {QStringLiteral("<Datum>"), dateText(sources.Today)},
        {QStringLiteral("<Jahr>"), FormatDateText(sources.Today, QStringLiteral("yyyy"))},
        {QStringLiteral("<Monat>"), FormatDateText(sources.Today, QStringLiteral("mmmm"))},
        {QStringLiteral("<Tag>"), FormatDateText(sources.Today, QStringLiteral("dddd"))},
        {QStringLiteral("<Schuljahr>"), school.Schuljahr},
        {QStringLiteral("<Halbjahr>"), QString::number(school.Halbjahr)},
        {QStringLiteral("<NeueStufe>"), nextYearGroup},
        {QStringLiteral("<Konferenzdatum>"), dateText(school.DatZeugniskonferenz)},
        {QStringLiteral("<DatumZeugniskonferenz>"), dateText(school.DatZeugniskonferenz)},
        {QStringLiteral("<DatumZeugnisausgabe>"), dateText(school.DatZeugnisausgabe)},
        {QStringLiteral("<Unterrichtsbeginn>"), school.Unterrichtsbeginn},
        {QStringLiteral("<Elternsprechtag>"), school.Elternsprechtag},
    };
}

// Every remaining <male form/female form> group becomes the form for the
// pupil's sex; anything but "M" reads as female. The search stops at a ">"
// standing before the next "<" (as in "a > b"). A group without "/" is a
// misspelt placeholder: it stays as typed and the search goes on behind it.
QString resolveGenderGroups(QString text, const QString &sex)
{
    const bool male = sex.toUpper() == QLatin1String("M");
    qsizetype searchFrom = 0;
    for (;;) {
        const qsizetype from = text.indexOf(QLatin1Char('<'), searchFrom);
        const qsizetype to = text.indexOf(QLatin1Char('>'), searchFrom);
        if (from < 0 || to < from)
            return text;
        const QString group = text.mid(from, to - from + 1);
        const qsizetype slash = group.indexOf(QLatin1Char('/'));
        if (slash < 0) {
            searchFrom = to + 1;
            continue;
        }
        const QString choice = male ? group.mid(1, slash - 1) : group.mid(slash + 1, group.size() - slash - 2);
        // The group's only ">" is its last character, so each pass removes one.
        text.replace(group, choice);
    }
}

} // namespace

TKVPlaceholderSources CurrentPlaceholderSources()
{
    return {KVSchueler(), KVSchule(), KVSchulPersonal(), Today()};
}

QString TKVTextbausteine::ExpandPlaceholders(const QString &text, const TKVPlaceholderSources &sources)
{
    QString result = text;
    for (const auto &[placeholder, value] : fixedPlaceholders(sources))
        result.replace(placeholder, value);
    result = resolveGenderGroups(result, sources.Pupil.Geschlecht);
    // The word processor takes a lone CR as the paragraph break.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    return result;
}

QString TKVTextbausteine::ExpandCodes(const QString &expression, const TKVPlaceholderSources &sources) const
{
    return ExpandPlaceholders(TextsOfCodes(expression), sources);
}
