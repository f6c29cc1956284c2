#pragma once
// The stored state of the open school, to show that a refused or cancelled
// import changed nothing: the bytes of its table file.

#include "KVTestFiles.h"
#include "model/Data.h"

inline QByteArray SchoolSnapshot(const TdmData &data)
{
    return readFile(data.Database().FileName());
}
