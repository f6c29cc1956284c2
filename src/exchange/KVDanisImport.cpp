/*
 * Reads pupils from a parsed XML tree and writes them into the student table through one
 * TKVPupilImport. ImportDanis rejects a root not named "danis" and derives the school-year key
 * from the current school year. It then walks the root's children: a child without surname is
 * skipped, and any other is handed to writePupil. writePupil reads name, birth date, the class of
 * that year, address, contacts, recommendations and two guardians, and sets each field between
 * Open and Post. Progress advances once per child, and Commit runs only after the whole loop.
 */
#include "exchange/KVDanisImport.h"

#include "core/KVDate.h"
#include "exchange/KVExchangeError.h"
#include "exchange/KVProgressRun.h"
#include "exchange/KVPupilImport.h"
#include "exchange/KVXmlPupil.h"
#include "exchange/KVXmlTree.h"
#include "model/KVAktuell.h"

namespace {

// The only "geschlecht" value read as male; any other value, including a missing one, makes a
// pupil "W" and a guardian "Frau".
const QString kMale = QStringLiteral("gMaennlich");

// Salutation, surname and first name as they go into the EB1 or EB2 fields.
struct TKVGuardian
{
    QString anrede, name, vorname;
};

QString recommendationCode(const QString &text)
{
    // Unknown text, the empty string included, is not a key, so value() returns an empty code.
    static const QHash<QString, QString> codes{{QStringLiteral("empfHauptschule"), QStringLiteral("HS")},
                                               {QStringLiteral("empfRealschule"), QStringLiteral("RS")},
                                               {QStringLiteral("empfGymnasium"), QStringLiteral("GY")},
                                               {QStringLiteral("empfGesamtschule"), QStringLiteral("GE")},
                                               {QStringLiteral("empfFörderschule"), QStringLiteral("FÖ")}};
    return codes.value(text);
}

// The "text" of every contact of the kind, joined with ", ".
QString contacts(const TKVXmlNode &pupil, const QString &kind)
{
    // A missing "person" or "kontakte" element leaves the list empty, which joins to an empty
    // string.
    const TKVXmlNode *person = pupil.Child(QStringLiteral("person"));
    const TKVXmlNode *list = person ? person->Child(QStringLiteral("kontakte")) : nullptr;
    QStringList texts;
    if (list)
        for (const TKVXmlNode &contact : list->children)
            if (contact.Value(QStringLiteral("typ")) == kind)
                texts << contact.Value(QStringLiteral("text"));
    return texts.join(QStringLiteral(", "));
}

// The last male guardian is the first, the last other one the second.
std::pair<TKVGuardian, TKVGuardian> guardians(const TKVXmlNode &pupil)
{
    // Both guardians stay empty when there is no "verantwortliche" element.
    std::pair<TKVGuardian, TKVGuardian> result;
    const TKVXmlNode *list = pupil.Child(QStringLiteral("verantwortliche"));
    if (!list)
        return result;
    for (const TKVXmlNode &entry : list->children) {
        // Entries without a "person" element are ignored.
        const TKVXmlNode *person = entry.Child(QStringLiteral("person"));
        if (!person)
            continue;
        const bool male = person->Value(QStringLiteral("geschlecht")) == kMale;
        // A later entry of the same kind overwrites an earlier one: with two male guardians, the
        // second becomes EB1.
        TKVGuardian guardian{male ? QStringLiteral("Herr") : QStringLiteral("Frau"), person->Value(QStringLiteral("nachname")),
                             person->Value(QStringLiteral("rufname"))};
        (male ? result.first : result.second) = guardian;
    }
    return result;
}

// Open comes first and Post last; every Set in between belongs to the pupil matched by name, first
// name and birth date.
void writePupil(TKVPupilImport &import, const TKVXmlPupil &pupil, const QString &yearKey)
{
    const TKVXmlNode &node = pupil.Node();
    const QString name = node.ValueAt({QStringLiteral("person"), QStringLiteral("nachname")});
    const QString vorname = node.ValueAt({QStringLiteral("person"), QStringLiteral("rufname")});
    const TKVDate birthDate = pupil.DateOf(node.ValueAt({QStringLiteral("person"), QStringLiteral("geburtsdatum")}),
                                           QStringLiteral("geburtsdatum"));
    const QStringList place{QStringLiteral("person"), QStringLiteral("adressen"), QStringLiteral("adresse")};

    // The class of the school year: the last entry for it counts.
    QVariant stufe = 0;
    // Without an entry for yearKey, Stufe stays 0 and Klasse stays empty.
    QString klasse;
    if (const TKVXmlNode *years = node.Child(QStringLiteral("jahrgangsdatenliste")))
        for (const TKVXmlNode &year : years->children)
            if (year.Value(QStringLiteral("schulgliederungsbezeichnung")) == yearKey) {
                stufe = pupil.NumberOf(year.Value(QStringLiteral("jahrgangsstufe")), QStringLiteral("jahrgangsstufe")).toInt();
                klasse = year.Value(QStringLiteral("gruppenbezeichnung"));
            }
    const QVariant enrolmentYear = pupil.Number(QStringLiteral("ersteinschulJahr"));
    const QDate enrolment(enrolmentYear.toInt(), 8, 1);
    const auto [father, mother] = guardians(node);

    import.Open(name, vorname, birthDate);
    import.Set(QStringLiteral("Name"), name);
    import.Set(QStringLiteral("Vorname"), vorname);
    import.Set(QStringLiteral("Geschlecht"), node.ValueAt({QStringLiteral("person"), QStringLiteral("geschlecht")}) == kMale
                                                 ? QStringLiteral("M")
                                                 : QStringLiteral("W"));
    import.Set(QStringLiteral("Geburtsort"), pupil.Text(QStringLiteral("geburtsort")));
    // A birth date of 0 sets nothing.
    if (birthDate > 0)
        import.Set(QStringLiteral("Geburtsdatum"), birthDate);
    import.Set(QStringLiteral("Strasse"), node.ValueAt(place + QStringList{QStringLiteral("strasse")}));
    import.Set(QStringLiteral("PLZ"), node.ValueAt(place + QStringList{QStringLiteral("ort"), QStringLiteral("plz")}));
    import.Set(QStringLiteral("Ort"), node.ValueAt(place + QStringList{QStringLiteral("ort"), QStringLiteral("name")}));
    import.Set(QStringLiteral("Telefon"), contacts(node, QStringLiteral("kaTelefon")));
    import.Set(QStringLiteral("EMail"), contacts(node, QStringLiteral("kaEMail")));
    import.Set(QStringLiteral("Stufe"), stufe);
    import.Set(QStringLiteral("Klasse"), klasse);
    if (enrolmentYear.toInt() > 0 && enrolment.isValid())
        import.Set(QStringLiteral("Einschuldatum"), DateFromQDate(enrolment));
    const TKVDate arrival = pupil.Date(QStringLiteral("aufnahmedatum"));
    if (arrival > 0)
        import.Set(QStringLiteral("Zugangdatum"), arrival);
    import.Set(QStringLiteral("Zugangschule"), pupil.Text(QStringLiteral("vonschule")));
    import.Set(QStringLiteral("EM_SF"), recommendationCode(pupil.Text(QStringLiteral("empfehlung"))));
    import.Set(QStringLiteral("HJ_SF"), recommendationCode(pupil.Text(QStringLiteral("trendempfehlung"))));
    import.Set(QStringLiteral("EW_SF"), node.ValueAt({QStringLiteral("elternwunschneu"), QStringLiteral("schulformname")}));
    import.Set(QStringLiteral("AM_SF"), node.ValueAt({QStringLiteral("elternentscheidungneu"), QStringLiteral("schulformname")}));
    import.Set(QStringLiteral("EB1Anrede"), father.anrede);
    import.Set(QStringLiteral("EB1Name"), father.name);
    import.Set(QStringLiteral("EB1Vorname"), father.vorname);
    import.Set(QStringLiteral("EB2Anrede"), mother.anrede);
    import.Set(QStringLiteral("EB2Name"), mother.name);
    import.Set(QStringLiteral("EB2Vorname"), mother.vorname);
    import.Post();
}

} // namespace

