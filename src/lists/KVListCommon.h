#pragma once
// Small things several lists print alike.

#include <QString>

class TKVPageCanvas;

// The product line printed along an edge of most lists.
inline const QString ListProductLine = QStringLiteral("KVS Deredozidivozidivevirev");

// The first four characters of a school year as a number; 2010 when they are
// none. Schools of 2006 on no longer grade spelling and handwriting apart.
int SchoolYearNumber(const QString &schoolYear);
inline bool GradesSpellingApart(const QString &schoolYear)
{
    return SchoolYearNumber(schoolYear) <= 2005;
}

// Name + ", " + Vorname.
QString NameVorname(const QString &name, const QString &vorname);
