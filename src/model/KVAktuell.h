#pragma once
// The per-school settings of the open school: the school year shown in the
// main window, its classes, the receiving schools and the procedure dates.
// They live in two sections of the school's "schule.ini".

#include "core/KVDate.h"

#include <QString>
#include <QStringList>

struct TAktuell
{
    TAktuell();

    QString Schuljahr; // "<alle>" for all school years
    QStringList Klassen;
    QStringList WFSchulen;
    QString SchuleHS, SchuleRS, SchuleGY, SchuleGE;
    TKVDate ADatumHJMitteilung = 0;
    TKVDate RDatumHJMitteilung = 0;
    TKVDate ADatumEM = 0;
    TKVDate ADatumAS = 0;
    TKVDate AmDatumAS = 0;
    TKVDate RDatumAS = 0;
    QString SettingsFile;

    void LoadSettings();
    // False when the settings file cannot be written.
    bool SaveSettings() const;
};

TAktuell &KVAktuell();

// The school years of the open table plus those stored since; not sorted by itself.
QStringList &SchoolYearList();

inline const QString AllSchoolYears = QStringLiteral("<alle>");
