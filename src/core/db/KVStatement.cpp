#include "core/db/KVStatement.h"

#include "core/db/KVDbError.h"
#include "core/db/KVEngine.h"

TKVStatement::TKVStatement(std::unique_ptr<TKVEngineStatement> statement)
    : m_statement(std::move(statement))
{
}

TKVStatement::~TKVStatement() = default;
TKVStatement::TKVStatement(TKVStatement &&other) noexcept = default;
TKVStatement &TKVStatement::operator=(TKVStatement &&other) noexcept = default;

void TKVStatement::Bind(int position, const QVariant &value)
{
    m_statement->Bind(position, value);
}

void TKVStatement::Bind(const QString &name, const QVariant &value)
{
    const int position = m_statement->ParameterIndex(name);
    if (position == 0)
        throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Unbekannter SQL-Parameter %1").arg(name));
    Bind(position, value);
}

void TKVStatement::BindAll(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        Bind(i + 1, values[i]);
}

bool TKVStatement::Step()
{
    return m_statement->Step();
}

qint64 TKVStatement::Execute()
{
    return m_statement->Execute();
}

void TKVStatement::Reset()
{
    m_statement->Reset();
}

int TKVStatement::ColumnCount() const
{
    return m_statement->ColumnCount();
}

QString TKVStatement::ColumnName(int column) const
{
    return m_statement->ColumnName(column);
}

QVariant TKVStatement::Column(int column) const
{
    return m_statement->Column(column);
}
