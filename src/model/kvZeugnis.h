#pragma once
// The report-card header shared with the report-card programs of the product
// family. Here it carries only the school year and half-year of the day the
// program started; everything else stays empty.

#include "core/KVDate.h"

#include <QString>

#include <functional>

class TKVSchueler;

// The text of the text module with the given code.
using TKVModuleText = std::function<QString(const QString &code)>;

class TKVZeugnis
{
public:
    TKVZeugnis();

    int ZID = 0;
    int SID = 0;
    QString Schulname1;
    QString Schulname2;
    QString Schulname3;
    QString Schuljahr;
    int Halbjahr = 0;
    QString Schulform;
    int Stufe = 0;
    QString SNR;
    QString Klasse;
    QString Name;
    QString Vorname;
    TKVDate Geburtsdatum = 0;
    QString Geburtsort;
    QString VersetzungsvermerkKZ; // text-module code of the promotion remark
    QString Schulartempfehlung;
    int Einschuljahr = 0;
    TKVDate Zugangdatum = 0;
    TKVDate Abgangdatum = 0;
    QString Abschluss;
    int FTGE = 0;
    int FTGUE = 0;
    int FSTE = 0;
    int FSTUE = 0;
    int VSP = 0;
    int VSPUE = 0;
    QString Ausstellungsort;
    TKVDate Ausstellungsdatum = 0;
    TKVDate Konferenzdatum = 0;
    QString Unterrichtsbeginn;
    QString Elternsprechtag;
    QString UnterschriftKL;
    QString UnterschriftSL;

    // The text of a named value as report-card forms show it; any other name
    // yields defaultText. The pupil's sex chooses between "male/female"
    // alternatives, and moduleText gives the promotion remark.
    QString ReportFieldText(const QString &name, const QString &defaultText, const TKVSchueler &pupil,
                            const TKVModuleText &moduleText) const;
};

// The report-card header of this run.
TKVZeugnis &KVZeugnis();
