#pragma once
// Class files: the complete records of one class of one school year with the
// school data, the text modules and the form templates, carried between
// installations (a USB stick). A ZIP file, deflated and encrypted with PKZIP
// classic encryption under the class-file password (a setting, by default
// the password every installation uses), marked by its comment. Its entries
// have bare names: the class table "KVS_DAZ_Klassendatei.dat" (an SQLite
// file with the columns of the student table), "textbausteine.tbs",
// "schule.ini" and the "*.stv" forms.

#include "exchange/KVImportCounts.h"

#include <QString>

class TdmData;
class TKVProg;
class TKVProgress;

inline const QString ClassFileComment = QStringLiteral("KVS_DAZ_Klassendatei");
inline const QString ClassTableEntry = QStringLiteral("KVS_DAZ_Klassendatei.dat");

// The setting "Datenaustausch" / "Klassendatei-Kennwort" of the user.
QString ClassFilePassword(const TKVProg &prog);

// "DAZ_Klasse_" + class + ".dat", the class name unchanged.
QString ClassFileName(const QString &klasse);

// Writes the pupils of the class of the school year, ordered by class, sex,
// name and first name; returns their number. Throws TKVExchangeError (also
// for a class without pupils); an earlier file of that name then stays as it was.
int ExportClassFile(TdmData &data, const QString &schoolYear, const QString &klasse, const QString &fileName,
                    TKVProgress &progress);
QString ClassFileExportedText(const QString &fileName, const QString &klasse);

struct TKVClassFileParts
{
    bool schoolData = false;  // "schule.ini" into the school folder
    bool textModules = false; // "textbausteine.tbs" into the school folder
    bool forms = false;       // "Formularkopf.stv" into the school folder, the other forms into the forms folder
};

// Matches the pupils by name, first name and birth date, else by name and
// first name, and copies every field but ID. The pupils, and the parts
// chosen, change together or not at all. Throws TKVExchangeError: a file of
// another kind, a wrong password, an entry with a folder part, ".." or an
// absolute path, a damaged class table.
TKVImportCounts ImportClassFile(TdmData &data, const QString &fileName, const TKVClassFileParts &parts,
                                TKVProgress &progress);
QString ClassFileCountsText(const TKVImportCounts &counts);
