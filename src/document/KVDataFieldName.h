#pragma once
// A data field's full name is name + "@" + group, for example
// "Vorname@schueler". The name is everything before the first "@", the group
// the text up to a second "@" (the rest is ignored), compared in lower case.

#include <QString>

struct KVDataFieldName
{
    QString fullName;
    QString name;
    QString group; // lower case, empty without "@"

    static KVDataFieldName parse(const QString &fullName);
};
