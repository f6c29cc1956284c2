/*
 * Reads every record of a dBase file through TKVDbfReader and maps it into a TKVDbasePupil.
 * TKVDbaseRow tries the several field names different exporters use. Values are normalised: sex,
 * country code, grade level, postcode, dates, recommendation. They are then written through
 * TKVPupilImport, matching by name, first name and birth date, else by name and first name.
 * Records without name or first name, or outside the chosen class, are skipped, and everything is
 * committed after the last record. DbaseClasses lists the file's classes for choosing one.
 */
#include "exchange/KVDbaseImport.h"

#include "core/KVDate.h"
#include "core/KVProgress.h"
#include "exchange/KVProgressRun.h"
#include "exchange/KVDbfReader.h"
#include "exchange/KVPupilImport.h"
#include "exchange/KVSibankPhoto.h"

#include <QStringList>

namespace {

// The same text as the default class in TKVDbaseImportOptions; choosing it imports every class.
const QString kAllClasses = QStringLiteral("<alle>");

// The values of one dBase row for the student table.
struct TKVDbasePupil
{
    QString snr, name, vorname, klasse, geburtsort, geschlecht, staat, strasse, plz, ort, telefon, email;
    QString eb1Name, eb1Vorname, eb2Name, eb2Vorname, zugangschule, emSf;
    int stufe = 0;
    // 0 means no date; setDate then leaves the field unset.
    TKVDate geburtsdatum = 0, einschuldatum = 0, zugangdatum = 0, abgangdatum = 0;
};

// A view of one record; it keeps a reference to the reader and must not outlive it.
class TKVDbaseRow
{
public:
    TKVDbaseRow(const TKVDbfReader &reader, int record)
        : m_reader(reader)
        , m_record(record)
    {
    }
    bool Has(const QString &name) const { return m_reader.FieldIndex(name) >= 0; }
    QString Text(const QString &name) const { return m_reader.Text(m_record, name); }
    bool IsNumeric(const QString &name) const
    {
        const int field = m_reader.FieldIndex(name);
        // Only a field of dBase type 'N' counts as numeric; an unknown name gives false.
        return field >= 0 && m_reader.Fields()[size_t(field)].type == 'N';
    }
    // Every name that exists overrides the earlier ones: the last one wins.
    QString Last(std::initializer_list<const char *> names) const
    {
        // With both "Name" and "ZUNAME" present, the ZUNAME value is returned; with none present,
        // the result is empty.
        QString value;
        for (const char *name : names)
            if (Has(QString::fromLatin1(name)))
                value = Text(QString::fromLatin1(name));
        return value;
    }

private:
    const TKVDbfReader &m_reader;
    int m_record;
};

QString sexCode(const QString &text)
{
    // "m", "männlich" and "j" give M; anything else, the empty string included, gives W.
    const QString lower = text.toLower();
    return text.toUpper() == QLatin1String("M") || lower == QStringLiteral("männlich") || lower == QLatin1String("j")
               ? QStringLiteral("M")
               : QStringLiteral("W");
}

// The four country names of the old exports, and the codes newer Sibank
// versions write; anything else is not a code of this program.
QString stateCode(const QString &text)
{
    static const QHash<QString, QString> names{{QStringLiteral("Deutschland"), QStringLiteral("D")},
                                               {QStringLiteral("Türkei"), QStringLiteral("TR")},
                                               {QStringLiteral("Italien"), QStringLiteral("I")},
                                               {QStringLiteral("Spanien"), QStringLiteral("E")}};
    // Full names must match exactly; the codes are compared in upper case, so "deu" gives D and
    // "türkis" gives TR.
    if (names.contains(text))
        return names.value(text);
    const QString upper = text.toUpper();
    if (upper == QLatin1String("DEU"))
        return QStringLiteral("D");
    if (upper == QStringLiteral("TÜRKIS") || upper == QStringLiteral("TÜRKEI"))
        return QStringLiteral("TR");
    return {};
}

// The first two characters of the class as a number, or else the first one;
// 14 and above and non-numbers give 0.
int gradeLevelOf(const QString &klasse)
{
    // "10a": "10" gives 10; "5b": "5b" fails, so "5" gives 5; "14" or "-1" give 0.
    bool ok = false;
    int level = klasse.left(2).toInt(&ok);
    if (!ok)
        level = klasse.left(1).toInt(&ok);
    return ok && level >= 0 && level < 14 ? level : 0;
}

TKVDate enrolmentYear(const QString &year)
{
    bool ok = false;
    // "2010" gives 1 August 2010; text that is not a number, or year 0, gives 0.
    const int value = year.trimmed().toInt(&ok);
    const QDate date(value, 8, 1);
    return ok && date.isValid() ? DateFromQDate(date) : 0;
}

QString recommendationCode(const QString &text)
{
    // Only the first letter counts, in upper case: "gymnasium" gives GY, and anything else is
    // empty.
    switch (text.isEmpty() ? QChar().unicode() : text.at(0).toUpper().unicode()) {
    case 'G': return QStringLiteral("GY");
    case 'R': return QStringLiteral("RS");
    case 'H': return QStringLiteral("HS");
    default: return {};
    }
}

// A postcode kept in a numeric field has lost its leading zero (01067 → 1067);
// 0 is no postcode.
QString postcode(const TKVDbaseRow &row)
{
    // A postcode from a text field is kept as written; a numeric "1067" gives "01067", and 0 or
    // 100000 and above give empty.
    const QString text = row.Last({"PLZ"});
    if (!row.IsNumeric(QStringLiteral("PLZ")) || text.isEmpty())
        return text;
    const int number = text.toInt();
    return number > 0 && number < 100000 ? QString::number(number).rightJustified(5, QLatin1Char('0')) : QString();
}

TKVDbasePupil readDbaseRecord(const TKVDbaseRow &row)
{
    TKVDbasePupil pupil;
    pupil.snr = row.Last({"SNR"});
    pupil.name = row.Last({"Name", "Nachname", "ZUNAME", "ZUNAME_S", "FAMILIENNA"});
    // A name prefix is put in front with a space: "von" and "Berg" give "von Berg".
    const QString prefix = row.Last({"NAMENSPRAE"});
    if (!prefix.isEmpty())
        pupil.name = prefix + QLatin1Char(' ') + pupil.name;
    pupil.vorname = row.Last({"VORNAME", "VORNAME_S"});
    pupil.klasse = row.Last({"Klasse"});
    pupil.stufe = gradeLevelOf(pupil.klasse);
    pupil.geburtsort = row.Last({"Geburtsort", "Geb_Ort", "GEBORT"});
    pupil.geburtsdatum = ParseDateText(row.Last({"Geburtsdatum", "Gebdatum", "GEBURTSDAT", "GEBURTSTAG", "GEBTAG", "Geboren"}));
    pupil.geschlecht = sexCode(row.Last({"Geschlecht", "Sex"}));
    pupil.staat = stateCode(row.Last({"Staat", "Nat"}));
    pupil.strasse = row.Last({"Strasse"});
    pupil.plz = postcode(row);
    pupil.ort = row.Last({"Ort"});
    // Spaces in the phone number become hyphens: "0211 123" gives "0211-123".
    pupil.telefon = row.Last({"Telefon"}).replace(QLatin1Char(' '), QLatin1Char('-'));
    pupil.email = row.Last({"EMAIL"});
    pupil.eb1Name = row.Last({"NAME_M", "EB1Name"});
    pupil.eb1Vorname = row.Last({"VORNAME_M", "EB1Vorname"});
    pupil.eb2Name = row.Last({"NAME_W", "EB2Name"});
    pupil.eb2Vorname = row.Last({"VORNAME_W", "EB2Vorname"});
    if (row.Has(QStringLiteral("EINSCH_GS")))
        pupil.einschuldatum = enrolmentYear(row.Text(QStringLiteral("EINSCH_GS")));
    // When the full date field exists, it overrides the date built from the enrolment year.
    if (row.Has(QStringLiteral("D_EINSCHUL")))
        pupil.einschuldatum = ParseDateText(row.Text(QStringLiteral("D_EINSCHUL")));
    pupil.zugangdatum = ParseDateText(row.Last({"AUFN_DATUM", "D_S_EINTR"}));
    pupil.zugangschule = row.Last({"VON_SCHULE"});
    pupil.abgangdatum = ParseDateText(row.Last({"ABGANG_DAT"}));
    // The recommendation is read only when this field exists; otherwise emSf stays empty and EM_SF
    // is not set.
    if (row.Has(QStringLiteral("SGL"))) // Sibank's layout
        pupil.emSf = recommendationCode(row.Last({"EMPFEHLUNG"}));
    return pupil;
}

void setDate(TKVPupilImport &import, const QString &field, TKVDate date)
{
    if (date > 0)
        import.Set(field, date);
}

void writePupil(TKVPupilImport &import, const TKVDbasePupil &pupil, const TKVDbaseImportOptions &options)
{
    import.Open(pupil.name, pupil.vorname, pupil.geburtsdatum);
    import.Set(QStringLiteral("Schuljahr"), options.schoolYear);
    // A non-empty number is trimmed and converted; text that is not a number gives 0.
    if (!pupil.snr.isEmpty())
        import.Set(QStringLiteral("SNR"), pupil.snr.trimmed().toInt());
    import.Set(QStringLiteral("Stufe"), pupil.stufe);
    import.Set(QStringLiteral("Name"), pupil.name);
    import.Set(QStringLiteral("Vorname"), pupil.vorname);
    import.Set(QStringLiteral("Geschlecht"), pupil.geschlecht);
    import.Set(QStringLiteral("Staat"), pupil.staat);
    import.Set(QStringLiteral("Klasse"), pupil.klasse);
    import.Set(QStringLiteral("Geburtsort"), pupil.geburtsort);
    setDate(import, QStringLiteral("Geburtsdatum"), pupil.geburtsdatum);
    import.Set(QStringLiteral("Strasse"), pupil.strasse);
    import.Set(QStringLiteral("PLZ"), pupil.plz);
    import.Set(QStringLiteral("Ort"), pupil.ort);
    import.Set(QStringLiteral("Telefon"), pupil.telefon);
    import.Set(QStringLiteral("EMail"), pupil.email);
    setDate(import, QStringLiteral("Einschuldatum"), pupil.einschuldatum);
    // No dBase field feeds Einschulschule: what the school entered stays.
    setDate(import, QStringLiteral("Zugangdatum"), pupil.zugangdatum);
    import.Set(QStringLiteral("Zugangschule"), pupil.zugangschule);
    setDate(import, QStringLiteral("Abgangdatum"), pupil.abgangdatum);
    if (!pupil.emSf.isEmpty())
        import.Set(QStringLiteral("EM_SF"), pupil.emSf);
    // The salutation is set only along with a surname, "Herr" for the first guardian and "Frau"
    // for the second.
    if (!pupil.eb1Name.isEmpty())
        import.Set(QStringLiteral("EB1Anrede"), QStringLiteral("Herr"));
    import.Set(QStringLiteral("EB1Name"), pupil.eb1Name);
    import.Set(QStringLiteral("EB1Vorname"), pupil.eb1Vorname);
    if (!pupil.eb2Name.isEmpty())
        import.Set(QStringLiteral("EB2Anrede"), QStringLiteral("Frau"));
    import.Set(QStringLiteral("EB2Name"), pupil.eb2Name);
    import.Set(QStringLiteral("EB2Vorname"), pupil.eb2Vorname);
    // The photo is taken inside the open record, before Post.
    if (!options.pictureFolder.isEmpty())
        TakeSibankPhoto(import, options.pictureFolder);
    import.Post();
}

} // namespace

