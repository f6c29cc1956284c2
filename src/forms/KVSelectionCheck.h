#pragma once
// The check of the justifications (KVJustificationCheck) for the pupils a run
// over all selected pupils is about to send out: those the student table's
// filter leaves, in the table's order. First names are compared within each
// pupil's school year.

#include "entry/KVJustificationCheck.h"

class TKVDatabase;
class TKVTable;

// Reads the rows without moving the table. Throws TKVDbError when the school
// year's names cannot be read.
QList<TKVPupilFindings> CheckSelectedJustifications(const TKVDatabase &database, TKVTable &pupils);

// The findings as the user sees them before the run: one line per finding,
// "<b>Name, Vorname  Klasse</b>: Vorname eines anderen Schülers: Lena", at
// most `lines` lines and then how many more there are.
QString FindingsText(const QList<TKVPupilFindings> &found, int lines);
