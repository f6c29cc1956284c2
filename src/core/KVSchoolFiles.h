#pragma once
// The files of a school's folder that hold its data: the pupils' table (or
// server.ini, where it lives on a server), the school's settings and its text
// modules. The rest of the folder (forms,
// letterhead, own templates) holds the school's documents.

#include <QString>

inline const QString SchoolTableFile = QStringLiteral("Laufbahnempfehlung.dat");
inline const QString SchoolServerFile = QStringLiteral("server.ini");
inline const QString SchoolSettingsFile = QStringLiteral("schule.ini");
inline const QString SchoolTextModulesFile = QStringLiteral("textbausteine.tbs");

// Whether a file name (without its folder) is one of those, or a work file of
// the table (its journal, the copy a repair builds), in any letter case.
inline bool IsSchoolDataFile(const QString &name)
{
    return name.startsWith(SchoolTableFile, Qt::CaseInsensitive)
        || name.compare(SchoolServerFile, Qt::CaseInsensitive) == 0
        || name.compare(SchoolSettingsFile, Qt::CaseInsensitive) == 0
        || name.compare(SchoolTextModulesFile, Qt::CaseInsensitive) == 0;
}
