#pragma once
// The assessment list "Gutachtenliste": for every pupil the student table's
// filter leaves, in the table's order, a bold line with name, class and the
// school forms of the trend conference, the parents' wish and the
// recommendation, and below it the pupil's assessment text with its own
// formatting. The list has no data fields: merging it changes nothing.

#include <QString>

#include <memory>

class KVDocument;
class TKVTable;

// Reads the pupils' rows without moving the table.
std::unique_ptr<KVDocument> BuildAssessmentList(TKVTable &pupils, const QString &schoolYear);
