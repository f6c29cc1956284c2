#pragma once
// Dates are calendar days counted from 30 December 1899; a value below 1 means
// "no date" and prints as empty text. Times of day are fractions of a day.

#include <QDate>
#include <QString>

using TKVDate = int;

TKVDate DateFromQDate(const QDate &date);
QDate QDateFromDate(TKVDate date);
TKVDate Today();

// The program-wide default format, "dd.mm.yyyy" unless the school data change it.
QString DefaultDateFormat();
void SetDefaultDateFormat(const QString &format);

// Formats use the letters d, m and y (for example "dd.mm.yyyy", "d. mmmm yyyy").
QString FormatDateText(TKVDate date, const QString &format = {});
TKVDate ParseDateText(const QString &text);
QString SchoolYearOf(TKVDate date);
int HalfYearOf(TKVDate date);
