#include "core/db/KVStatement.h"

#include "core/db/KVDbError.h"
#include "core/db/KVSqlite.h"

#include <utility>

TKVStatement::TKVStatement(sqlite3 *db, const QString &sql)
    : m_db(db)
{
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    check(sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, &tail));
    // Everything after the first statement would be ignored silently.
    if (tail && QByteArray(tail).trimmed().size() > 0) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Nur eine SQL-Anweisung erlaubt: %1").arg(sql));
    }
}

TKVStatement::~TKVStatement()
{
    sqlite3_finalize(m_stmt);
}

TKVStatement::TKVStatement(TKVStatement &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_stmt(std::exchange(other.m_stmt, nullptr))
{
}

TKVStatement &TKVStatement::operator=(TKVStatement &&other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
    }
    return *this;
}

void TKVStatement::check(int rc) const
{
    if (rc != SQLITE_OK)
        ThrowEngineError(m_db, rc);
}

void TKVStatement::Bind(int position, const QVariant &value)
{
    if (value.isNull()) {
        check(sqlite3_bind_null(m_stmt, position));
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        check(sqlite3_bind_blob64(m_stmt, position, bytes.constData(), sqlite3_uint64(bytes.size()),
                                  SQLITE_TRANSIENT));
        break;
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        check(sqlite3_bind_int64(m_stmt, position, value.toLongLong()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        check(sqlite3_bind_double(m_stmt, position, value.toDouble()));
        break;
    default: {
        const QByteArray text = value.toString().toUtf8();
        check(sqlite3_bind_text64(m_stmt, position, text.constData(), sqlite3_uint64(text.size()),
                                  SQLITE_TRANSIENT, SQLITE_UTF8));
        break;
    }
    }
}

void TKVStatement::Bind(const QString &name, const QVariant &value)
{
    const int position = sqlite3_bind_parameter_index(m_stmt, name.toUtf8().constData());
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
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The statement must be usable again after a failure (a retried post).
    sqlite3_reset(m_stmt);
    ThrowEngineError(m_db, rc);
}

qint64 TKVStatement::Execute()
{
    // The engine's count of the last change stays from an earlier statement
    // when this one changes nothing.
    const qint64 before = sqlite3_total_changes(m_db);
    while (Step()) {
    }
    return sqlite3_total_changes(m_db) == before ? 0 : sqlite3_changes(m_db);
}

void TKVStatement::Reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int TKVStatement::ColumnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString TKVStatement::ColumnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QVariant TKVStatement::Column(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        return QVariant();
    }
}
