#pragma once
// Grade settings of report cards, the section "Zeugnis" of "schule.ini". This
// program reads them and writes them back unchanged; it evaluates none.

#include <QString>

#include <array>

struct TKVZeugnisnoten
{
    static constexpr int NoteCount = 30;

    int DNotenFormat = 0;
    int DNotenBerechnungsmethode = 0;
    // Note_DX[0] is the key "Note_DX1".
    std::array<QString, NoteCount> Note_DX;
};
