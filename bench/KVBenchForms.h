#pragma once
// What the form benchmarks share: a two-page form with headers, footers, page
// numbers and about twenty data fields of the program's groups, justification
// texts of several lengths in the native format, and the peak memory.

#include <QList>
#include <QString>

#include <memory>

class KVDocument;

std::unique_ptr<KVDocument> TwoPageForm();
QList<QString> AssessmentTexts();
long PeakMegabytes();
