#include "model/KVDBStatus.h"

TKVDBStatus &KVDBStatus()
{
    static TKVDBStatus status;
    return status;
}
