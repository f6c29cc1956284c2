/*
 * Supplies the form editor with the data-field sources and their names in picker order, builds the
 * full names "name@source", and inserts data fields and form fields at the cursor. A data field is
 * shown with a one-line preview of its resolved value, falling back to its name.
 * CollectFormFieldNames scans an existing template for the form-field names it already uses.
 */
#include "forms/KVEditorFields.h"

#include "document/KVDataFieldResolver.h"
#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVFields.h"

#include <QTextCursor>

namespace KVEditorFields {

namespace {

// Used as the name when a field or form field is inserted without one.
const QString kDefaultName = QStringLiteral("Feld");

} // namespace

QStringList dataFieldSources()
{
    // Only these three sources have name lists in dataFieldNames.
    return {QStringLiteral("schule"), QStringLiteral("schueler"), QStringLiteral("zeugnis")};
}

QStringList dataFieldNames(const QString &source)
{
    // Fixed lists, so a source other than these three gets an empty list.
    if (source == QLatin1String("schule"))
        return {"Schuljahr", "Halbjahr", "Schulnummer", "Schulname1", "Schulname2", "Schulname3", "Strasse",
                "PLZ", "Ort", "Ortsteil", "Telefon", "Fax", "EMail", "Internet", "Schulträger", "Landkreis",
                "Bundesland", "Postanschrift", "BriefPostanschrift", "BriefTelFaxMail"};
    if (source == QLatin1String("schueler"))
        return {"SNR", "Name", "Vorname", "Geburtsdatum", "Geburtsort", "Geschlecht", "Staat", "Religion",
                "Strasse", "PLZ", "Ort", "Ortsteil", "Telefon", "Fax", "EMail", "Linie", "Haltestelle",
                "Anschrift", "PostanschriftEB", "AnredeEB", "EB", "EB1Anrede", "EB1Name", "EB1Vorname",
                "EB2Anrede", "EB2Name", "EB2Vorname", "Schulform", "Stufe", "Klasse", "Klassenlehrer",
                "Einschuldatum", "Einschulschule", "Zugangdatum", "Zugangschule", "Zugangklasse", "Abgangdatum",
                "Abgangschule", "Abgangklasse", "Abschluss", "Schulempfehlung", "Wiederholungen",
                "Versetzungsvermerk", "MSP", "FS", "FS1", "FS2", "FS3", "AG", "AG1", "AG2", "AG3", "AG4", "WPF",
                "WPF1", "WPF2", "WPF3", "WPF4", "WF", "WF1", "WF2", "WF3", "WF4", "FU", "FU1", "FU2", "FU3", "FU4"};
    if (source == QLatin1String("zeugnis"))
        return {"Schuljahr", "Halbjahr", "Halbjahr12", "#HJ1SJ", "Schulform", "Stufe", "Klasse",
                "Ausstellungsdatum", "Ausstellungsort", "UnterschriftKL", "UnterschriftSL", "Konferenzdatum",
                "Unterrichtsbeginn", "Elternsprechtag", "FTG", "FTGE", "FTGUE", "FST", "FSTE", "FSTUE",
                "Versetzungsvermerk"};
    return {};
}

QString dataFieldFullName(const QString &name, const QString &source)
{
    // For example, ("Klasse", "schueler") gives "Klasse@schueler", while an empty name gives
    // "Feld" with no source at all.
    return name.isEmpty() ? kDefaultName : name + QLatin1Char('@') + source;
}

void insertDataField(QTextCursor &cursor, const QString &fullName, KVDataFieldResolver *resolver)
{
    // The part before '@' is both the starting text and the currentText passed to the resolver, so
    // an unknown answer leaves the name showing.
    const QString name = fullName.section(QLatin1Char('@'), 0, 0);
    QString text = name;
    if (resolver) {
        const KVFieldAnswer answer = resolver->answerFor(fullName, text);
        if (answer.kind == KVFieldAnswer::Kind::Plain)
            text = answer.text;
        else if (answer.kind == KVFieldAnswer::Kind::Rich)
            text = KVDocumentIO::plainText(answer.text);
    }
    // The editor shows a taste of the value; the merge brings the whole of it.
    text.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A field without a value for this pupil shows its name, as the templates' fields do.
    if (text.trimmed().isEmpty())
        text = name;
    KVFields::insertDataField(cursor, fullName, text);
}

void insertFormField(QTextCursor &cursor, const QString &name)
{
    // An empty name becomes "Feld", just as in dataFieldFullName.
    KVFields::insertFormField(cursor, name.isEmpty() ? kDefaultName : name);
}

QStringList CollectFormFieldNames(const KVDocument &document)
{
    // All four prefixes are five characters long, so left(5) compared against them tests the start
    // of the name, with case counted.
    static const QStringList prefixes{QStringLiteral("Text_"), QStringLiteral("Note_"), QStringLiteral("Fach_"),
                                      QStringLiteral("Kurs_")};
    QStringList names;
    for (const KVFieldRange &field : KVFields::collect(document)) {
        // Choice fields are left out even when their names carry one of the prefixes.
        if (field.kind != KVFieldKind::Choice && prefixes.contains(field.name.left(5)))
            names.append(field.name);
    }
    return names;
}

} // namespace KVEditorFields
