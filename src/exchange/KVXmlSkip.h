#pragma once
// The XML reader spends most of an exchange file's time on the long texts
// below the elements an import never reads (the recommendation with its
// justification, full of entity references). This scan finds those elements
// in the raw bytes and leaves them empty, so that the reader never sees
// their content. It knows comments, CDATA sections, processing instructions
// and quoted attribute values; anything it is not sure of (a document type
// declaration, a tag it cannot follow, a file that is not ASCII-compatible)
// gives the bytes back unchanged for the reader to handle.

#include <QByteArray>
#include <QStringList>

QByteArray WithoutElementContent(const QByteArray &bytes, const QStringList &names);
