#pragma once
// The pupils of the student table, as the main window shows them (its
// filter and order), into a dBase IV table with a memo file for programs
// that read dBase files.

#include "core/KVCodePage.h"

#include <QString>

class TKVProgress;
class TKVTable;

// Returns the number of pupils written; the table stands on its last row
// afterwards. Throws TKVExchangeError; the files are then as before.
int ExportDbase(TKVTable &table, const QString &fileName, TKVCodePage codePage, TKVProgress &progress);

// The closing message: the two files and their folder.
QString DbaseExportDoneText(const QString &fileName);
