#pragma once
// The sample school "Musterschule": fictitious pupils of the school year
// 2003/2004 with grades, recommendation stages and justifications, plus its
// settings, text modules and form header, all carried in the resources.

#include <QString>

// Writes the sample school into the folder, replacing its files of the same
// names; false on any error. A school that could not be written whole leaves
// nothing behind, and an earlier one stays as it was.
bool WriteSampleSchool(const QString &folder);
