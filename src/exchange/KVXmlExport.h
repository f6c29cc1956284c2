#pragma once
// The XML exchange file: the pupils of a school year (or of all years) with
// their recommendation data, for other programs. The file is written to a
// temporary file and renamed, so a failed export leaves no half file.

#include <QString>

class TdmData;
class TKVProgress;

// For every pupil of the school year, all of them for "<alle>", and of the
// class when one is given ("<alle>" or empty: every class); returns the
// number written. Throws TKVExchangeError.
int ExportXml(const TdmData &data, const QString &schoolYear, const QString &fileName, TKVProgress &progress,
              const QString &klasse = {});

// "DAZ_Schulempfehlungen_2014-2015.xml", "DAZ_Schulempfehlungen_alle.xml".
QString XmlExportFileName(const QString &schoolYear);
