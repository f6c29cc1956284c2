/*
 * Holds the run's single letter header, dated when first requested.
 */
#include "model/kvBrief.h"

TKVBrief::TKVBrief()
    : Datum(Today())
{
}

TKVBrief &KVBrief()
{
    static TKVBrief letter;
    return letter;
}
