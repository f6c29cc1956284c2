#pragma once
// The school master data of the open school, kept in its "schule.ini": one
// member per key of the sections "SCHULE", "TERMINE", the school-year section
// ("TERMINE_SJ" and the first year of "Schuljahr") and "ZAD", plus the grade
// settings of "Zeugnis". Other sections of the file belong to others and are
// left as they are.

#include "core/KVDate.h"
#include "model/kvZeugnisnoten.h"

#include <QString>
#include <QStringList>

class TKVSchule
{
public:
    // The school year and half-year start as those of today.
    explicit TKVSchule(const QString &settingsFile = {});

    // "SCHULE"
    QString Schulname1;
    QString Schulname2;
    QString Schulname3;
    QString Strasse;
    QString PLZ;
    QString Ort;
    QString Ortsteil;
    QString Telefon;
    QString Fax;
    QString eMail;
    QString Internet;
    QString Schultraeger;
    QString Landkreis;
    QString Bezirksregierung;
    QString Bundesland;
    QString Unfallverband;
    QString UnfallverbandMitgliedsNr;
    QString Schulform1;
    QString Schulform2;
    QString Schulform3;
    QString Schulnummer;
    int StufeVon = 0;
    int StufeBis = 0;
    QString Gruppenbezeichnung;
    QString LeitungName;
    QString LeitungUnterschrift;
    QString BriefkopfZ1;
    QString BriefkopfZ2;
    QString BriefkopfZ3;
    int BriefkopfArt = 0;
    QString BriefBearbeitet;
    QString BriefUnterschrift;
    QString BriefAdresszeile;
    QString BriefPostanschrift; // lines separated by CR LF
    QString KontoInhaber;
    QString KontoNr;
    QString KontoBLZ;
    QString KontoBank;
    QString KontoIBAN;
    QString KontoBIC;
    QString Schuljahr;
    int Halbjahr = 0;

    // "TERMINE": the dates of the current half-year
    TKVDate DatErsterSchultagHJ = 0;
    TKVDate DatLetzterSchultagHJ = 0;
    TKVDate DatZeugniskonferenz = 0;
    TKVDate DatZeugnisausgabe = 0;

    // The school-year section
    TKVDate ErsterSchultagHJ1 = 0;
    TKVDate LetzterSchultagHJ1 = 0;
    TKVDate ZeugniskonferenzHJ1 = 0;
    TKVDate ZeugnisausgabeHJ1 = 0;
    TKVDate ErsterSchultagHJ2 = 0;
    TKVDate LetzterSchultagHJ2 = 0;
    TKVDate ZeugniskonferenzHJ2 = 0;
    TKVDate ZeugnisausgabeHJ2 = 0;
    TKVDate Einschulung = 0;
    TKVDate DAZKonferenz = 0;
    TKVDate DAZAusgabe = 0;
    TKVDate ZeugnisausgabeAbgaenger = 0;
    QString Elternsprechtag;
    QString Unterrichtsbeginn;

    // "ZAD": settings of the recommendation procedure, dates as typed
    QString DAZSchuleHS;
    QString DAZSchuleRS;
    QString DAZSchuleGY;
    QString DAZSchuleGE;
    QString DAZDatumHJAusgabe;
    QString DAZDatumHJRueckgabe;
    QString DAZDatumEMKonferenz;
    QString DAZDatumEMAusgabe;
    QString DAZDatumASAusgabe;
    QString DAZDatumASAnmeldung;
    QString DAZDatumASRueckgabe;

    TKVZeugnisnoten Zeugnisnoten;

    // The non-empty school types "Schulform1" to "Schulform3", in this order.
    QStringList SchoolForms;
    // The full path of "schule.ini".
    QString SettingsFile;

    // Everything empty, today's school year and half-year; SettingsFile stays.
    void ClearSchoolData();
    // Reads SettingsFile; a missing key or an unreadable date gets its default.
    void LoadSchoolData();
    // For a school without settings file: the defaults that the programs of
    // the product family keep in the user's settings.
    void LoadSchoolDefaults();
    // Writes every key into SettingsFile, keeping whatever else it holds.
    bool SaveSchoolData();
    // The school's name is still one that nobody typed (the default of a
    // missing key, the family placeholder, or empty): its letters and forms
    // would carry the sample letterhead.
    bool HasDefaultName() const;

    QString SchoolYearSection() const;

    // The text of a named value as forms show it (names without regard to
    // case); any other name yields defaultText. lineSeparator joins the lines
    // of the composed postal address and contact lines.
    QString SchoolFieldText(const QString &name, const QString &defaultText, const QString &lineSeparator) const;

private:
    void rebuildSchoolForms();
};

// The school data of this run; its settings file starts as the program's
// own INI file until a school is opened.
TKVSchule &KVSchule();
