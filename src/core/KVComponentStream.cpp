#include "core/KVComponentReader.h"
#include "core/KVComponentWriter.h"

#include "core/KVCodePage.h"

#include <QtEndian>

namespace {

constexpr char kListEnd = 0x00;
constexpr char kListStart = 0x01;
constexpr char kInt8 = 0x02;
constexpr char kInt16 = 0x03;
constexpr char kInt32 = 0x04;
constexpr char kString = 0x06;
constexpr char kLongString = 0x0C;
constexpr char kWideString = 0x12;
constexpr char kUtf8String = 0x14;

bool isAscii(const QByteArray &bytes)
{
    for (const char byte : bytes)
        if (static_cast<unsigned char>(byte) >= 0x80)
            return false;
    return true;
}

// What a Windows-1252 string of the old program can hold of the text.
QString narrowedToWindows1252(const QString &text)
{
    return DecodeText(EncodeText(text));
}

} // namespace

void TKVComponentWriter::writeTagged(char tag, const QByteArray &payload, int lengthBytes)
{
    m_bytes.append(tag);
    const quint32 length = quint32(payload.size());
    for (int i = 0; i < lengthBytes; ++i)
        m_bytes.append(char((length >> (8 * i)) & 0xFF));
    m_bytes.append(payload);
}

void TKVComponentWriter::writeString(const QString &text)
{
    const QByteArray ansi = EncodeText(text);
    if (!isAscii(ansi))
        writeTagged(kUtf8String, DecodeText(ansi).toUtf8(), 4);
    else if (ansi.size() < 256)
        writeTagged(kString, ansi, 1);
    else
        writeTagged(kLongString, ansi, 4);
}

void TKVComponentWriter::writeInteger(qint32 value)
{
    if (value >= -128 && value <= 127) {
        m_bytes.append(kInt8);
        m_bytes.append(char(qint8(value)));
    } else if (value >= -32768 && value <= 32767) {
        m_bytes.append(kInt16);
        char bytes[2];
        qToLittleEndian<qint16>(qint16(value), bytes);
        m_bytes.append(bytes, 2);
    } else {
        m_bytes.append(kInt32);
        char bytes[4];
        qToLittleEndian<qint32>(value, bytes);
        m_bytes.append(bytes, 4);
    }
}

void TKVComponentWriter::writeListStart()
{
    m_bytes.append(kListStart);
}

void TKVComponentWriter::writeListEnd()
{
    m_bytes.append(kListEnd);
}

TKVComponentReader::TKVComponentReader(const QByteArray &bytes)
    : m_bytes(bytes)
{
}

std::optional<QByteArray> TKVComponentReader::take(qint64 count)
{
    if (m_failed || count < 0 || count > m_bytes.size() - m_position) {
        m_failed = true;
        return std::nullopt;
    }
    const QByteArray part = m_bytes.mid(m_position, count);
    m_position += count;
    return part;
}

std::optional<qint64> TKVComponentReader::readLength(int lengthBytes)
{
    const auto bytes = take(lengthBytes);
    if (!bytes)
        return std::nullopt;
    qint64 length = 0;
    for (int i = lengthBytes - 1; i >= 0; --i)
        length = (length << 8) | static_cast<unsigned char>(bytes->at(i));
    return length;
}

std::optional<QString> TKVComponentReader::readString()
{
    const auto tag = take(1);
    if (!tag)
        return std::nullopt;
    switch (tag->at(0)) {
    case kString:
    case kLongString: {
        const auto length = readLength(tag->at(0) == kString ? 1 : 4);
        const auto bytes = length ? take(*length) : std::nullopt;
        if (!bytes)
            return std::nullopt;
        return DecodeText(*bytes);
    }
    case kUtf8String: {
        const auto length = readLength(4);
        const auto bytes = length ? take(*length) : std::nullopt;
        if (!bytes)
            return std::nullopt;
        return narrowedToWindows1252(QString::fromUtf8(*bytes));
    }
    case kWideString: {
        const auto units = readLength(4);
        const auto bytes = units ? take(*units * 2) : std::nullopt;
        if (!bytes)
            return std::nullopt;
        QString text(bytes->size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(qFromLittleEndian<quint16>(bytes->constData() + 2 * i));
        return narrowedToWindows1252(text);
    }
    default:
        m_failed = true;
        return std::nullopt;
    }
}

std::optional<qint32> TKVComponentReader::readInteger()
{
    const auto tag = take(1);
    if (!tag)
        return std::nullopt;
    const int size = tag->at(0) == kInt8 ? 1 : tag->at(0) == kInt16 ? 2 : tag->at(0) == kInt32 ? 4 : 0;
    if (size == 0) {
        m_failed = true;
        return std::nullopt;
    }
    const auto bytes = take(size);
    if (!bytes)
        return std::nullopt;
    if (size == 1)
        return qint8(bytes->at(0));
    if (size == 2)
        return qFromLittleEndian<qint16>(bytes->constData());
    return qFromLittleEndian<qint32>(bytes->constData());
}

bool TKVComponentReader::readMarker(char marker)
{
    const auto byte = take(1);
    if (byte && byte->at(0) == marker)
        return true;
    m_failed = true;
    return false;
}

bool TKVComponentReader::readListStart()
{
    return readMarker(kListStart);
}

bool TKVComponentReader::atListEnd() const
{
    return !m_failed && m_position < m_bytes.size() && m_bytes.at(m_position) == kListEnd;
}

bool TKVComponentReader::readListEnd()
{
    return readMarker(kListEnd);
}
