#pragma once
// Reads dBase III/IV tables (.dbf) with their memo file (.dbt).
//
// Written here rather than taken from a library: no maintained C++ library
// that reads dBase memo files is packaged for the systems this program runs
// on, and the format is small and fixed.
//
// The files are read completely and checked before a record is given out:
// a header length or record length that does not fit the fields, a
// truncated file, a memo pointer past the end of the memo file. Each throws
// TKVExchangeError with a German message. Records marked as deleted are read like all others. Field names are found without regard to
// case; texts are decoded with the code page the user chose.

#include "core/KVCodePage.h"
#include "exchange/KVDbfField.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

class TKVDbfReader
{
public:
    // Reads the file and the memo file beside it (same name, extension .dbt
    // in any case) when the table has memo fields.
    TKVDbfReader(const QString &fileName, TKVCodePage codePage);
    // The bytes of a table and its memo file (empty when there is none).
    TKVDbfReader(const QByteArray &table, const QByteArray &memo, TKVCodePage codePage);

    const std::vector<TKVDbfField> &Fields() const { return m_fields; }
    // -1 when the table has no such field.
    int FieldIndex(const QString &name) const;
    int RecordCount() const { return m_recordCount; }

    bool IsDeleted(int record) const;
    // The value as text: character and memo fields without trailing blanks,
    // numbers without blanks, dates as dd.mm.yyyy (empty for no date),
    // logicals as "T"/"F". Empty for an unknown field.
    QString Text(int record, int field) const;
    QString Text(int record, const QString &name) const { return Text(record, FieldIndex(name)); }

    // The memo file that belongs to a table file; empty when none exists.
    static QString MemoFileOf(const QString &fileName);

private:
    void readHeader();
    void checkMemoPointers() const;
    QByteArray rawField(int record, int field) const;
    std::pair<qint64, qint64> memoBlock(const QByteArray &pointer) const;
    QByteArray memoText(const QByteArray &pointer) const;

    QByteArray m_table;
    QByteArray m_memo;
    TKVCodePage m_codePage;
    std::vector<TKVDbfField> m_fields;
    int m_recordCount = 0;
    int m_headerLength = 0;
    int m_recordLength = 0;
    int m_memoBlockSize = 512;
};
