#include "core/db/KVTableSchema.h"

#include "core/db/KVGermanCollation.h"

TKVTableSchema::TKVTableSchema(const QString &name, std::vector<TKVFieldDef> stored,
                               std::vector<TKVFieldDef> calculated, std::vector<TKVIndexDef> indexes)
    : m_name(name)
    , m_fields(std::move(stored))
    , m_storedCount(int(m_fields.size()))
    , m_indexes(std::move(indexes))
{
    m_fields.insert(m_fields.end(), calculated.begin(), calculated.end());
    for (int i = 0; i < FieldCount(); ++i)
        m_lookup.insert(m_fields[size_t(i)].name.toCaseFolded(), i);
}

int TKVTableSchema::FieldIndex(const QString &name) const
{
    return m_lookup.value(name.toCaseFolded(), -1);
}

const TKVIndexDef *TKVTableSchema::FindIndex(const QString &name) const
{
    for (const TKVIndexDef &index : m_indexes) {
        if (index.name.compare(name, Qt::CaseInsensitive) == 0)
            return &index;
    }
    return nullptr;
}

QString TKVTableSchema::Quoted(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

QString TKVTableSchema::CreateTableSql() const
{
    const QString &primary = PrimaryIndex().fields.front();
    QStringList columns;
    for (int i = 0; i < m_storedCount; ++i) {
        const TKVFieldDef &field = Field(i);
        QString column = Quoted(field.name) + QLatin1Char(' ') + field.SqlType();
        if (field.name == primary)
            column += QStringLiteral(" NOT NULL PRIMARY KEY");
        columns << column;
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(Quoted(m_name), columns.join(QStringLiteral(", ")));
}

QString TKVTableSchema::CreateIndexSql(const TKVIndexDef &index) const
{
    QStringList terms;
    for (const QString &name : index.fields) {
        const TKVFieldDef &field = Field(FieldIndex(name));
        terms << Quoted(field.name) + (field.IsText() ? QStringLiteral(" COLLATE ") + GermanCollationName : QString());
    }
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
        .arg(Quoted(index.name), Quoted(m_name), terms.join(QStringLiteral(", ")));
}

QString TKVTableSchema::OrderBySql(const TKVIndexDef &index) const
{
    QStringList terms;
    for (const QString &name : index.fields) {
        const TKVFieldDef &field = Field(FieldIndex(name));
        // The primary key keeps the binary order of its own index.
        const bool german = field.IsText() && !index.name.isEmpty();
        terms << Quoted(field.name) + (german ? QStringLiteral(" COLLATE ") + GermanCollationName : QString());
    }
    terms << QStringLiteral("rowid");
    return terms.join(QStringLiteral(", "));
}

QString TKVTableSchema::ColumnListSql() const
{
    QStringList columns;
    for (int i = 0; i < m_storedCount; ++i)
        columns << Quoted(Field(i).name);
    return columns.join(QStringLiteral(", "));
}
