/*
 * Maps the names that forms use for school values to functions that build the text from a
 * TKVSchule. makeFields fills one table keyed by lower-cased names, where aliases share one
 * function, and SchoolFieldText lowers the requested name before the lookup, so matching ignores
 * case. Most entries read a single member through a member pointer wrapped by member, number or
 * date. The rest combine several members, and some of those use the line separator the caller
 * passes.
 */
#include "model/KVFormText.h"
#include "model/kvSchule.h"

#include <QHash>

#include <functional>
#include <initializer_list>

namespace {

using FieldText = std::function<QString(const TKVSchule &, const QString &lineSeparator)>;

// Wraps a QString member pointer in a field function that returns the stored text unchanged and
// ignores the separator.
FieldText member(QString TKVSchule::*text)
{
    return [text](const TKVSchule &school, const QString &) { return school.*text; };
}

// The same for int members, shown as decimal digits, so an unset 0 prints as "0" and not as an
// empty text.
FieldText number(int TKVSchule::*value)
{
    return [value](const TKVSchule &school, const QString &) { return QString::number(school.*value); };
}

// Date members are passed to FormatDateText without a format argument, so they use its default
// format.
FieldText date(TKVDate TKVSchule::*value)
{
    return [value](const TKVSchule &school, const QString &) { return FormatDateText(school.*value); };
}

// A typed postal address is returned as it stands, with its own CR LF breaks and not
// lineSeparator; only an empty one makes this function compose the address.
QString postalAddress(const TKVSchule &school, const QString &lineSeparator)
{
    if (!school.BriefPostanschrift.isEmpty())
        return school.BriefPostanschrift;
    QString address;
    // The fifth line always holds at least the space between PLZ and Ort, so it is never an empty
    // string, even when both are empty.
    for (const QString &line : {school.Schulname1, school.Schulname2, school.Schulname3, school.Strasse,
                                school.PLZ + QLatin1Char(' ') + school.Ort})
        address = JoinText(address, line, lineSeparator);
    return address;
}

QString contactLines(const TKVSchule &school, const QString &lineSeparator)
{
    // Phone, fax and e-mail each get their label from PrefixedText and are joined in that order
    // with lineSeparator.
    return JoinText(JoinText(PrefixedText(QStringLiteral("Tel. "), school.Telefon),
                             PrefixedText(QStringLiteral("Fax "), school.Fax), lineSeparator),
                    PrefixedText(QStringLiteral("E-Mail "), school.eMail), lineSeparator);
}

// Lower-cased name → text.
QHash<QString, FieldText> makeFields()
{
    QHash<QString, FieldText> fields;
    // Registers one function under each given name. Names are lowered here, so SchoolFieldText
    // only has to lower the request; a second insert under the same lowered name would replace the
    // first.
    const auto add = [&fields](std::initializer_list<const char *> names, const FieldText &text) {
        for (const char *name : names)
            fields.insert(QString::fromUtf8(name).toLower(), text);
    };
    using S = TKVSchule;
    add({"Schulname", "Schulname1"}, member(&S::Schulname1));
    add({"Schulname2"}, member(&S::Schulname2));
    add({"Schulname3"}, member(&S::Schulname3));
    // "Straße" keeps its ß through toLower, so a form must spell it with ß or use "Strasse".
    add({"Straße", "Strasse"}, member(&S::Strasse));
    add({"PLZ"}, member(&S::PLZ));
    add({"Ort"}, member(&S::Ort));
    // Joined with a plain space, so an empty PLZ and Ort give a single space and not an empty
    // text.
    add({"PLZOrt"}, [](const S &s, const QString &) { return s.PLZ + QLatin1Char(' ') + s.Ort; });
    add({"StrasseOrt"},
        [](const S &s, const QString &) { return s.Strasse + QStringLiteral(", ") + s.PLZ + QLatin1Char(' ') + s.Ort; });
    // Names that equal their member's name are listed here and registered in one loop below.
    const std::pair<const char *, QString S::*> asStored[] = {
        {"Ortsteil", &S::Ortsteil},
        {"Telefon", &S::Telefon},
        {"Fax", &S::Fax},
        {"Internet", &S::Internet},
        {"Schulnummer", &S::Schulnummer},
        {"Landkreis", &S::Landkreis},
        {"Bundesland", &S::Bundesland},
        {"Gruppenbezeichnung", &S::Gruppenbezeichnung},
        {"Unfallverband", &S::Unfallverband},
        {"UnfallverbandMitgliedsNr", &S::UnfallverbandMitgliedsNr},
        {"LeitungName", &S::LeitungName},
        {"KontoInhaber", &S::KontoInhaber},
        {"KontoBLZ", &S::KontoBLZ},
        {"KontoBank", &S::KontoBank},
        {"KontoIBAN", &S::KontoIBAN},
        {"KontoBIC", &S::KontoBIC},
        {"DAZSchuleHS", &S::DAZSchuleHS},
        {"DAZSchuleRS", &S::DAZSchuleRS},
        {"DAZSchuleGY", &S::DAZSchuleGY},
        {"DAZSchuleGE", &S::DAZSchuleGE},
        {"BriefkopfZ1", &S::BriefkopfZ1},
        {"BriefkopfZ2", &S::BriefkopfZ2},
        {"BriefkopfZ3", &S::BriefkopfZ3},
        {"BriefUnterschrift", &S::BriefUnterschrift},
        {"BriefBearbeitet", &S::BriefBearbeitet},
        {"Elternsprechtag", &S::Elternsprechtag},
        {"Unterrichtsbeginn", &S::Unterrichtsbeginn},
        {"Schuljahr", &S::Schuljahr},
    };
    for (const auto &[name, text] : asStored)
        add({name}, member(text));
    add({"EMail", "E-Mail"}, member(&S::eMail));
    add({"Schulträger"}, member(&S::Schultraeger));
    add({"Bezirksregierung", "Schulbehoerde"}, member(&S::Bezirksregierung));
    // The three forms are joined by single spaces with empty ones included: only Schulform1 set to
    // "GS" yields "GS" followed by two spaces.
    add({"Schulform"}, [](const S &s, const QString &) {
        return s.Schulform1 + QLatin1Char(' ') + s.Schulform2 + QLatin1Char(' ') + s.Schulform3;
    });
    add({"StufeVon"}, number(&S::StufeVon));
    add({"StufeBis"}, number(&S::StufeBis));
    add({"LeiterUnterschrift", "UnterschriftSL"}, member(&S::LeitungUnterschrift));
    add({"KontoNummer"}, member(&S::KontoNr));
    add({"Halbjahr"}, [](const S &s, const QString &) { return HalfYearText(s.Halbjahr); });
    // Uses today's date rather than a stored one, so the text depends on the day the form is
    // filled.
    add({"OrtDatum"}, [](const S &s, const QString &) {
        return s.Ort + QStringLiteral(", den ") + FormatDateText(Today(), QStringLiteral("d.m.yyyy"));
    });
    // These are the current half-year's "TERMINE" dates; the school-year section's dates follow
    // under "Dat" names.
    add({"DatZeugnisausgabe"}, date(&S::DatZeugnisausgabe));
    add({"DatZeugniskonferenz"}, date(&S::DatZeugniskonferenz));
    // The dates of the school-year section, named "Dat" + their key.
    const std::pair<const char *, TKVDate S::*> schoolYearDates[] = {
        {"DatErsterSchultagHJ1", &S::ErsterSchultagHJ1},
        {"DatErsterSchultagHJ2", &S::ErsterSchultagHJ2},
        {"DatLetzterSchultagHJ1", &S::LetzterSchultagHJ1},
        {"DatLetzterSchultagHJ2", &S::LetzterSchultagHJ2},
        {"DatZeugnisausgabeHJ1", &S::ZeugnisausgabeHJ1},
        {"DatZeugnisausgabeHJ2", &S::ZeugnisausgabeHJ2},
        {"DatZeugnisausgabeAbgaenger", &S::ZeugnisausgabeAbgaenger},
        {"DatEinschulung", &S::Einschulung},
        {"DatDAZKonferenz", &S::DAZKonferenz},
        {"DatDAZAusgabe", &S::DAZAusgabe},
    };
    for (const auto &[name, value] : schoolYearDates)
        add({name}, date(value));
    // Each has two names; these ZAD values are returned as typed and not formatted as dates.
    add({"EM_KDatum", "DAZDatumEMKonferenz"}, member(&S::DAZDatumEMKonferenz));
    add({"EM_ADatum", "DAZDatumEMAusgabe"}, member(&S::DAZDatumEMAusgabe));
    // Without a typed address line, Schulname1, PLZ and Ort are joined by single spaces.
    add({"BriefAdresszeile"}, [](const S &s, const QString &) {
        return s.BriefAdresszeile.isEmpty() ? s.Schulname1 + QLatin1Char(' ') + s.PLZ + QLatin1Char(' ') + s.Ort
                                            : s.BriefAdresszeile;
    });
    add({"BriefPostanschrift", "Postanschrift"}, postalAddress);
    add({"BriefTelFaxMail", "Brief_TelFaxMail"}, contactLines);
    return fields;
}

} // namespace

QString TKVSchule::SchoolFieldText(const QString &name, const QString &defaultText, const QString &lineSeparator) const
{
    // Built once, on the first call; a function-local static is initialised only once, even when
    // threads race.
    static const QHash<QString, FieldText> fields = makeFields();
    const auto found = fields.constFind(name.toLower());
    // An unknown name gives defaultText; a found function gets this object and the caller's
    // separator.
    return found == fields.cend() ? defaultText : (*found)(*this, lineSeparator);
}
