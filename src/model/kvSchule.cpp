/*
 * Reads and writes the school's settings in an INI file, in the sections SCHULE, TERMINE, one
 * section per school year, ZAD and Zeugnis. Key tables pair each key name with a typed member
 * pointer, and readKey and writeKey visit that variant to convert text, integers and dates.
 * LoadSchoolData resets the school, then loads file values over per-key defaults;
 * LoadSchoolDefaults fills the same members from the product family's user settings instead.
 * SaveSchoolData writes every section back. Schuljahr must be loaded before the per-year section
 * is named, because that name is taken from it.
 */
#include "model/kvSchule.h"

#include "core/KVIniFile.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVSettingsStore.h"

#include <QDir>
#include <QFileInfo>

#include <variant>

namespace {

const QString kSchule = QStringLiteral("SCHULE");
const QString kTermine = QStringLiteral("TERMINE");
const QString kZad = QStringLiteral("ZAD");
const QString kZeugnis = QStringLiteral("Zeugnis");
// Line breaks held in memory; in the file the postal address uses "#" in their place.
const QString kLineBreak = QStringLiteral("\r\n");
// Format used to turn dates into INI text and to format today's date as the default.
const QString kIniDateFormat = QStringLiteral("dd.mm.yyyy");
// A member without a date is stored as the first day of the calendar scale.
const QDate kZeroDate(1899, 12, 30);

using TextMember = QString TKVSchule::*;
using NumberMember = int TKVSchule::*;
// Wrapped in a struct so the variant keeps date members apart from the integer and text pointers.
struct DateMember
{
    TKVDate TKVSchule::*member;
};
using Member = std::variant<TextMember, NumberMember, DateMember>;

struct IniKey
{
    const char *name;
    Member member;
};

// The keys of "SCHULE" in the order of the file, with the default for a
// missing key and the default of the family settings (nullptr: for the
// school year and half-year today's; for the family: not kept there).
struct SchoolKey
{
    // A nullptr fileDefault means nothing is assigned before reading, so the value ClearSchoolData
    // left in place serves as the default.
    IniKey key;
    const char *fileDefault;
    const char *familyDefault;
};

// Entry 0 must stay "Schulname1", because HasDefaultName reads kSchoolKeys[0].
const SchoolKey kSchoolKeys[] = {
    {{"Schulname1", &TKVSchule::Schulname1}, "Schulzentrum Musterhausen", "<Schulname1>"},
    {{"Schulname2", &TKVSchule::Schulname2}, "Grundschule", "<Schulname2>"},
    {{"Schulname3", &TKVSchule::Schulname3}, "", ""},
    {{"Strasse", &TKVSchule::Strasse}, "", "<Strasse>"},
    {{"PLZ", &TKVSchule::PLZ}, "0000", "<PLZ>"},
    {{"Ort", &TKVSchule::Ort}, "Musterhausen", "<Ort>"},
    {{"Ortsteil", &TKVSchule::Ortsteil}, "", ""},
    {{"Telefon", &TKVSchule::Telefon}, "", ""},
    {{"Fax", &TKVSchule::Fax}, "", ""},
    {{"eMail", &TKVSchule::eMail}, "", ""},
    {{"Internet", &TKVSchule::Internet}, "", ""},
    {{"Schultraeger", &TKVSchule::Schultraeger}, "", ""},
    {{"Landkreis", &TKVSchule::Landkreis}, "", ""},
    {{"Bezirksregierung", &TKVSchule::Bezirksregierung}, "", ""},
    {{"Bundesland", &TKVSchule::Bundesland}, "NI", "NI"},
    {{"Unfallverband", &TKVSchule::Unfallverband}, "", ""},
    {{"UnfallverbandMitgliedsNr", &TKVSchule::UnfallverbandMitgliedsNr}, "", ""},
    {{"Schulform1", &TKVSchule::Schulform1}, "GS", "GS"},
    {{"Schulform2", &TKVSchule::Schulform2}, "", ""},
    {{"Schulform3", &TKVSchule::Schulform3}, "", ""},
    {{"Schulnummer", &TKVSchule::Schulnummer}, "", ""},
    {{"StufeVon", &TKVSchule::StufeVon}, "1", "1"},
    {{"StufeBis", &TKVSchule::StufeBis}, "13", "13"},
    {{"Gruppenbezeichnung", &TKVSchule::Gruppenbezeichnung}, "Klasse", "Klasse"},
    {{"LeitungName", &TKVSchule::LeitungName}, "", ""},
    {{"LeitungUnterschrift", &TKVSchule::LeitungUnterschrift}, "", ""},
    {{"BriefkopfZ1", &TKVSchule::BriefkopfZ1}, "", "<Briefkopf1>"},
    {{"BriefkopfZ2", &TKVSchule::BriefkopfZ2}, "", "<Briefkopf2>"},
    {{"BriefkopfZ3", &TKVSchule::BriefkopfZ3}, "", ""},
    {{"BriefkopfArt", &TKVSchule::BriefkopfArt}, "0", "0"},
    {{"BriefBearbeitet", &TKVSchule::BriefBearbeitet}, "", ""},
    {{"BriefUnterschrift", &TKVSchule::BriefUnterschrift}, "", "<Briefunterschrift>"},
    {{"BriefAdresszeile", &TKVSchule::BriefAdresszeile}, "", "<Adresszeile>"},
    {{"BriefPostanschrift", &TKVSchule::BriefPostanschrift}, "", ""},
    {{"KontoInhaber", &TKVSchule::KontoInhaber}, "", nullptr},
    {{"KontoNr", &TKVSchule::KontoNr}, "", nullptr},
    {{"KontoBLZ", &TKVSchule::KontoBLZ}, "", nullptr},
    {{"KontoBank", &TKVSchule::KontoBank}, "", nullptr},
    {{"KontoIBAN", &TKVSchule::KontoIBAN}, "", nullptr},
    {{"KontoBIC", &TKVSchule::KontoBIC}, "", nullptr},
    {{"Schuljahr", &TKVSchule::Schuljahr}, nullptr, nullptr},
    {{"Halbjahr", &TKVSchule::Halbjahr}, nullptr, nullptr},
};

// The dates of the current half-year; LoadSchoolData first derives them from the school-year
// section, then lets TERMINE override them.
const IniKey kTermineKeys[] = {
    {"DatErsterSchultagHJ", DateMember{&TKVSchule::DatErsterSchultagHJ}},
    {"DatLetzterSchultagHJ", DateMember{&TKVSchule::DatLetzterSchultagHJ}},
    {"DatZeugniskonferenz", DateMember{&TKVSchule::DatZeugniskonferenz}},
    {"DatZeugnisausgabe", DateMember{&TKVSchule::DatZeugnisausgabe}},
};

// These keys live in the section named by SchoolYearSection, so each school year keeps its own
// dates.
const IniKey kSchoolYearKeys[] = {
    {"ErsterSchultagHJ1", DateMember{&TKVSchule::ErsterSchultagHJ1}},
    {"LetzterSchultagHJ1", DateMember{&TKVSchule::LetzterSchultagHJ1}},
    {"ZeugniskonferenzHJ1", DateMember{&TKVSchule::ZeugniskonferenzHJ1}},
    {"ZeugnisausgabeHJ1", DateMember{&TKVSchule::ZeugnisausgabeHJ1}},
    {"ErsterSchultagHJ2", DateMember{&TKVSchule::ErsterSchultagHJ2}},
    {"LetzterSchultagHJ2", DateMember{&TKVSchule::LetzterSchultagHJ2}},
    {"ZeugniskonferenzHJ2", DateMember{&TKVSchule::ZeugniskonferenzHJ2}},
    {"ZeugnisausgabeHJ2", DateMember{&TKVSchule::ZeugnisausgabeHJ2}},
    {"Einschulung", DateMember{&TKVSchule::Einschulung}},
    {"DAZKonferenz", DateMember{&TKVSchule::DAZKonferenz}},
    {"DAZAusgabe", DateMember{&TKVSchule::DAZAusgabe}},
    {"ZeugnisausgabeAbgaenger", DateMember{&TKVSchule::ZeugnisausgabeAbgaenger}},
    {"Elternsprechtag", &TKVSchule::Elternsprechtag},
    {"Unterrichtsbeginn", &TKVSchule::Unterrichtsbeginn},
};

// LoadSchoolDefaults reads these with std::get<TextMember>, so every entry must be a text member
// or bad_variant_access is thrown.
const IniKey kZadKeys[] = {
    {"DAZSchuleHS", &TKVSchule::DAZSchuleHS},
    {"DAZSchuleRS", &TKVSchule::DAZSchuleRS},
    {"DAZSchuleGY", &TKVSchule::DAZSchuleGY},
    {"DAZSchuleGE", &TKVSchule::DAZSchuleGE},
    {"DAZDatumHJAusgabe", &TKVSchule::DAZDatumHJAusgabe},
    {"DAZDatumHJRueckgabe", &TKVSchule::DAZDatumHJRueckgabe},
    {"DAZDatumEMKonferenz", &TKVSchule::DAZDatumEMKonferenz},
    {"DAZDatumEMAusgabe", &TKVSchule::DAZDatumEMAusgabe},
    {"DAZDatumASAusgabe", &TKVSchule::DAZDatumASAusgabe},
    {"DAZDatumASAnmeldung", &TKVSchule::DAZDatumASAnmeldung},
    {"DAZDatumASRueckgabe", &TKVSchule::DAZDatumASRueckgabe},
};

// The keys of "Zeugnis" that the family settings hold: "Note_DX1" to "Note_DX10".
constexpr int kFamilyNoteCount = 10;

template <class... Ts>
struct Overloaded : Ts...
{
    using Ts::operator()...;
};

QString noteKey(int index)
{
    // Index 0 gives "Note_DX1" and index 9 gives "Note_DX10".
    return QStringLiteral("Note_DX") + QString::number(index + 1);
}

// In the file the lines of the postal address are separated by "#".
bool isPostalAddress(TextMember member)
{
    return member == &TKVSchule::BriefPostanschrift;
}

TKVDate readDate(const TKVIniFile &ini, const QString &section, const QString &key, TKVDate fallback)
{
    const QString text = ini.ReadString(section, key);
    const TKVDate date = ParseDateText(text);
    // A parsed day number of at least 1 is used as it is.
    if (date >= 1)
        return date;
    // Otherwise the text "30.12.1899" means "no date" and gives 0, while an empty or unreadable
    // text keeps fallback.
    return QDate::fromString(text, QStringLiteral("d.M.yyyy")) == kZeroDate ? 0 : fallback;
}

QString dateText(TKVDate date)
{
    // A date below 1 is written as "30.12.1899", which readDate maps back to 0, so an empty date
    // survives a save and reload.
    return date >= 1 ? FormatDateText(date, kIniDateFormat) : kZeroDate.toString(QStringLiteral("dd.MM.yyyy"));
}

// Reads one key; a missing key keeps the member's value as its default.
void readKey(TKVSchule &school, const TKVIniFile &ini, const QString &section, const IniKey &key)
{
    const QString name = QLatin1String(key.name);
    std::visit(Overloaded{
                   [&](TextMember text) {
                       school.*text = ini.ReadString(section, name, school.*text);
                       if (isPostalAddress(text))
                           (school.*text).replace(QLatin1Char('#'), kLineBreak);
                   },
                   [&](NumberMember number) { school.*number = ini.ReadInteger(section, name, school.*number); },
                   [&](DateMember date) { school.*date.member = readDate(ini, section, name, school.*date.member); },
               },
               key.member);
}

void writeKey(const TKVSchule &school, TKVIniFile &ini, const QString &section, const IniKey &key)
{
    const QString name = QLatin1String(key.name);
    std::visit(Overloaded{
                   [&](TextMember text) {
                       QString value = school.*text;
                       if (isPostalAddress(text))
                           value.replace(kLineBreak, QStringLiteral("#"));
                       ini.WriteString(section, name, value);
                   },
                   [&](NumberMember number) { ini.WriteInteger(section, name, school.*number); },
                   [&](DateMember date) { ini.WriteString(section, name, dateText(school.*date.member)); },
               },
               key.member);
}

template <typename Keys>
void readSection(TKVSchule &school, const TKVIniFile &ini, const QString &section, const Keys &keys)
{
    // Keys are read in table order; each one starts from the member's current value.
    for (const IniKey &key : keys)
        readKey(school, ini, section, key);
}

template <typename Keys>
void writeSection(const TKVSchule &school, TKVIniFile &ini, const QString &section, const Keys &keys)
{
    for (const IniKey &key : keys)
        writeKey(school, ini, section, key);
}

// Date members are left untouched. Number defaults go through toInt, so "13" gives 13 and any
// non-numeric text gives 0.
void assignDefault(TKVSchule &school, const Member &member, const char *value)
{
    if (const auto *text = std::get_if<TextMember>(&member))
        school.*(*text) = QString::fromUtf8(value);
    else if (const auto *number = std::get_if<NumberMember>(&member))
        school.*(*number) = QByteArray(value).toInt();
}

void readGradeSettings(TKVZeugnisnoten &grades, const TKVIniFile &ini)
{
    // A missing DNotenFormat defaults to 1 and a missing calculation method to 0.
    grades.DNotenFormat = ini.ReadInteger(kZeugnis, QStringLiteral("DNotenFormat"), 1);
    grades.DNotenBerechnungsmethode = ini.ReadInteger(kZeugnis, QStringLiteral("DNotenBerechnungsmethode"), 0);
    for (int i = 0; i < TKVZeugnisnoten::NoteCount; ++i)
        grades.Note_DX[i] = ini.ReadString(kZeugnis, noteKey(i));
}

void writeGradeSettings(const TKVZeugnisnoten &grades, TKVIniFile &ini)
{
    ini.WriteInteger(kZeugnis, QStringLiteral("DNotenFormat"), grades.DNotenFormat);
    ini.WriteInteger(kZeugnis, QStringLiteral("DNotenBerechnungsmethode"), grades.DNotenBerechnungsmethode);
    for (int i = 0; i < TKVZeugnisnoten::NoteCount; ++i)
        ini.WriteString(kZeugnis, noteKey(i), grades.Note_DX[i]);
}

} // namespace

