/*
 * Starts the shared report header at today's school year and half-year.
 */
#include "model/kvZeugnis.h"

TKVZeugnis::TKVZeugnis()
    : Schuljahr(SchoolYearOf(Today()))
    , Halbjahr(HalfYearOf(Today()))
{
}

TKVZeugnis &KVZeugnis()
{
    static TKVZeugnis header;
    return header;
}
