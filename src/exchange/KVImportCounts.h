#pragma once
// What an import did, for its closing message.

struct TKVImportCounts
{
    int inserted = 0;
    int updated = 0;
    int skipped = 0;
};
