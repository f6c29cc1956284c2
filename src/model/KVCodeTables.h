#pragma once
// Codes of the student table for the words that imports meet in foreign
// files. An input that is not listed gives an empty code (gender gives "W").

#include <QString>

QString GenderCodeOf(const QString &input);
QString NationalityCodeOf(const QString &input);
QString ReligionCodeOf(const QString &input);
// The school type of a school: three characters for "FÖS".
QString SchoolFormCodeOf(const QString &input);
// Stored in the two-character school-form fields, hence "FÖ".
QString RecommendationCodeOf(const QString &input);

// The grade level in a class name such as "4a" or "10b"; 0 when none can be
// read or it is 14 or more.
int GradeLevelOfClass(const QString &className);

// Chooses from "male/female" alternatives by the gender "M" or "W" (any
// case); another gender gets the whole text.
QString GenderWordForm(const QString &text, const QString &gender);
