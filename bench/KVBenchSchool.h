#pragma once
// A school for the form benchmarks: pupils in four classes, each with
// guardians, dates, school forms and a justification long enough for a
// second page of the recommendation form.

#include <QString>

class TKVProg;

// Creates the school `name` in the program's data folder; false on failure.
bool CreateBenchmarkSchool(TKVProg &prog, const QString &name, int pupils);
