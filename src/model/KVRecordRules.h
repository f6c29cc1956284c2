#pragma once
// The rules of the student table, for the data module's table events and for
// writers that store records without the table cursor (the imports): the
// defaults of a new record, and what is normalised before a record is stored.

#include "model/KVFieldAccess.h"

void NewStudentRecordDefaults(const TKVFieldWriter &write);
void ApplyStudentSaveRules(const TKVFieldReader &read, const TKVFieldWriter &write);
