/*
 * Keeps one staff record per run, created at the first call.
 */
#include "model/kvSchulPersonal.h"

TKVSchulPersonal &KVSchulPersonal()
{
    static TKVSchulPersonal member;
    return member;
}
