#pragma once
// What a list is built from: the school's database, the school year chosen in
// the main window ("<alle>" for all), the school's master data and, for the
// pupil sheets, the student table as the main window shows it (its filter and
// order).

#include <QString>

class TKVDatabase;
class TKVSchule;
class TKVTable;

struct TKVListContext
{
    const TKVDatabase &db;
    QString schoolYear;
    const TKVSchule &school;
    TKVTable *pupils = nullptr;
};
