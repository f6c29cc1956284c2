/*
 * Holds a table's fields and indexes and builds the SQL for its table, indexes, sort order and
 * paging after a key, together with a C++ comparison in the same order. Stored and calculated
 * fields share one vector, stored first, and two hashes map names to positions; every builder
 * resolves names through FieldIndex. Text fields of named indexes get the German collation both in
 * the SQL and in Compare, so that ORDER BY, the after-key conditions and in-memory sorting agree.
 * CreateIndexesSql and IndexNames walk the same three lists with the same skip rule and are paired
 * by position.
 */
#include "core/db/KVTableSchema.h"

#include "core/db/KVEngine.h"
#include "core/db/KVGermanCollation.h"
#include "core/db/KVRecord.h"

TKVTableSchema::TKVTableSchema(const QString &name, std::vector<TKVFieldDef> stored,
                               std::vector<TKVFieldDef> calculated, std::vector<TKVIndexDef> indexes,
                               const QStringList &lookupFields, std::vector<TKVIndexDef> coveringIndexes)
    : m_name(name)
    , m_fields(std::move(stored))
    , m_storedCount(int(m_fields.size()))
    , m_indexes(std::move(indexes))
    , m_lookupFields(lookupFields)
    , m_coveringIndexes(std::move(coveringIndexes))
{
    // m_storedCount was taken before this append, so IsStored stays true only for the stored
    // fields.
    m_fields.insert(m_fields.end(), calculated.begin(), calculated.end());
    for (int i = 0; i < FieldCount(); ++i) {
        // A repeated name overwrites the earlier entry in both hashes, so the later field wins.
        m_lookup.insert(m_fields[size_t(i)].name.toCaseFolded(), i);
        m_exactLookup.insert(m_fields[size_t(i)].name, i);
    }
}

int TKVTableSchema::FieldIndex(const QString &name) const
{
    // Most callers spell the name as declared; folding it costs an allocation.
    const auto exact = m_exactLookup.constFind(name);
    // An exact hit skips the case folding; otherwise the folded name is looked up, and -1 is
    // returned when that fails too.
    return exact != m_exactLookup.constEnd() ? *exact : m_lookup.value(name.toCaseFolded(), -1);
}

const TKVIndexDef *TKVTableSchema::FindIndex(const QString &name) const
{
    for (const TKVIndexDef &index : m_indexes) {
        // Case-insensitive, so FindIndex("") returns the first index with an empty name.
        if (index.name.compare(name, Qt::CaseInsensitive) == 0)
            return &index;
    }
    return nullptr;
}

QString TKVTableSchema::CreateTableSql(const TKVDialect &dialect) const
{
    // Needs at least one index whose field list is not empty; the primary key is that index's
    // first field.
    const QString &primary = PrimaryIndex().fields.front();
    QStringList columns;
    // A dialect that has a row key column puts it first; an empty name adds nothing.
    if (!dialect.RowKeyColumn().isEmpty())
        columns << dialect.RowKeyColumn();
    for (int i = 0; i < m_storedCount; ++i) {
        const TKVFieldDef &field = Field(i);
        QString column = QuoteIdentifier(field.name) + QLatin1Char(' ') + dialect.ColumnType(field.type);
        // Matched by the exact spelling, not through FieldIndex, so the primary index must spell
        // its field as declared.
        if (field.name == primary)
            column += QStringLiteral(" NOT NULL PRIMARY KEY");
        columns << column;
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteIdentifier(m_name), columns.join(QStringLiteral(", ")));
}

// The primary key keeps the binary order of its own index.
static bool sortsGerman(const TKVIndexDef &index, const TKVFieldDef &field)
{
    // The primary index has an empty name, so its text fields keep binary order.
    return field.IsText() && !index.name.isEmpty();
}

QString TKVTableSchema::keyColumn(const TKVIndexDef &index, const QString &name) const
{
    // The name must be a field of the schema; the column is quoted in its declared spelling
    // whatever case the index used.
    const TKVFieldDef &field = Field(FieldIndex(name));
    return QuoteIdentifier(field.name)
           + (sortsGerman(index, field) ? QStringLiteral(" COLLATE ") + GermanCollationName : QString());
}

QString TKVTableSchema::indexTerms(const TKVIndexDef &index, const TKVDialect &dialect) const
{
    QStringList terms;
    for (const QString &name : index.fields)
        terms << keyColumn(index, name) + dialect.NullsFirst();
    return terms.join(QStringLiteral(", "));
}