// Schuljahr and Halbjahr start from today, so a file without them still yields the current school
// year and half-year.
TKVSchule::TKVSchule(const QString &settingsFile)
    : Schuljahr(SchoolYearOf(Today()))
    , Halbjahr(HalfYearOf(Today()))
    , SettingsFile(settingsFile)
{
}

bool TKVSchule::HasDefaultName() const
{
    // True for an empty name, or for either placeholder after trimming spaces, so "  <Schulname1>
    // " counts as unset.
    const SchoolKey &name = kSchoolKeys[0]; // "Schulname1"
    const QString typed = Schulname1.trimmed();
    return typed.isEmpty() || typed == QLatin1String(name.fileDefault) || typed == QLatin1String(name.familyDefault);
}

void TKVSchule::ClearSchoolData()
{
    *this = TKVSchule(SettingsFile);
}

QString TKVSchule::SchoolYearSection() const
{
    // The section is "TERMINE_SJ" plus the first four characters of Schuljahr.
    return QStringLiteral("TERMINE_SJ") + Schuljahr.left(4);
}

void TKVSchule::rebuildSchoolForms()
{
    // Keeps the non-empty school forms in order, so "GS", "" and "X" give ["GS", "X"].
    SchoolForms.clear();
    for (const QString &form : {Schulform1, Schulform2, Schulform3})
        if (!form.isEmpty())
            SchoolForms.append(form);
}

