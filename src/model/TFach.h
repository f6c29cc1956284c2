#pragma once
// One entry of the grades record: a code ("DE", "FTGE", ...), its kind
// ("N" a grade that counts in the averages, "D" data, "T" text) and one value
// per half-year. Columns 1 to 4 are the half-years "3.1", "3.2", "4.1", "4.2".

#include <QString>

struct TFach
{
    QString Code;
    QString Kind;
    QString Value1;
    QString Value2;
    QString Value3;
    QString Value4;

    // Empty text for a column outside 1 to 4.
    QString value(int column) const;
    void setValue(int column, const QString &value);
};
