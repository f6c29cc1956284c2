#pragma once
// The abbreviations of the notes: a completed word that matches one of them
// (case counts) is replaced, "v" by the pupil's first name.

#include <QString>

// The replacement of a completed word; empty when there is none.
QString NotesAbbreviation(const QString &word, const QString &firstName);
