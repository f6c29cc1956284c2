#pragma once
// The SQLCipher build of the engine; the codec declarations (sqlite3_key)
// are only visible with SQLITE_HAS_CODEC.
#ifndef SQLITE_HAS_CODEC
#define SQLITE_HAS_CODEC 1
#endif
#include <sqlite3.h>

// Throws the error for a failed engine call; rc is the (extended) result code.
[[noreturn]] void ThrowEngineError(sqlite3 *db, int rc);
