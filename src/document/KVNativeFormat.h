#pragma once
// The program's own document format: readable, versioned XML (see
// docs/document-format.md). Templates (.stv), documents (.stt) and the rich
// texts of the pupil fields are stored in it.

#include <QByteArray>
#include <QString>

class KVDocument;

namespace KVNativeFormat {

constexpr int Version = 1;

// Empty when the document holds characters XML cannot carry (control
// characters other than tab and line ends); nothing is dropped quietly.
QByteArray write(const KVDocument &document);
// Replaces the document's content. On malformed input the document keeps what
// was read before the fault, and false is returned with the reason.
bool read(const QByteArray &data, KVDocument &document, QString *error = nullptr);
// True when the bytes look like this format.
bool recognises(const QByteArray &data);

} // namespace KVNativeFormat
