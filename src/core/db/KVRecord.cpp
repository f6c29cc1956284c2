#include "core/db/KVRecord.h"

#include "core/db/KVDbError.h"
#include "core/db/KVTableSchema.h"

TKVRecord::TKVRecord(const TKVTableSchema &schema)
    : m_schema(&schema)
    , m_values(size_t(schema.FieldCount()))
{
}

int TKVRecord::fieldIndex(const QString &name) const
{
    const int field = m_schema->FieldIndex(name);
    if (field < 0)
        throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Feld »%1« nicht gefunden").arg(name));
    return field;
}

QVariant TKVRecord::Value(const QString &name) const
{
    return Value(fieldIndex(name));
}

void TKVRecord::SetValue(int field, const QVariant &value)
{
    const TKVFieldDef &def = m_schema->Field(field);
    m_values[size_t(field)] = def.FromStorage(def.ToStorage(value));
}

void TKVRecord::SetValue(const QString &name, const QVariant &value)
{
    SetValue(fieldIndex(name), value);
}

QVariant TKVRecord::StorageValue(int field) const
{
    return m_schema->Field(field).ToStorage(m_values[size_t(field)]);
}

bool TKVRecord::SameValue(const TKVRecord &other, int field) const
{
    const QVariant &mine = m_values[size_t(field)];
    const QVariant &theirs = other.m_values[size_t(field)];
    if (mine.isNull() || theirs.isNull())
        return mine.isNull() == theirs.isNull();
    return mine == theirs;
}
