#pragma once
// What the grades window shows of a grades record, in three tables: one row
// per grade entry with the half-year averages "D =" and "D1 =" below, the days
// of absence with their totals, and the two behaviour marks. Each table has
// the heading row "", "3.1", "3.2", "4.1", "4.2" and the row names in column 0.

#include "entry/KVStringGrid.h"
#include "model/TZeugnis.h"

#include <QString>

class TKVGradeTables
{
public:
    TKVGradeTables();
    TKVGradeTables(const TKVGradeTables &) = delete;
    TKVGradeTables &operator=(const TKVGradeTables &) = delete;

    TKVStringGrid &Zensuren() { return m_zensuren; }
    TKVStringGrid &Fehltage() { return m_fehltage; }
    TKVStringGrid &Verhalten() { return m_verhalten; }

    void Load(const TZeugnis &record);
    // The record with what the tables hold: every grade row goes back into
    // the grade entry it shows, the absence and behaviour rows into their
    // entries (appended when missing). Averages and totals are not written;
    // every other entry stays as it is.
    TZeugnis ApplyTo(const TZeugnis &record) const;

    // Typed values that do not belong in their rows: a grade row holds grades
    // 1 to 6 ("2", "2-", "2,5"), the absence rows whole numbers of days, the
    // behaviour rows the codes a to e. Each as row name, half-year and value
    // ("DE 3.1: 7"), in table order; empty cells count as nothing given.
    QStringList InvalidEntries() const;

    // The averages over all four half-years, one decimal; empty without grades.
    QString AverageAll() const { return m_averageAll; }
    QString CoreAverageAll() const { return m_coreAverageAll; }

private:
    TKVStringGrid m_zensuren;
    TKVStringGrid m_fehltage;
    TKVStringGrid m_verhalten;
    QString m_averageAll;
    QString m_coreAverageAll;
};
