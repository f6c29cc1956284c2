#pragma once
// Reading and writing documents in the formats the program meets. Reading
// detects the format from the content; writing chooses it by the caller or by
// the file's extension. Files are replaced only once they are fully written.

#include <QByteArray>
#include <QString>

#include <memory>

class KVDocument;

enum class KVDocumentFormat { Native, Rtf, Html, PlainText };

namespace KVDocumentIO {

KVDocumentFormat detect(const QByteArray &data);
// ".rtf" → RTF, ".htm"/".html" → HTML, ".txt" → plain text, anything else native
// (letter case does not matter).
KVDocumentFormat formatForFileName(const QString &fileName);

// Replaces the document's content by the data, in whatever format they are.
// False on malformed data; the document then holds what could be read. Data
// that are no text at all (control characters, say) leave it empty.
bool read(const QByteArray &data, KVDocument &document);
QByteArray write(const KVDocument &document, KVDocumentFormat format);

// The file's content; the document remembers the file name.
bool loadFile(const QString &fileName, KVDocument &document);
bool saveFile(const KVDocument &document, const QString &fileName, KVDocumentFormat format, QString *error = nullptr);

// A rich text as stored in the pupil fields (native format, RTF or plain text).
// `readable` tells whether the text could be read (see read).
std::unique_ptr<KVDocument> fromText(const QString &text, bool *readable = nullptr);
QString toText(const KVDocument &document);
// The words of such a text without its formatting, paragraphs ending in CR LF.
QString plainText(const QString &text);

} // namespace KVDocumentIO
