#pragma once
// The fields the class-wide change can fill, under the names its list shows,
// and how a typed entry becomes the value to store.

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

struct TKVClassChangeField
{
    QString caption; // as listed, e.g. "Jahrgangsstufe"
    QString field;   // the table's field, e.g. "Stufe"
};

const QList<TKVClassChangeField> &ClassChangeFields();

// Text fields take the entry as typed (codes are not checked), the grade
// level the entry as a whole number (0 when it is none), dates the entry read
// with ParseDateText (a bare year means 1 January). Nothing for a date entry
// that is empty or cannot be read: no date is ever made up.
std::optional<QVariant> ClassChangeValue(const TKVClassChangeField &field, const QString &entry);
