/*
 * Imports pupils, and for report cards their half-year grades, from XML exchange files.
 * readExchangeFile parses the file into a node tree and checks the root's name. importPupils then
 * walks the children of one list element, opens each named pupil in a TKVPupilImport matched by
 * name, first name and birth date, and lets a write callback set the fields before posting it.
 * Commit is reached only after every pupil has been written without a throw. ImportXml passes
 * writePupil and ImportXmlGrades passes writeReportCard with the file's half-year.
 */
#include "exchange/KVXmlImport.h"

#include "exchange/KVExchangeError.h"
#include "exchange/KVProgressRun.h"
#include "exchange/KVPupilImport.h"
#include "exchange/KVXmlGrades.h"
#include "exchange/KVXmlPupil.h"
#include "exchange/KVXmlTree.h"
#include "model/TZeugnis.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

const QString kNoData = QStringLiteral("Die ausgewählte XML-Datei enthält keine verwendbaren Daten.");
// Notes have no field size; this keeps a runaway text from growing the school.
constexpr qsizetype kMaxNotes = 65535;

TKVXmlNode readExchangeFile(const QString &fileName)
{
    // The recommendation data of the program's own export are not read.
    TKVXmlNode root = ParseXmlFile(fileName, {QStringLiteral("Deredozidivozidivevirev")});
    // The root name is compared exactly and with case, unlike the case-insensitive lookups used
    // for every other name.
    if (root.name != QLatin1String("KVS-Schule") && root.name != QLatin1String("Zeugnisdaten"))
        throw TKVExchangeError(kNoData);
    return root;
}

// When the file lacks the value, Text gives an empty string and that empty string is still passed
// to Set.
void setText(TKVPupilImport &import, const TKVXmlPupil &pupil, const QString &field)
{
    import.Set(field, pupil.Text(field));
}

void setDate(TKVPupilImport &import, const QString &field, TKVDate date)
{
    // A date of 0 stands for none, so a missing date leaves the field as the school has it.
    if (date > 0)
        import.Set(field, date);
}

// SNR, names, sex, birth place and date: both files begin with them.
void writeCommonFields(TKVPupilImport &import, const TKVXmlPupil &pupil, TKVDate birthDate)
{
    import.Set(QStringLiteral("SNR"), pupil.Number(QStringLiteral("SNR")));
    for (const char *field : {"Name", "Vorname", "Geschlecht", "Geburtsort"})
        setText(import, pupil, QString::fromLatin1(field));
    setDate(import, QStringLiteral("Geburtsdatum"), birthDate);
}

void writePupil(TKVPupilImport &import, const TKVXmlPupil &pupil, TKVDate birthDate)
{
    writeCommonFields(import, pupil, birthDate);
    for (const char *field : {"Religion", "Staat", "Strasse", "PLZ", "Ort", "Telefon", "EMail"})
        setText(import, pupil, QString::fromLatin1(field));
    // This program's own export writes "Bemerkungen"; other writers "Bemerkung".
    for (const char *element : {"Bemerkung", "Bemerkungen"})
        if (pupil.Has(QString::fromLatin1(element))) {
            import.Set(QStringLiteral("Notizen"), pupil.Text(QString::fromLatin1(element)).left(kMaxNotes));
            // The first element found wins, so when both are present "Bemerkung" is used; when
            // neither is present the notes are not touched.
            break;
        }
    import.Set(QStringLiteral("Stufe"), pupil.Number(QStringLiteral("Stufe")).toInt());
    setText(import, pupil, QStringLiteral("Klasse"));
    setDate(import, QStringLiteral("Einschuldatum"), pupil.Date(QStringLiteral("Einschuldatum")));
    // Unlike Klasse, the enrolment school and the previous school are set only when the file has
    // them.
    if (pupil.Has(QStringLiteral("Einschulschule")))
        setText(import, pupil, QStringLiteral("Einschulschule"));
    setDate(import, QStringLiteral("Zugangdatum"), pupil.Date(QStringLiteral("Zugangdatum")));
    if (pupil.Has(QStringLiteral("Zugangschule")))
        setText(import, pupil, QStringLiteral("Zugangschule"));
    for (const char *field : {"EB1Anrede", "EB1Name", "EB1Vorname", "EB2Anrede", "EB2Name", "EB2Vorname"})
        setText(import, pupil, QString::fromLatin1(field));
    // A "Bild" that decodes to no bytes keeps the stored photo, and one that does not decode
    // throws from Photo.
    if (pupil.Has(QStringLiteral("Bild"))) {
        const QByteArray photo = pupil.Photo();
        if (!photo.isEmpty())
            import.Set(QStringLiteral("Bild"), photo);
    }
}

