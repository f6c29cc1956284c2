#pragma once
// The current pupil as text modules and form letters see it. The data sheet
// sets name, first name, sex and class; the recommendation window refills it
// from the student record; the dBase import uses it to hold one source row.

#include "core/KVDate.h"
#include "model/KVFieldAccess.h"

#include <QString>

class TKVSchueler
{
public:
    QString SNR;
    int Stufe = 0;
    QString Geschlecht = QStringLiteral("m"); // one character, "M" or "W"
    QString Name;
    QString Vorname;
    QString Klasse;
    TKVDate Geburtsdatum = 0;
    QString Geburtsort;
    QString Staat;
    QString Religion;
    QString Strasse;
    QString PLZ;
    QString Ort;
    QString Telefon;
    QString EMail;
    QString Empfehlung;
    TKVDate Einschuldatum = 0;
    QString Einschulschule;
    TKVDate Zugangdatum = 0;
    QString Zugangschule;
    TKVDate Abgangdatum = 0;
    QString Abgangschule;
    QString EB1Anrede;
    QString EB1Vorname;
    QString EB1Name;
    QString EB2Anrede;
    QString EB2Vorname;
    QString EB2Name;

    // Everything empty, then sex "M" and arrival today.
    void ClearPupil();
    // Refills the pupil from a student record. False when a field is missing
    // or cannot be converted; the fields before it stay filled.
    bool FillPupilFromRecord(const TKVFieldReader &readField);
};

// The current pupil of this run.
TKVSchueler &KVSchueler();
