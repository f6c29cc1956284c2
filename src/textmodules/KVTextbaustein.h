#pragma once
// One text module: a reusable formulation filed under a code, an area and a
// rating level. The text may hold CR LF line breaks and placeholders.

#include <QString>

struct TKVTextbaustein
{
    QString Code;      // "Kürzel": the key within a collection, compared exactly
    QString Text;
    QString Area;      // "Fachbereich": free short code, may be empty
    int Level = 0;     // "Wertungsstufe": 0 = none, 1 (good) to 9 (poor)
    int FromYearGroup = 0; // 0 = all, else 1 to 13; kept, but no selection uses it
    int ToYearGroup = 0;

    bool operator==(const TKVTextbaustein &) const = default;
};
