#pragma once
// Reading and writing the collection file for the dialogs, with the messages
// they show on failure.

#include "textmodules/KVTextbau.h"

// Loads and sorts the collection; a file that cannot be opened is reported.
void OpenCollection(TKVTextbausteine &collection);
// Saves the collection; true when the file was written, else the user has
// been told why not.
bool SaveCollection(const TKVTextbausteine &collection);
// Tells the user about a file that could not be created (a failed write was
// reported where it happened); true when the file was written.
bool ReportSaveResult(TKVTBSaveResult result);
