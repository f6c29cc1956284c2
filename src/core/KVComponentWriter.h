#pragma once
// Writes tagged values in the component streaming format of the Windows
// program family: the stored grades record and the text-module file use it.
// Texts are Windows-1252 in that format; pure ASCII is written as a short
// (0x06) or long (0x0C) string, anything else as UTF-8 (0x14). Integers take
// the smallest of the tags 0x02, 0x03 and 0x04.

#include <QByteArray>
#include <QString>

class TKVComponentWriter
{
public:
    void writeString(const QString &text);
    void writeInteger(qint32 value);
    void writeListStart();
    void writeListEnd();

    const QByteArray &bytes() const { return m_bytes; }

private:
    void writeTagged(char tag, const QByteArray &payload, int lengthBytes);

    QByteArray m_bytes;
};
