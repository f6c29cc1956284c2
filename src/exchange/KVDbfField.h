#pragma once
// A field of a dBase table as its header describes it.

#include <QString>

struct TKVDbfField
{
    QString name;
    char type = 'C'; // C character, N numeric, D date, L logical, M memo
    int length = 0;
    int decimals = 0;
    int offset = 0;  // in the record, after the deletion mark
};
