#pragma once
// Reads tagged values of the component streaming format (see
// TKVComponentWriter). Strings may also come as UTF-16 (0x12); texts read as
// UTF-8 or UTF-16 are narrowed to what Windows-1252 can hold. The first
// format error or a read past the end makes this and every later read fail.

#include <QByteArray>
#include <QString>

#include <optional>

class TKVComponentReader
{
public:
    explicit TKVComponentReader(const QByteArray &bytes);

    std::optional<QString> readString();
    std::optional<qint32> readInteger();
    bool readListStart();
    // True when the next byte ends a list; false at the end of the data.
    bool atListEnd() const;
    bool readListEnd();

private:
    std::optional<QByteArray> take(qint64 count);
    std::optional<qint64> readLength(int lengthBytes);
    bool readMarker(char marker);

    QByteArray m_bytes;
    qint64 m_position = 0;
    bool m_failed = false;
};
