#pragma once
// A school for the form benchmarks: pupils in four classes, each with
// guardians, dates, school forms and a justification long enough for a
// second page of the recommendation form.

#include <QString>

class TKVProg;
class TdmData;

// Points the program at a data folder "Daten" below `folder` with the
// delivered forms, and creates the school `name` there; false on failure.
bool CreateBenchmarkSchool(TKVProg &prog, const QString &folder, const QString &name, int pupils);

// Points the program at a data folder "Daten" below `folder`, makes `data`
// the data module and opens the delivered sample school in it; false on failure.
bool OpenSampleSchool(TKVProg &prog, TdmData &data, const QString &folder);