QStringList TKVTableSchema::CreateIndexesSql(const TKVDialect &dialect) const
{
    QStringList terms;
    for (const TKVIndexDef &index : m_indexes) {
        if (!index.name.isEmpty())
            terms << indexTerms(index, dialect) + dialect.IndexRowKey();
    }
    for (const QString &name : m_lookupFields)
        terms << Field(FieldIndex(name)).ComparableSql() + dialect.IndexRowKey();
    for (const TKVIndexDef &index : m_coveringIndexes) {
        QStringList columns;
        for (const QString &name : index.fields)
            columns << QuoteIdentifier(Field(FieldIndex(name)).name);
        terms << columns.join(QStringLiteral(", "));
    }
    const QStringList names = IndexNames();
    QStringList statements;
    // names[i] pairs with terms[i] because IndexNames walks the same three lists and skips the
    // same unnamed indexes.
    for (int i = 0; i < names.size(); ++i)
        statements << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                          .arg(QuoteIdentifier(names[i]), QuoteIdentifier(m_name), terms[i]);
    return statements;
}

QStringList TKVTableSchema::IndexNames() const
{
    QStringList names;
    for (const TKVIndexDef &index : m_indexes) {
        if (!index.name.isEmpty())
            names << index.name;
    }
    for (const QString &name : m_lookupFields)
        names << QStringLiteral("kv_") + name;
    for (const TKVIndexDef &index : m_coveringIndexes)
        names << QStringLiteral("kv_") + index.name;
    return names;
}

QString TKVTableSchema::OrderBySql(const TKVIndexDef &index, const TKVDialect &dialect) const
{
    // The row id breaks ties and has no NULLS FIRST suffix.
    return indexTerms(index, dialect) + QStringLiteral(", rowid");
}

QStringList TKVTableSchema::AfterKeySql(const TKVIndexDef &index) const
{
    QStringList columns;
    for (const QString &name : index.fields)
        columns << keyColumn(index, name);
    columns << QStringLiteral("rowid");
    QStringList conditions;
    // For an index on A and B the columns are A, B, rowid. This gives "A = ? AND B = ? AND rowid >
    // ?", then "A = ? AND B > ?", then "A > ?", which bind 3, 2 and 1 values.
    for (qsizetype same = columns.size() - 1; same >= 0; --same) {
        QStringList terms;
        for (qsizetype i = 0; i < same; ++i)
            terms << columns[i] + QStringLiteral(" = ?");
        terms << columns[same] + QStringLiteral(" > ?");
        conditions << terms.join(QStringLiteral(" AND "));
    }
    return conditions;
}

// As the engine orders: NULL first, text by its collation, numbers by value.
int TKVTableSchema::Compare(const TKVIndexDef &index, const TKVRecord &left, const TKVRecord &right) const
{
    for (const QString &name : index.fields) {
        const int field = FieldIndex(name);
        const QVariant a = left.Value(field);
        const QVariant b = right.Value(field);
        // An empty value sorts before any value. When both are empty, the comparison moves on to
        // the next field.
        if (a.isNull() || b.isNull()) {
            if (a.isNull() != b.isNull())
                return a.isNull() ? -1 : 1;
            continue;
        }
        int result = 0;
        if (Field(field).IsText()) {
            // Uses the same choice as keyColumn: German collation for text in named indexes, plain
            // QString order otherwise.
            result = sortsGerman(index, Field(field)) ? CompareGerman(a.toString(), b.toString())
                                                      : a.toString().compare(b.toString());
        } else {
            // Every field that is not text is compared as a double.
            result = a.toDouble() < b.toDouble() ? -1 : (b.toDouble() < a.toDouble() ? 1 : 0);
        }
        if (result != 0)
            return result;
    }
    // The row id decides last, so only the same row compares equal.
    return left.RowId() < right.RowId() ? -1 : (right.RowId() < left.RowId() ? 1 : 0);
}

QString TKVTableSchema::ColumnListSql() const
{
    QStringList columns;
    // Only stored fields are columns; calculated ones are left out.
    for (int i = 0; i < m_storedCount; ++i)
        columns << QuoteIdentifier(Field(i).name);
    return columns.join(QStringLiteral(", "));
}
