#pragma once
// The letter header shared with the other programs of the product family.
// Here it carries only the date on which the program started.

#include "core/KVDate.h"

#include <QString>

class TKVBrief
{
public:
    TKVBrief();

    QString Versandart;
    QString Kopfzeile1;
    QString Kopfzeile2;
    QString EmpfängerPostanschrift;
    QString Ort;
    TKVDate Datum = 0;
    QString AbsenderTelefon;
    QString AbsenderFax;
    QString AbsenderEMail;
    QString AbsenderInternet;
    QString AbsenderAdresszeile;
    QString EmpfängerAnrede;
    QString EmpfängerName1;
    QString EmpfängerName2;
    QString EmpfängerName3;
    QString EmpfängerStrasse;
    QString EmpfängerHausNr;
    QString EmpfängerStaat;
    QString EmpfängerPLZ;
    QString EmpfängerOrt;
    QString EmpfängerTelefon;
    QString EmpfängerFax;
    QString Bearbeiter;
    QString IhrZeichen;
    QString MeinZeichen;
    QString Betreff;
    QString Briefanrede;
    QString Grussformel;

    // The text of a named value as letters show it (names as written); any
    // other name yields defaultText.
    QString LetterFieldText(const QString &name, const QString &defaultText) const;
};

// The letter header of this run.
TKVBrief &KVBrief();