// The grades columns of a report card: level 3 or 4, half-year 1 or 2; 0 for none.
int halfYearColumn(int level, int halfYear)
{
    // For example, level 3 half-year 1 gives (3-3)*2+1 = 1, and level 4 half-year 2 gives
    // (4-3)*2+2 = 4; any other level or half-year gives 0.
    if ((level != 3 && level != 4) || (halfYear != 1 && halfYear != 2))
        return 0;
    return (level - 3) * 2 + halfYear;
}

void writeReportCard(TKVPupilImport &import, const TKVXmlPupil &pupil, TKVDate birthDate, const TKVXmlNode &card,
                     int halfYear)
{
    writeCommonFields(import, pupil, birthDate);
    const int level = pupil.Number(QStringLiteral("Stufe")).toInt();
    import.Set(QStringLiteral("Stufe"), level);
    for (const char *field : {"Klasse", "Religion", "Staat", "Strasse", "PLZ", "Ort", "Telefon", "EMail"})
        setText(import, pupil, QString::fromLatin1(field));
    // The pupil data is written first, so pupils of other levels, or a file without a half-year,
    // still update their data without grades.
    const int column = halfYearColumn(level, halfYear);
    if (column == 0)
        return;
    TZeugnis grades;
    // The stored grades are loaded first so that MergeXmlGrades changes only one column; with
    // nothing stored, the record starts empty.
    const QByteArray stored = import.Value(QStringLiteral("Zensuren")).toByteArray();
    if (!stored.isEmpty())
        grades.LoadFromStream(stored);
    const TKVXmlNode *faecher = card.Child(QStringLiteral("Faecher"));
    // A card without "Faecher" is merged as an empty node, so each subject reads as empty.
    MergeXmlGrades(grades, faecher ? *faecher : TKVXmlNode(), column);
    import.Set(QStringLiteral("Zensuren"), grades.SaveToStream());
}

template<typename Write>
TKVImportCounts importPupils(TdmData &data, const TKVXmlNode *list, TKVProgress &progress, Write write)
{
    TKVPupilImport import(data, TKVPupilMatch::NameBirthDate);
    // A missing list gives a count of 0: no pupil is written, but the import still commits and
    // returns its counts.
    const int count = list ? int(list->children.size()) : 0;
    const TKVProgressRun run(progress, QStringLiteral("Schülerdaten werden eingelesen"), count);
    for (int i = 0; i < count; ++i) {
        const TKVXmlNode &node = list->children[size_t(i)];
        // Of the pupil element's attributes only the number is read; every other value is an element.
        const TKVXmlPupil pupil(node, {QStringLiteral("Name")}, {QStringLiteral("Vorname")}, QStringList{QStringLiteral("SNR")});
        const QString name = pupil.Text(QStringLiteral("Name"));
        // A pupil without a name cannot be matched, so it is counted as skipped instead of opened.
        if (name.isEmpty()) {
            import.Skip();
        } else {
            const TKVDate birthDate = pupil.Date(QStringLiteral("Geburtsdatum"));
            import.Open(name, pupil.Text(QStringLiteral("Vorname")), birthDate);
            write(import, pupil, birthDate, node);
            import.Post();
        }
        TKVPupilImport::Step(progress, i + 1);
    }
    import.Commit();
    return import.Counts();
}

} // namespace

// Returns the qualified name of the first start element; declarations, comments and processing
// instructions before it are passed over. The rest of the document is not checked.
QString XmlRootName(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader reader(&file);
    // With namespace processing off, a prefixed root name comes back exactly as written.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.qualifiedName().toString();
    return {};
}

TKVImportCounts ImportXml(TdmData &data, const QString &fileName, TKVProgress &progress)
{
    const TKVXmlNode root = readExchangeFile(fileName);
    return importPupils(data, root.Child(QStringLiteral("Schueler")), progress,
                        [](TKVPupilImport &import, const TKVXmlPupil &pupil, TKVDate birthDate, const TKVXmlNode &) {
                            writePupil(import, pupil, birthDate);
                        });
}

TKVImportCounts ImportXmlGrades(TdmData &data, const QString &fileName, TKVProgress &progress)
{
    const TKVXmlNode root = readExchangeFile(fileName);
    bool ok = false;
    // "Halbjahr" may be an attribute or a child of the root. Empty gives halfYear 0 (toInt of an
    // empty text), so no grades column is written; "2" gives 2; "x" refuses the file.
    const QString halfYearText = root.Value(QStringLiteral("Halbjahr")).trimmed();
    const int halfYear = halfYearText.toInt(&ok);
    if (!ok && !halfYearText.isEmpty())
        throw TKVExchangeError(kNoData);
    return importPupils(data, root.Child(QStringLiteral("Zeugnisse")), progress,
                        [halfYear](TKVPupilImport &import, const TKVXmlPupil &pupil, TKVDate birthDate,
                                   const TKVXmlNode &card) { writeReportCard(import, pupil, birthDate, card, halfYear); });
}