void TKVSchule::LoadSchoolData()
{
    // Starts from a clean school, so no value from an earlier load survives.
    ClearSchoolData();
    const TKVIniFile ini(SettingsFile);
    for (const SchoolKey &key : kSchoolKeys) {
        if (key.fileDefault)
            assignDefault(*this, key.key.member, key.fileDefault);
        readKey(*this, ini, kSchule, key.key);
    }
    // This must follow the SCHULE loop, because the section name comes from the Schuljahr just
    // read.
    readSection(*this, ini, SchoolYearSection(), kSchoolYearKeys);

    // The dates of the current half-year default to those of the school year.
    const bool firstHalf = Halbjahr == 1;
    // Any Halbjahr other than 1 selects the second half-year's dates.
    DatErsterSchultagHJ = firstHalf ? ErsterSchultagHJ1 : ErsterSchultagHJ2;
    DatLetzterSchultagHJ = firstHalf ? LetzterSchultagHJ1 : LetzterSchultagHJ2;
    DatZeugniskonferenz = firstHalf ? ZeugniskonferenzHJ1 : ZeugniskonferenzHJ2;
    DatZeugnisausgabe = firstHalf ? ZeugnisausgabeHJ1 : ZeugnisausgabeHJ2;
    readSection(*this, ini, kTermine, kTermineKeys);

    // Must run after the Schulform keys have been read.
    rebuildSchoolForms();
    readSection(*this, ini, kZad, kZadKeys);
    readGradeSettings(Zeugnisnoten, ini);
}

