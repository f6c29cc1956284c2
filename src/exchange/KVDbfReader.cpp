#include "exchange/KVDbfReader.h"

#include "exchange/KVExchangeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

constexpr int kFileHeaderSize = 32;
constexpr int kDescriptorSize = 32;
constexpr char kHeaderEnd = 0x0D;
constexpr int kVisualFoxProBacklink = 263;

QString damaged(const QString &what)
{
    return QStringLiteral("Die dBase-Datei ist beschädigt: %1").arg(what);
}

quint16 word(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 longWord(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

QByteArray readFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw TKVExchangeError(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(QDir::toNativeSeparators(fileName)));
    return file.readAll();
}

// A table without its memo file reads as one whose memo pointers all point past the end.
QByteArray readMemoFile(const QString &fileName)
{
    const QString memoFile = TKVDbfReader::MemoFileOf(fileName);
    return memoFile.isEmpty() ? QByteArray() : readFile(memoFile);
}

} // namespace

TKVDbfReader::TKVDbfReader(const QString &fileName, TKVCodePage codePage)
    : TKVDbfReader(readFile(fileName), readMemoFile(fileName), codePage)
{
}

TKVDbfReader::TKVDbfReader(const QByteArray &table, const QByteArray &memo, TKVCodePage codePage)
    : m_table(table)
    , m_memo(memo)
    , m_codePage(codePage)
{
    readHeader();
    // dBase IV keeps its block size in the memo header; dBase III always uses 512.
    if (m_memo.size() >= 512 && quint8(m_table[0]) == 0x8B) {
        const int blockSize = word(m_memo, 20);
        if (blockSize >= 64)
            m_memoBlockSize = blockSize;
    }
    checkMemoPointers();
}

void TKVDbfReader::checkMemoPointers() const
{
    for (int field = 0; field < int(m_fields.size()); ++field)
        if (m_fields[size_t(field)].type == 'M')
            for (int record = 0; record < m_recordCount; ++record)
                memoBlock(rawField(record, field));
}

