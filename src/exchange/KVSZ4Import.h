#pragma once
// Pupils with the grades and absence days of the report cards 3.1 to 4.2
// from an old report-card file of "RizavUDUDADU 4" ("*.z34", format
// "z34-V3"), as one transaction. The file is Windows-1252 text, one value a
// line: the marker, the class, 14 unused lines, then one block of 255 lines
// per pupil (name, first name, birth date, birth place, sex, 10 unused lines,
// then four half-year sections of 60 lines: the grades in lines 0 to 11, the
// days absent in total in line 58 and without excuse in line 59).

#include "exchange/KVImportCounts.h"

#include <QString>

class TdmData;
class TKVProgress;

// Pupils are matched by name, first name and birth date, or by name and
// first name where the file has no birth date. The grades record is built
// anew from a complete block; the pupil's AV/SV codes are kept. A block with
// a birth date or absence figure that cannot be read is left out (counted
// as skipped). Throws TKVExchangeError; the school is then unchanged.
TKVImportCounts ImportSZ4File(TdmData &data, const QString &fileName, const QString &schoolYear, TKVProgress &progress);

// The question before the run and the closing message.
QString SZ4QuestionText();
QString SZ4CountsText(const TKVImportCounts &counts);
