#pragma once
// The name label of the pupil windows and the form preview:
// Name + ", " + Vorname + "  " + Klasse + "  ".

#include <QString>

class TKVTable;

QString PupilLabel(const TKVTable &table);
