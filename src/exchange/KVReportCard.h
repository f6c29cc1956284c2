#pragma once
// The values of a sibling program's report card, and the grades record built
// from the report cards of the four half-years.

#include "forms/TFormularDaten.h"

#include <QByteArray>
#include <QString>

#include <functional>

class TZeugnis;

// The report card's merge fields of category "zeugnis" ("Note_DE@zeugnis"
// gives "Note_DE") with their texts trimmed, then "KZ_AV" and "KZ_SV" from
// the document variables of those names as "a" to "e" when avSv is set,
// else empty. The document is read through the document layer (RTF or any
// format it knows); what a damaged document still holds is used.
TFormularDaten HarvestReportCard(const QByteArray &document, bool avSv);

// "1" to "5" become "a" to "e", anything else empty.
QString MapAvSvCode(const QString &digit);

// The grades record of the family's report cards: one list per half-year
// 3.1, 3.2, 4.1, 4.2 (an empty list for a report card not taken over).
TZeugnis GradesRecordOf(const TFormularDaten (&halfYears)[4]);

// The 26 entries the imports from the family's report cards write, in the
// record's order, the values of "FTGUE", "FTGE", "KAV", "KSV" and the
// subjects "DE" to "SP" by code and half-year (0 to 3); the others empty.
using TKVHalfYearValue = std::function<QString(const QString &code, int halfYear)>;
TZeugnis ImportedGradesRecord(const TKVHalfYearValue &valueOf);
