#pragma once
// The fixed school years the import dialogs offer, and the one preselected.

#include <QStringList>

// "2002/2003" … "2015/2016".
QStringList ImportSchoolYears();
// The school year of today when it is offered, else the first.
int PreselectedSchoolYear(const QStringList &years);
