#pragma once
// Pupils from the XML export of the school-administration program danis
// (root "danis", one child element per pupil), matched by name, first name
// and birth date. One transaction; a value that cannot be read refuses the
// file with a German message.

#include "exchange/KVImportCounts.h"

#include <QString>

class TdmData;
class TKVProgress;

// Throws TKVExchangeError.
TKVImportCounts ImportDanis(TdmData &data, const QString &fileName, TKVProgress &progress);

// The school year as danis writes it: 2014/2015 gives 14/15. "<alle>" stands
// for the school year of today.
QString DanisSchoolYearKey(const QString &schoolYear);

// The closing task dialog's content.
QString DanisImportDoneText();
