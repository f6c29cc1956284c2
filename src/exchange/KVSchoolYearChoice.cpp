#include "exchange/KVSchoolYearChoice.h"

#include "core/KVDate.h"

int PreselectedSchoolYear(const QStringList &years)
{
    return std::max(0, int(years.indexOf(SchoolYearOf(Today()))));
}
