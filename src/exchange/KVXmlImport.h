#pragma once
// Pupils and half-year grades from XML files written by this program or by
// the report-card programs of the same family (root "KVS-Schule" or
// "Zeugnisdaten", exactly so). Each import is one transaction: a file that is
// not well-formed, has another root or holds a value that cannot be read (a
// date that names no real day, a photo that does not decode, a number that is
// none) is refused with a German message and changes nothing.

#include "exchange/KVImportCounts.h"

#include <QString>

class TdmData;
class TKVProgress;

// The name of the file's root element; empty when the file is not an XML
// document (the import then shows "keine verwendbaren Daten").
QString XmlRootName(const QString &fileName);

// Pupils below "Schueler", matched by name, first name and birth date.
// The notes come from "Bemerkung" or "Bemerkungen" (this program's own export
// writes the latter); notes, enrolment school and previous school keep what
// the school has when the file has no element for them. Throws TKVExchangeError.
TKVImportCounts ImportXml(TdmData &data, const QString &fileName, TKVProgress &progress);

// Report cards below "Zeugnisse" of the half-year "Halbjahr": pupil data and,
// for levels 3 and 4, the grades of that half-year. Throws TKVExchangeError.
TKVImportCounts ImportXmlGrades(TdmData &data, const QString &fileName, TKVProgress &progress);
