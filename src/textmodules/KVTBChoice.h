#pragma once
#include <QString>

// What a picker or the code entry hands back: the chosen codes joined by "+"
// and their texts; both empty when nothing was chosen.
struct TKVTBChoice
{
    QString codes;
    QString text;
};
