#pragma once
// Dates and times in the XML exchange file: "2005-03-12T00:00:00Z", written
// in local time without conversion; no date is 1899-12-30T00:00:00Z, and a
// time of day stands on that day (1899-12-30T15:30:00Z).

#include "core/KVDate.h"

#include <QString>

// date: a day number; time: the fraction of a day.
QString XmlDateTime(TKVDate date, double time = 0);

// The value of a text read back from its fixed positions (characters 1–4
// year, 6–7 month, 9–10 day, and when longer than 16 characters 12–13 hour,
// 15–16 minute, 18–19 second): days since 30 December 1899 with the time as
// fraction. Empty text and text that does not fit the layout give 0.
// A text of the layout that names no real day (29 February of a common
// year, month 13) sets ok to false.
double ReadXmlDateTime(const QString &text, bool &ok);