QString TKVDbfReader::MemoFileOf(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QDir folder = info.dir();
    const QString base = info.completeBaseName();
    for (const QString &entry : folder.entryList(QDir::Files)) {
        const QFileInfo candidate(entry);
        if (candidate.completeBaseName() == base && candidate.suffix().compare(QLatin1String("dbt"), Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    }
    return {};
}

void TKVDbfReader::readHeader()
{
    if (m_table.size() < kFileHeaderSize + 1)
        throw TKVExchangeError(damaged(QStringLiteral("der Dateikopf ist unvollständig.")));
    const qint64 recordCount = longWord(m_table, 4);
    m_headerLength = word(m_table, 8);
    m_recordLength = word(m_table, 10);

    // The descriptors run up to the end mark; their number fixes the header length.
    int at = kFileHeaderSize;
    int recordOffset = 1; // after the deletion mark
    while (true) {
        if (at >= m_table.size())
            throw TKVExchangeError(damaged(QStringLiteral("die Feldbeschreibungen sind unvollständig.")));
        if (m_table[at] == kHeaderEnd)
            break;
        if (at + kDescriptorSize > m_table.size())
            throw TKVExchangeError(damaged(QStringLiteral("die Feldbeschreibungen sind unvollständig.")));
        TKVDbfField field;
        const QByteArray rawName = m_table.mid(at, 11);
        field.name = QString::fromLatin1(rawName.left(rawName.indexOf('\0') < 0 ? 11 : rawName.indexOf('\0'))).trimmed();
        field.type = char(QChar::toUpper(uint(quint8(m_table[at + 11]))));
        field.length = quint8(m_table[at + 16]);
        field.decimals = quint8(m_table[at + 17]);
        // Character fields longer than 255 keep the high byte in the decimals.
        if (field.type == 'C') {
            field.length += 256 * field.decimals;
            field.decimals = 0;
        }
        field.offset = recordOffset;
        if (field.length == 0 || field.name.isEmpty())
            throw TKVExchangeError(damaged(QStringLiteral("eine Feldbeschreibung ist ungültig.")));
        recordOffset += field.length;
        m_fields.push_back(field);
        at += kDescriptorSize;
    }
    const int expectedHeader = at + 1;
    const int version = quint8(m_table[0]);
    const bool foxPro = version == 0x30 || version == 0x31 || version == 0x32;
    if (m_headerLength != expectedHeader && !(foxPro && m_headerLength == expectedHeader + kVisualFoxProBacklink))
        throw TKVExchangeError(damaged(QStringLiteral("die Länge des Dateikopfs stimmt nicht.")));
    if (m_fields.empty() || m_recordLength != recordOffset)
        throw TKVExchangeError(damaged(QStringLiteral("die Satzlänge stimmt nicht mit den Feldern überein.")));
    if (m_headerLength + recordCount * m_recordLength > m_table.size())
        throw TKVExchangeError(damaged(QStringLiteral("die Datei ist unvollständig.")));
    m_recordCount = int(recordCount);
}

int TKVDbfReader::FieldIndex(const QString &name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool TKVDbfReader::IsDeleted(int record) const
{
    return m_table[m_headerLength + qint64(record) * m_recordLength] == '*';
}

QByteArray TKVDbfReader::rawField(int record, int field) const
{
    const TKVDbfField &def = m_fields[size_t(field)];
    return m_table.mid(m_headerLength + qint64(record) * m_recordLength + def.offset, def.length);
}

// Where the memo of a pointer starts in the memo file, and its length when the
// block says it (dBase IV); -1 for no memo. Throws for a pointer past the end.
std::pair<qint64, qint64> TKVDbfReader::memoBlock(const QByteArray &pointer) const
{
    const QByteArray digits = pointer.trimmed();
    if (digits.isEmpty())
        return {-1, 0};
    bool ok = false;
    const qint64 block = digits.toLongLong(&ok);
    if (!ok || block < 0)
        throw TKVExchangeError(damaged(QStringLiteral("ein Verweis in die Memodatei ist ungültig.")));
    if (block == 0)
        return {-1, 0};
    // Bounded before multiplying: a huge pointer must not wrap into a negative offset.
    const qint64 start = block <= m_memo.size() / m_memoBlockSize ? block * m_memoBlockSize : m_memo.size();
    if (start >= m_memo.size())
        throw TKVExchangeError(damaged(QStringLiteral("ein Verweis zeigt hinter das Ende der Memodatei.")));
    // dBase IV: FF FF 08 00, then the length including these 8 bytes.
    if (start + 8 <= m_memo.size() && quint8(m_memo[start]) == 0xFF && quint8(m_memo[start + 1]) == 0xFF
        && m_memo[start + 2] == 0x08 && m_memo[start + 3] == 0x00) {
        const qint64 length = longWord(m_memo, int(start + 4));
        if (length < 8 || start + length > m_memo.size())
            throw TKVExchangeError(damaged(QStringLiteral("ein Memotext reicht über das Ende der Memodatei.")));
        return {start + 8, length - 8};
    }
    return {start, -1};
}

QByteArray TKVDbfReader::memoText(const QByteArray &pointer) const
{
    const auto [start, length] = memoBlock(pointer);
    if (start < 0)
        return {};
    if (length >= 0)
        return m_memo.mid(start, length);
    // dBase III: the text ends with two end-of-file marks.
    const qint64 end = m_memo.indexOf("\x1a\x1a", start);
    return m_memo.mid(start, end < 0 ? -1 : end - start);
}

QString TKVDbfReader::Text(int record, int field) const
{
    if (field < 0 || field >= int(m_fields.size()) || record < 0 || record >= m_recordCount)
        return {};
    const QByteArray raw = rawField(record, field);
    switch (m_fields[size_t(field)].type) {
    case 'M':
        return DecodeText(memoText(raw), m_codePage);
    case 'D': {
        const QByteArray date = raw.trimmed();
        if (date.size() != 8)
            return {};
        return QString::fromLatin1(date.mid(6, 2) + '.' + date.mid(4, 2) + '.' + date.left(4));
    }
    case 'N':
    case 'F':
    case 'L':
        return QString::fromLatin1(raw.trimmed());
    default: {
        qsizetype end = raw.size();
        while (end > 0 && (raw[end - 1] == ' ' || raw[end - 1] == '\0'))
            --end;
        return DecodeText(raw.left(end), m_codePage);
    }
    }
}
