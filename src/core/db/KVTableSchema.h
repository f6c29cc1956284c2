#pragma once
// The layout of a table as data: stored fields in their order, calculated
// fields (filled by the table's CalcFields event, never stored) and indexes.
// Imports, exports, the pupil record and the table cursor all read it from here.
//
// Field numbers run over the stored fields first, then the calculated ones.
// Names are found without regard to case, as the old engine did.

#include "core/db/KVFieldDef.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class TKVDialect;
class TKVRecord;

// Every write of a row counts this column of the row up; an update that finds
// another count than it read meets a row changed by someone else. It belongs
// to the file's table, not to the fields of the schema.
inline const QString RowVersionColumn = QStringLiteral("kv_version");

// A sort index: its name (empty for the primary index) and its fields. Text
// fields of an index are ordered by the German collation.
struct TKVIndexDef
{
    QString name;
    QStringList fields;
};

class TKVTableSchema
{
public:
    // lookupFields: fields that filters often compare for equality (the school
    // year); they get an index of their own that no one sorts by.
    // coveringIndexes: indexes on the plain columns that a frequent query reads
    // (the statistics of a year), so that it reads no rows; no one sorts by them.
    TKVTableSchema(const QString &name, std::vector<TKVFieldDef> stored, std::vector<TKVFieldDef> calculated,
                   std::vector<TKVIndexDef> indexes, const QStringList &lookupFields,
                   std::vector<TKVIndexDef> coveringIndexes = {});

    const QString &Name() const { return m_name; }
    int FieldCount() const { return int(m_fields.size()); }
    int StoredCount() const { return m_storedCount; }
    bool IsStored(int field) const { return field < m_storedCount; }
    const TKVFieldDef &Field(int field) const { return m_fields[size_t(field)]; }
    // -1 for an unknown name.
    int FieldIndex(const QString &name) const;

    // The first index is the primary one, on one field; FindIndex("") finds
    // it, an unknown name gives nullptr.
    const std::vector<TKVIndexDef> &Indexes() const { return m_indexes; }
    const TKVIndexDef &PrimaryIndex() const { return m_indexes.front(); }
    const TKVIndexDef *FindIndex(const QString &name) const;

    QString CreateTableSql(const TKVDialect &dialect) const;
    // Every index besides the primary one, which comes with the table: the
    // named sort indexes, the lookup and the covering indexes. Each statement
    // leaves an index that is there already as it is.
    QStringList CreateIndexesSql(const TKVDialect &dialect) const;
    // Their names, in the same order.
    QStringList IndexNames() const;
    // The ORDER BY terms that walk the index (ties by row number).
    QString OrderBySql(const TKVIndexDef &index, const TKVDialect &dialect) const;
    // The rows after a key in that order, as conditions that each walk the
    // index from one place: first the rows with the same fields and a larger
    // row number, then those with one field less the same and the next one
    // larger, and so on. Each binds the key (the fields' values, then the row
    // number) up to the value it compares larger. A key with an empty field
    // does not fit (a comparison with NULL tells nothing).
    QStringList AfterKeySql(const TKVIndexDef &index) const;
    // The same order in C++: below 0 when left comes first.
    int Compare(const TKVIndexDef &index, const TKVRecord &left, const TKVRecord &right) const;
    // The stored columns, comma-separated, in field order.
    QString ColumnListSql() const;

private:
    QString indexTerms(const TKVIndexDef &index, const TKVDialect &dialect) const;
    QString keyColumn(const TKVIndexDef &index, const QString &name) const;

    QString m_name;
    std::vector<TKVFieldDef> m_fields;
    int m_storedCount = 0;
    std::vector<TKVIndexDef> m_indexes;
    QStringList m_lookupFields;
    std::vector<TKVIndexDef> m_coveringIndexes;
    QHash<QString, int> m_lookup; // case-folded name → field number
    QHash<QString, int> m_exactLookup; // declared name → field number
};
