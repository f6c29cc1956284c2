#pragma once
// Upkeep of school folders: repair and delete.

#include <QString>

class TdmData;

// Repairs the table of a school folder twice (indexes rebuilt, format brought
// up to date) and compacts it, each step under its wait text. True when the
// table is sound afterwards.
bool RepairSchool(TdmData &data, const QString &folder);

// Moves a school folder to the recycle bin as one piece (deleted for good
// where there is none). False when the folder is still there.
bool DeleteSchool(const QString &folder);
