#include "exchange/KVSchoolYearChoice.h"

#include "core/KVDate.h"

QStringList ImportSchoolYears()
{
    QStringList years;
    for (int year = 2002; year <= 2015; ++year)
        years << QStringLiteral("%1/%2").arg(year).arg(year + 1);
    return years;
}

int PreselectedSchoolYear(const QStringList &years)
{
    return std::max(0, int(years.indexOf(SchoolYearOf(Today()))));
}
