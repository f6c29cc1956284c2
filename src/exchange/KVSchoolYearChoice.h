#pragma once
// The school year the import dialogs preselect in the program's fixed list.

#include <QStringList>

// The school year of today when it is offered, else the first.
int PreselectedSchoolYear(const QStringList &years);
