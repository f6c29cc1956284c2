#pragma once
// Multiplies every length a text carries (indents, spacing, tab stops, table
// and cell measures, picture sizes) by a factor. Texts of a KVDocument measure
// in twips; HTML and the on-screen editor measure in pixels.

class QTextDocument;

namespace KVLengthScale {

void scale(QTextDocument &text, double factor);

} // namespace KVLengthScale