// The year is expected as "YYYY/YYYY": "2014/2015" gives mid(2,2) "14" and mid(7,2) "15", so
// "14/15".
QString DanisSchoolYearKey(const QString &schoolYear)
{
    const QString year = schoolYear == QLatin1String("<alle>") ? SchoolYearOf(Today()) : schoolYear;
    return year.mid(2, 2) + QLatin1Char('/') + year.mid(7, 2);
}

TKVImportCounts ImportDanis(TdmData &data, const QString &fileName, TKVProgress &progress)
{
    const TKVXmlNode root = ParseXmlFile(fileName);
    if (root.name != QLatin1String("danis"))
        throw TKVExchangeError(QStringLiteral("Die ausgewählte XML-Datei enthält keine verwendbaren Daten."));
    const QString yearKey = DanisSchoolYearKey(KVAktuell().Schuljahr);
    // Pupils are matched by name, first name and birth date only.
    TKVPupilImport import(data, TKVPupilMatch::NameBirthDate);
    // The progress total is the child count, so skipped children advance it too.
    const TKVProgressRun run(progress, QStringLiteral("Schülerdaten werden eingelesen"), int(root.children.size()));
    int position = 0;
    for (const TKVXmlNode &node : root.children) {
        const TKVXmlPupil pupil(node, {QStringLiteral("person"), QStringLiteral("nachname")},
                                {QStringLiteral("person"), QStringLiteral("rufname")});
        // A child without surname is counted as skipped and never reaches writePupil.
        if (node.ValueAt({QStringLiteral("person"), QStringLiteral("nachname")}).isEmpty())
            import.Skip();
        else
            writePupil(import, pupil, yearKey);
        TKVPupilImport::Step(progress, ++position);
    }
    import.Commit();
    // The counts are read after Commit, so they cover the whole file.
    return import.Counts();
}

QString DanisImportDoneText()
{
    return QStringLiteral("Aus der ausgewählten Datendatei wurden Schülerdaten in die eigene Schuldatenbank eingelesen.<br><br>"
                          "Unbekannte Schüler wurden zusätzlich eingefügt, bei vorhandenen wurden die Daten aktualisiert.<br><br>"
                          "Über den Menüpunkt \"Ansicht>Schülerdaten\" im Hauptfenster können Sie Schülerstammdaten aufrufen.");
}
