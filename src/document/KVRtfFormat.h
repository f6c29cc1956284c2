#pragma once
// RTF for the subset the program meets: paragraphs with alignment, indents,
// spacing and tabs; fonts, sizes, bold, italic, underline, strike-out, super-
// and subscript and colours; simple tables; headers and footers; pictures;
// document variables; numbered and bulleted lists (Word 97 list tables with
// the marker as \pntext for older readers; the older \pn numbering is read
// too); and fields: data fields as MERGEFIELD, form fields as FORMTEXT,
// choice texts as HYPERLINK, text fields by their name.

#include <QByteArray>
#include <QString>

class KVDocument;

namespace KVRtfFormat {

QByteArray write(const KVDocument &document);
// Replaces the document's content. Malformed input never crashes or hangs:
// nesting and sizes are bounded, and what was read before a fault is kept.
bool read(const QByteArray &data, KVDocument &document, QString *error = nullptr);
bool recognises(const QByteArray &data);

// The control words of the tab fill characters, indexed by KVTabLeader (None has none).
inline constexpr const char *TabLeaderWords[] = {"", "tldot", "tlhyph", "tlul", "tlth", "tleq"};

} // namespace KVRtfFormat
