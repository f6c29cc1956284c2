#include "exchange/KVDbfWriter.h"

#include "core/KVDate.h"
#include "core/KVOutputGuard.h"
#include "exchange/KVExchangeError.h"
#include "exchange/KVWriteFailure.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

namespace {

constexpr int kMemoBlock = 512;
constexpr quint8 kVersionWithMemo = 0x8B;
constexpr quint8 kVersionPlain = 0x03;
// Language driver ids of the two code pages.
constexpr quint8 kDriverOem850 = 0x02;
constexpr quint8 kDriverWindows1252 = 0x03;

void putWord(QByteArray &bytes, int at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void putLongWord(QByteArray &bytes, int at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// Writes the bytes beside the file under a temporary name; the caller commits.
void writeBeside(TKVOutputFile &file, const QByteArray &bytes)
{
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw WriteFailure(file.fileName(), file.errorString());
}

QByteArray rightAligned(const QByteArray &text, int length)
{
    return text.size() > length ? QByteArray(length, '*') : QByteArray(length - text.size(), ' ') + text;
}

} // namespace

TKVDbfWriter::TKVDbfWriter(const QString &fileName, const std::vector<TKVDbfField> &fields, TKVCodePage codePage)
    : m_fileName(fileName)
    , m_fields(fields)
    , m_codePage(codePage)
{
    for (TKVDbfField &field : m_fields) {
        field.offset = m_recordLength;
        m_recordLength += field.length;
        m_hasMemo = m_hasMemo || field.type == 'M';
    }
    if (m_hasMemo) {
        // Block 0 is the header: the next free block and the block size.
        m_memo = QByteArray(kMemoBlock, '\0');
        putLongWord(m_memo, 0, 1);
        putWord(m_memo, 20, kMemoBlock);
    }
}

QString TKVDbfWriter::MemoFileName(const QString &fileName)
{
    const QFileInfo info(fileName);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".DBT"));
}

QByteArray TKVDbfWriter::memoPointer(const QString &text)
{
    if (text.isEmpty())
        return QByteArray(10, ' ');
    const QByteArray data = EncodeText(text, m_codePage);
    const int block = int(m_memo.size() / kMemoBlock);
    QByteArray entry(8, '\0');
    entry[0] = char(0xFF);
    entry[1] = char(0xFF);
    entry[2] = 0x08;
    putLongWord(entry, 4, quint32(data.size() + 8));
    // The end marks and at least a few empty bytes follow the text, for
    // readers that take the length without the block header.
    entry += data + "\x1a\x1a";
    entry += QByteArray(8, '\0');
    entry += QByteArray((kMemoBlock - entry.size() % kMemoBlock) % kMemoBlock, '\0');
    m_memo += entry;
    putLongWord(m_memo, 0, quint32(m_memo.size() / kMemoBlock));
    return rightAligned(QByteArray::number(block), 10);
}

QByteArray TKVDbfWriter::fieldBytes(const TKVDbfField &field, const QVariant &value)
{
    switch (field.type) {
    case 'N': {
        if (!value.isValid() || value.isNull())
            return QByteArray(field.length, ' ');
        const QByteArray number = field.decimals > 0 ? QByteArray::number(value.toDouble(), 'f', field.decimals)
                                                     : QByteArray::number(value.toLongLong());
        return rightAligned(number, field.length);
    }
    case 'D': {
        const QDate date = QDateFromDate(value.toInt());
        return value.toInt() > 0 && date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")).toLatin1()
                                                   : QByteArray(field.length, ' ');
    }
    case 'L':
        return value.toBool() ? "T" : "F";
    case 'M':
        return memoPointer(value.toString());
    default: {
        const QByteArray text = EncodeText(value.toString(), m_codePage).left(field.length);
        return text + QByteArray(field.length - text.size(), ' ');
    }
    }
}

void TKVDbfWriter::Append(const QVariantList &values)
{
    QByteArray record(1, ' ');
    record.reserve(m_recordLength);
    for (size_t i = 0; i < m_fields.size(); ++i)
        record += fieldBytes(m_fields[i], i < size_t(values.size()) ? values[qsizetype(i)] : QVariant());
    Q_ASSERT(record.size() == m_recordLength);
    m_records += record;
    ++m_recordCount;
}

QByteArray TKVDbfWriter::header() const
{
    const int headerLength = 32 + 32 * int(m_fields.size()) + 1;
    QByteArray bytes(headerLength, '\0');
    const QDate today = QDate::currentDate();
    bytes[0] = char(m_hasMemo ? kVersionWithMemo : kVersionPlain);
    bytes[1] = char(today.year() - 1900);
    bytes[2] = char(today.month());
    bytes[3] = char(today.day());
    putLongWord(bytes, 4, quint32(m_recordCount));
    putWord(bytes, 8, quint16(headerLength));
    putWord(bytes, 10, quint16(m_recordLength));
    bytes[29] = char(m_codePage == TKVCodePage::Oem850 ? kDriverOem850 : kDriverWindows1252);
    int at = 32;
    for (const TKVDbfField &field : m_fields) {
        const QByteArray name = field.name.toLatin1().left(10);
        bytes.replace(at, name.size(), name);
        bytes[at + 11] = field.type;
        bytes[at + 16] = char(field.length);
        bytes[at + 17] = char(field.decimals);
        at += 32;
    }
    bytes[at] = 0x0D;
    return bytes;
}

void TKVDbfWriter::Close()
{
    // Both files are written before either replaces its target, so that a
    // failure leaves the old pair together.
    TKVOutputFile table(m_fileName);
    TKVOutputFile memo(MemoFileName(m_fileName));
    writeBeside(table, header() + m_records + '\x1a');
    if (m_hasMemo)
        writeBeside(memo, m_memo);
    if (m_hasMemo && !memo.commit())
        throw WriteFailure(memo.fileName(), memo.errorString());
    if (!table.commit())
        throw WriteFailure(table.fileName(), table.errorString());
}