void TKVSchule::LoadSchoolDefaults()
{
    // The settings file is not read here.
    ClearSchoolData();
    // The programs of the product family keep these defaults in the user's
    // settings below "Software\Kavel Software", sub-keys "Schule", "ZAD" and
    // "Zeugnis"; each sub-key holds its values directly, hence no section.
    const QString direct;
    const TKVUserSettings family(QStringLiteral("Schule"));
    for (const SchoolKey &key : kSchoolKeys) {
        // Schuljahr, Halbjahr and the Konto keys are skipped and keep their cleared values.
        if (!key.familyDefault)
            continue;
        const QString name = QLatin1String(key.key.name);
        // The placeholder is the fallback, so a missing Strasse yields "<Strasse>".
        assignDefault(*this, key.key.member, key.familyDefault);
        if (const auto *text = std::get_if<TextMember>(&key.key.member))
            this->*(*text) = family.ReadString(direct, name, this->*(*text));
        else if (const auto *number = std::get_if<NumberMember>(&key.key.member))
            this->*(*number) = family.ReadInteger(direct, name, this->*(*number));
    }
    // A missing TERMINE date defaults to today, formatted and then parsed back.
    const QString today = FormatDateText(Today(), kIniDateFormat);
    for (const IniKey &key : kTermineKeys)
        this->*std::get<DateMember>(key.member).member
            = ParseDateText(family.ReadString(direct, QLatin1String(key.name), today));

    const TKVUserSettings familyZad(kZad);
    for (const IniKey &key : kZadKeys)
        this->*std::get<TextMember>(key.member) = familyZad.ReadString(direct, QLatin1String(key.name), QString());

    const TKVUserSettings familyGrades(kZeugnis);
    Zeugnisnoten.DNotenFormat = familyGrades.ReadInteger(direct, QStringLiteral("DNotenFormat"), 1);
    Zeugnisnoten.DNotenBerechnungsmethode = familyGrades.ReadInteger(direct, QStringLiteral("DNotenBerechnungsmethode"), 0);
    // Only ten grade keys are read from the family settings.
    for (int i = 0; i < kFamilyNoteCount; ++i)
        Zeugnisnoten.Note_DX[i] = familyGrades.ReadString(direct, noteKey(i), QString());

    rebuildSchoolForms();
    // Only this path sets the default date format: "MV" gets "d.m.yyyy", every other state
    // "dd.mm.yyyy".
    SetDefaultDateFormat(Bundesland == QLatin1String("MV") ? QStringLiteral("d.m.yyyy") : QStringLiteral("dd.mm.yyyy"));
}

