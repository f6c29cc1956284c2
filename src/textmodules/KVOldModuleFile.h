#pragma once
// The module files of the older report-card program: a header line naming the
// kind of report card, one line that is skipped, then one module per line.
// The module in line n (the header being line 0) gets the code n with at least
// three digits and an area by the kind and the block of 50 lines it lies in.

#include <QString>

class TKVTextbausteine;

// Adds the modules whose codes have no text yet; false, with nothing added,
// when the file cannot be read or its header is not one of the known ones.
bool ImportOldModuleFile(TKVTextbausteine &collection, const QString &fileName);
