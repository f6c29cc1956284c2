#include "lists/KVListCommon.h"

int SchoolYearNumber(const QString &schoolYear)
{
    bool ok = false;
    const int year = schoolYear.left(4).toInt(&ok);
    return ok ? year : 2010;
}

QString NameVorname(const QString &name, const QString &vorname)
{
    return name + QStringLiteral(", ") + vorname;
}
