#pragma once
// The error of an export whose file could not be written. A full disk is
// named as such: the system's own text for it is often lost on the way.

#include "exchange/KVExchangeError.h"

TKVExchangeError WriteFailure(const QString &fileName, const QString &systemReason);
