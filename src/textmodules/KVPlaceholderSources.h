#pragma once
// Where the placeholders of a text module take their values from. The
// records are read as they are at the moment of the expansion.

#include "core/KVDate.h"

class TKVSchueler;
class TKVSchule;
struct TKVSchulPersonal;

struct TKVPlaceholderSources
{
    const TKVSchueler &Pupil;
    const TKVSchule &School;
    const TKVSchulPersonal &Staff;
    TKVDate Today;
};

// The current pupil, school and staff record of this run, and today.
TKVPlaceholderSources CurrentPlaceholderSources();
