#pragma once
// Multiplies the indents of a text's paragraphs, their rules and pixel font
// sizes by a factor: texts of a KVDocument measure them in twips, HTML and the
// on-screen editor in pixels. Tables, pictures, paragraph spacing, line heights
// and tab stops need nothing, Qt measures them in pixels everywhere (KVTwips).

class QTextDocument;

namespace KVLengthScale {

void scale(QTextDocument &text, double factor);

} // namespace KVLengthScale
