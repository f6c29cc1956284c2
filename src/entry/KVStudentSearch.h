#pragma once
// The pupil search of the main window and the data sheet.

#include <QString>

class TdmData;

// Removes the filter, so that every pupil can be found, and makes current
// the first pupil in the table's current order whose name begins with
// `text` (case ignored); the table is then ordered by name. Otherwise, when
// `text` is a whole number above 0, the pupil with that number, and the table
// is ordered by number. When neither is found: the message
// "Schüler <text> nicht gefunden". True when a pupil was found.
bool SearchStudent(TdmData &data, const QString &text);
