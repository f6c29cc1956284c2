#pragma once
// A member of staff as the text-module placeholders read it. This program
// never fills it, so it keeps its first values for the whole run.

#include "core/KVDate.h"

#include <QString>

struct TKVSchulPersonal
{
    QString Geschlecht = QStringLiteral("M");
    QString Name;
    QString Vorname;
    TKVDate Geburtsdatum = 0;
    QString Geburtsort;
};

// The staff record of this run.
TKVSchulPersonal &KVSchulPersonal();
