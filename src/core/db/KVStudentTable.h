#pragma once
// The student table `laufbahnempfehlung`: one record per pupil and school
// year. Its layout (57 stored fields, the calculated NameVorname and Status,
// the primary index on ID and the four named indexes) is documented in
// docs/database.md.

#include "core/db/KVTableSchema.h"

inline const QString StudentTableName = QStringLiteral("laufbahnempfehlung");

const TKVTableSchema &StudentTableSchema();
