#pragma once
// The school years the selection and change dialogs offer.

#include <QStringList>

// The school years stored in the table, in order. When they cannot be read,
// the message "Fehler 301: Daten können nicht gelesen werden" and no years.
QStringList ReadStoredSchoolYears();

// "2002/2003" up to the school year after the current one, so that a school
// can always choose this year and prepare the next.
QStringList FixedSchoolYears();
