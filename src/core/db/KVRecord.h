#pragma once
// The values of one row of a table, stored and calculated fields, in the
// types described in KVFieldDef.h. Values are normalised when set (empty text
// becomes NULL, text is cut to the field size), so two records compare equal
// exactly when the engine would store the same.

#include <QVariant>

#include <vector>

class TKVTableSchema;

class TKVRecord
{
public:
    TKVRecord() = default;
    explicit TKVRecord(const TKVTableSchema &schema);

    const TKVTableSchema &Schema() const { return *m_schema; }

    QVariant Value(int field) const { return m_values[size_t(field)]; }
    // Throws TKVDbError for a name the table does not have.
    QVariant Value(const QString &name) const;
    void SetValue(int field, const QVariant &value);
    void SetValue(const QString &name, const QVariant &value);
    // The value as it is stored: stored fields only.
    QVariant StorageValue(int field) const;

    // The engine's row number; 0 for a record not stored yet.
    qint64 RowId() const { return m_rowId; }
    void SetRowId(qint64 rowId) { m_rowId = rowId; }
    // The row version as read (KVTableSchema.h); 0 for a new record.
    qint64 Version() const { return m_version; }
    void SetVersion(qint64 version) { m_version = version; }

    bool SameValue(const TKVRecord &other, int field) const;

private:
    int fieldIndex(const QString &name) const;

    const TKVTableSchema *m_schema = nullptr;
    std::vector<QVariant> m_values;
    qint64 m_rowId = 0;
    qint64 m_version = 0;
};
