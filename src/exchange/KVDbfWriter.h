#pragma once
// Writes a dBase IV table (.dbf) and, when it has memo fields, its memo file
// (.dbt, 512-byte blocks). Both are written to temporary files beside the
// targets and renamed over them by Close, so a failed export never leaves a
// half-written file in place of a good one.
//
// Values are cut at the field's length and never reach the next field;
// a number too wide for its field is written as asterisks, as dBase does.

#include "core/KVCodePage.h"
#include "exchange/KVDbfField.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <vector>

class TKVDbfWriter
{
public:
    // Only name, type, length and decimals of the fields are used.
    TKVDbfWriter(const QString &fileName, const std::vector<TKVDbfField> &fields, TKVCodePage codePage);

    // One value per field: text for C and M, a number for N, a TKVDate day
    // number for D (below 1: empty), a bool for L.
    void Append(const QVariantList &values);
    // Throws TKVExchangeError when a file cannot be written.
    void Close();

    // The memo file's name: the table's name with the extension ".DBT".
    static QString MemoFileName(const QString &fileName);

private:
    QByteArray fieldBytes(const TKVDbfField &field, const QVariant &value);
    QByteArray memoPointer(const QString &text);
    QByteArray header() const;

    QString m_fileName;
    std::vector<TKVDbfField> m_fields;
    TKVCodePage m_codePage;
    int m_recordLength = 1;
    int m_recordCount = 0;
    bool m_hasMemo = false;
    QByteArray m_records;
    QByteArray m_memo;
};
