#pragma once
// Multiplies the lengths of a text's paragraphs (indents, spacing, line
// heights, tab stops) and pixel font sizes by a factor: texts of a KVDocument
// measure them in twips, HTML and the on-screen editor in pixels. Tables and
// pictures need nothing, Qt measures them in pixels everywhere.

class QTextDocument;

namespace KVLengthScale {

void scale(QTextDocument &text, double factor);

} // namespace KVLengthScale
