#pragma once
// Pupils from a dBase table (the address export "Adressen.dbf" of Sibank or
// the export of another school-administration program) into the open
// school, as one transaction. Fields are found by the names these programs
// use; a row without name or first name, or of another class than the chosen
// one, is skipped.

#include "core/KVCodePage.h"
#include "exchange/KVImportCounts.h"

#include <QString>
#include <QStringList>

class TdmData;
class TKVProgress;

struct TKVDbaseImportOptions
{
    QString schoolYear = {};
    QString klasse = QStringLiteral("<alle>");
    TKVCodePage codePage = TKVCodePage::Oem850;
    QString pictureFolder = {}; // Sibank's picture folder; empty: no photos
};

// Throws TKVExchangeError (the school is then unchanged).
TKVImportCounts ImportDbase(TdmData &data, const QString &fileName, const TKVDbaseImportOptions &options,
                            TKVProgress &progress);

// "<alle>", then the distinct non-empty classes of the file in file order.
// Throws TKVExchangeError.
QStringList DbaseClasses(const QString &fileName, TKVCodePage codePage);

// The closing message of the dBase import.
QString DbaseImportCountsText(const TKVImportCounts &counts);
