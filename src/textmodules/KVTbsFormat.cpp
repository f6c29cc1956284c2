#include "textmodules/KVTbsFormat.h"

#include "core/KVCodePage.h"

#include <QtEndian>

#include <algorithm>

namespace {

enum Tag : quint8 {
    ListEnd = 0x00,
    ListBegin = 0x01,
    Int8 = 0x02,
    Int16 = 0x03,
    Int32 = 0x04,
    ShortString = 0x06,
    LongString = 0x0C,
    WideString = 0x12,
    Utf8String = 0x14,
};

// Texts of this format hold only what Windows-1252 can hold.
QString windows1252Form(const QString &text)
{
    return DecodeText(EncodeText(text));
}

class TbsWriter
{
public:
    void writeTag(Tag tag) { m_bytes.append(char(tag)); }

    void writeString(const QString &text)
    {
        const QByteArray single = EncodeText(text);
        const bool ascii = std::all_of(single.begin(), single.end(), [](char c) { return uchar(c) < 0x80; });
        if (!ascii) {
            writeTag(Utf8String);
            writeCounted(DecodeText(single).toUtf8());
        } else if (single.size() < 256) {
            writeTag(ShortString);
            m_bytes.append(char(single.size()));
            m_bytes.append(single);
        } else {
            writeTag(LongString);
            writeCounted(single);
        }
    }

    void writeInteger(int value)
    {
        if (value >= -128 && value <= 127) {
            writeTag(Int8);
            m_bytes.append(char(qint8(value)));
        } else if (value >= -32768 && value <= 32767) {
            writeTag(Int16);
            appendLittleEndian(qint16(value));
        } else {
            writeTag(Int32);
            appendLittleEndian(qint32(value));
        }
    }

    const QByteArray &bytes() const { return m_bytes; }

private:
    template <typename T>
    void appendLittleEndian(T value)
    {
        char buffer[sizeof(T)];
        qToLittleEndian(value, buffer);
        m_bytes.append(buffer, sizeof(T));
    }

    void writeCounted(const QByteArray &bytes)
    {
        appendLittleEndian(qint32(bytes.size()));
        m_bytes.append(bytes);
    }

    QByteArray m_bytes;
};

// Reads values from the front; every read checks the remaining length, so a
// cut-off or garbled file fails instead of reading past its end.
class TbsReader
{
public:
    explicit TbsReader(const QByteArray &bytes) : m_bytes(bytes) {}

    bool skipTag(Tag tag)
    {
        if (m_pos >= m_bytes.size() || quint8(m_bytes[m_pos]) != tag)
            return false;
        ++m_pos;
        return true;
    }

    std::optional<QString> readString()
    {
        const std::optional<quint8> tag = takeTag();
        std::optional<QByteArray> bytes;
        switch (tag.value_or(ListEnd)) {
        case ShortString:
            bytes = takeCounted<quint8>(1);
            break;
        case LongString:
        case Utf8String:
            bytes = takeCounted<qint32>(1);
            break;
        case WideString:
            bytes = takeCounted<qint32>(2);
            break;
        default:
            return std::nullopt;
        }
        if (!bytes)
            return std::nullopt;
        if (tag == Utf8String)
            return windows1252Form(QString::fromUtf8(*bytes));
        if (tag == WideString)
            return windows1252Form(fromUtf16LittleEndian(*bytes));
        return DecodeText(*bytes);
    }

    std::optional<int> readInteger()
    {
        switch (takeTag().value_or(ListEnd)) {
        case Int8:
            return take<qint8>();
        case Int16:
            return take<qint16>();
        case Int32:
            return take<qint32>();
        default:
            return std::nullopt;
        }
    }

private:
    static QString fromUtf16LittleEndian(const QByteArray &bytes)
    {
        QString text;
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            text.append(QChar(qFromLittleEndian<quint16>(bytes.constData() + i)));
        return text;
    }

    std::optional<quint8> takeTag() { return take<quint8>(); }

    std::optional<QByteArray> takeBytes(qint64 count)
    {
        if (count < 0 || count > m_bytes.size() - m_pos)
            return std::nullopt;
        const QByteArray part = m_bytes.mid(m_pos, count);
        m_pos += count;
        return part;
    }

    // A count of the given type, then that many units of the given width.
    template <typename Count>
    std::optional<QByteArray> takeCounted(int unitWidth)
    {
        const std::optional<Count> count = take<Count>();
        if (!count)
            return std::nullopt;
        return takeBytes(qint64(*count) * unitWidth);
    }

    template <typename T>
    std::optional<T> take()
    {
        const std::optional<QByteArray> bytes = takeBytes(sizeof(T));
        if (!bytes)
            return std::nullopt;
        return qFromLittleEndian<T>(bytes->constData());
    }

    const QByteArray &m_bytes;
    qint64 m_pos = 0;
};

std::optional<TKVTextbaustein> readModule(TbsReader &reader)
{
    TKVTextbaustein module;
    for (QString *text : {&module.Code, &module.Text, &module.Area}) {
        const std::optional<QString> value = reader.readString();
        if (!value)
            return std::nullopt;
        *text = *value;
    }
    for (int *number : {&module.Level, &module.FromYearGroup, &module.ToYearGroup}) {
        const std::optional<int> value = reader.readInteger();
        if (!value)
            return std::nullopt;
        *number = *value;
    }
    return module;
}

} // namespace

QString TbsHeader()
{
    return QStringLiteral("Textbausteine - V1");
}

QByteArray EncodeTbs(const std::vector<TKVTextbaustein> &modules)
{
    TbsWriter writer;
    writer.writeString(TbsHeader());
    writer.writeTag(ListBegin);
    for (const TKVTextbaustein &module : modules) {
        writer.writeString(module.Code);
        writer.writeString(module.Text);
        writer.writeString(module.Area);
        writer.writeInteger(module.Level);
        writer.writeInteger(module.FromYearGroup);
        writer.writeInteger(module.ToYearGroup);
    }
    writer.writeTag(ListEnd);
    writer.writeString(QStringLiteral("ENDE"));
    return writer.bytes();
}

std::optional<std::vector<TKVTextbaustein>> DecodeTbs(const QByteArray &bytes)
{
    TbsReader reader(bytes);
    if (reader.readString() != TbsHeader() || !reader.skipTag(ListBegin))
        return std::nullopt;
    std::vector<TKVTextbaustein> modules;
    while (!reader.skipTag(ListEnd)) {
        std::optional<TKVTextbaustein> module = readModule(reader);
        if (!module)
            return std::nullopt;
        modules.push_back(std::move(*module));
    }
    // The trailer's value does not matter, but a file that ends before it is damaged.
    if (!reader.readString())
        return std::nullopt;
    return modules;
}