TKVImportCounts ImportDbase(TdmData &data, const QString &fileName, const TKVDbaseImportOptions &options,
                            TKVProgress &progress)
{
    const TKVDbfReader reader(fileName, options.codePage);
    // Matching falls back to name and first name when name, first name and birth date find nobody.
    TKVPupilImport import(data, TKVPupilMatch::NameBirthDateThenName);
    const TKVProgressRun run(progress, QStringLiteral("Schülerdaten werden eingelesen"), reader.RecordCount());
    for (int record = 0; record < reader.RecordCount(); ++record) {
        const TKVDbasePupil pupil = readDbaseRecord(TKVDbaseRow(reader, record));
        // The class must equal the chosen one exactly, unless all classes are chosen.
        const bool usable = !pupil.name.isEmpty() && !pupil.vorname.isEmpty()
                            && (options.klasse == kAllClasses || options.klasse == pupil.klasse);
        if (!usable) {
            import.Skip();
        } else {
            writePupil(import, pupil, options);
        }
        // Skipped records advance the progress too.
        TKVPupilImport::Step(progress, record + 1);
    }
    import.Commit();
    return import.Counts();
}

// Without a "Klasse" field, only "<alle>" is returned; duplicates are dropped by a linear contains
// check.
QStringList DbaseClasses(const QString &fileName, TKVCodePage codePage)
{
    const TKVDbfReader reader(fileName, codePage);
    QStringList classes{kAllClasses};
    const int field = reader.FieldIndex(QStringLiteral("Klasse"));
    if (field < 0)
        return classes;
    for (int record = 0; record < reader.RecordCount(); ++record) {
        const QString klasse = reader.Text(record, field);
        if (!klasse.isEmpty() && !classes.contains(klasse))
            classes << klasse;
    }
    return classes;
}

QString DbaseImportCountsText(const TKVImportCounts &counts)
{
    return counts.Text(QStringLiteral("Datenimport abgeschlossen:"), QStringLiteral("Datensätze"), QStringLiteral("Datensätze"));
}
