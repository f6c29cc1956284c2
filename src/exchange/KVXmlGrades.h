#pragma once
// The grades of one report card of an XML grades file in the grades record.

class TKVXmlNode;
class TZeugnis;

// Sets column `halfYear` (1 to 4) of the grades entries from the "Fach"
// elements of `faecher`; the other columns keep their values, and the data
// and text entries that have no value in the file are emptied in all four.
void MergeXmlGrades(TZeugnis &grades, const TKVXmlNode &faecher, int halfYear);
