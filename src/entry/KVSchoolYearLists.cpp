/*
 * Gives the school years the dialogs offer: those read from the stored data, with a message and an
 * empty list when reading fails, and a fixed range computed from today's date.
 */
#include "entry/KVSchoolYearLists.h"

#include "core/KVDate.h"
#include "core/KVPrompt.h"
#include "core/KVWaitCursor.h"
#include "core/db/KVDbError.h"
#include "model/Data.h"

#include <algorithm>

namespace {

constexpr int kFirstYear = 2002;
constexpr int kLastFixedYear = 2015; // the list always reaches 2015/2016

} // namespace

QStringList ReadStoredSchoolYears()
{
    try {
        TKVWaitCursor wait;
        return dmData().StoredSchoolYears();
    } catch (const TKVDbError &) {
        KVPrompt().message(QStringLiteral("Fehler 301: Daten können nicht gelesen werden"));
        return {};
    }
}

QStringList FixedSchoolYears()
{
    const int current = SchoolYearOf(Today()).left(4).toInt();
    // From the first four characters of today's school year: for "2024/2025" last is 2025 and the
    // list ends at "2025/2026"; a current year before 2014 still gives "2015/2016".
    const int last = std::max(kLastFixedYear, current + 1);
    QStringList years;
    for (int year = kFirstYear; year <= last; ++year)
        years << QString::number(year) + QLatin1Char('/') + QString::number(year + 1);
    return years;
}