bool TKVSchule::SaveSchoolData()
{
    // Without a settings path nothing is written, and the save fails.
    if (SettingsFile.isEmpty())
        return false;
    const QString folder = QFileInfo(SettingsFile).absolutePath();
    ForceFolder(folder);
    // The folder is checked after ForceFolder, so a folder that could not be created fails the
    // save.
    if (!QFileInfo(folder).isDir())
        return false;

    TKVIniFile ini(SettingsFile);
    // Every SCHULE key is written, including the Konto values and Schuljahr, which the dialog
    // never edits.
    for (const SchoolKey &key : kSchoolKeys)
        writeKey(*this, ini, kSchule, key.key);
    writeSection(*this, ini, kTermine, kTermineKeys);
    writeSection(*this, ini, SchoolYearSection(), kSchoolYearKeys);
    writeSection(*this, ini, kZad, kZadKeys);
    writeGradeSettings(Zeugnisnoten, ini);
    // The result reports whether the file was actually updated.
    return ini.UpdateFile();
}

TKVSchule &KVSchule()
{
    // The path is fixed at the first call; when HasKVProg is false it stays empty and every
    // SaveSchoolData returns false.
    static TKVSchule school(HasKVProg() ? KVProg().ProgramIniFile() : QString());
    return school;
}
