#include "core/db/KVSqliteEngine.h"

#include "core/db/KVCipherKey.h"
#include "core/db/KVDbError.h"
#include "core/db/KVGermanCollation.h"
#include "core/db/KVMemoryFile.h"
#include "core/db/KVSqlite.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

struct HandleCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using OwnedHandle = std::unique_ptr<sqlite3, HandleCloser>;

class SqliteDialect : public TKVDialect
{
public:
    QString ColumnType(TKVFieldType type) const override
    {
        switch (type) {
        case TKVFieldType::Text:
        case TKVFieldType::Memo:
            return QStringLiteral("TEXT");
        case TKVFieldType::Boolean:
        case TKVFieldType::Integer:
        case TKVFieldType::Date:
            return QStringLiteral("INTEGER");
        case TKVFieldType::Time:
        case TKVFieldType::Float:
            return QStringLiteral("REAL");
        case TKVFieldType::Blob:
            return QStringLiteral("BLOB");
        }
        return {};
    }
    QString RowKeyColumn() const override { return {}; }
    QString NullsFirst() const override { return {}; } // the engine's own order
    QString IndexRowKey() const override { return {}; } // every index holds the rowid
    QString DiffersOperator() const override { return QStringLiteral("IS NOT"); }
    QString LockedRowCheck() const override { return {}; }
    QString BeginWriting() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    QStringList RowVersionTriggerSql(const QString &table, const QString &trigger, const QString &column) const override
    {
        return {QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 FOR EACH ROW WHEN NEW.%3 IS OLD.%3 "
                               "BEGIN UPDATE %2 SET %3 = OLD.%3 + 1 WHERE rowid = NEW.rowid; END")
                    .arg(QuoteIdentifier(trigger), QuoteIdentifier(table), QuoteIdentifier(column))};
    }
};

class SqliteStatement : public TKVEngineStatement
{
public:
    SqliteStatement(sqlite3 *db, const QString &sql)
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
    ~SqliteStatement() override { sqlite3_finalize(m_stmt); }
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    void Bind(int position, const QVariant &value) override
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

    int ParameterIndex(const QString &name) const override
    {
        return sqlite3_bind_parameter_index(m_stmt, name.toUtf8().constData());
    }

    bool Step() override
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

    qint64 Execute() override
    {
        // The engine's count of the last change stays from an earlier statement
        // when this one changes nothing.
        const qint64 before = sqlite3_total_changes(m_db);
        while (Step()) {
        }
        return sqlite3_total_changes(m_db) == before ? 0 : sqlite3_changes(m_db);
    }

    void Reset() override
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

    int ColumnCount() const override { return sqlite3_column_count(m_stmt); }
    QString ColumnName(int column) const override { return QString::fromUtf8(sqlite3_column_name(m_stmt, column)); }

    QVariant Column(int column) const override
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

private:
    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            ThrowEngineError(m_db, rc);
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

bool canWrite(const QString &fileName)
{
    const QFileInfo file(fileName);
    const QFileInfo folder(file.absolutePath());
    return folder.isWritable() && (!file.exists() || file.isWritable());
}

// A plain SQLite file starts with this text; an encrypted one with random bytes.
bool isPlainFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray head = file.read(16);
    return head.isEmpty() || head == QByteArray("SQLite format 3", 16);
}

void run(sqlite3 *db, const char *sql)
{
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        ThrowEngineError(db, rc);
}

OwnedHandle openHandle(const QString &fileName, int flags, const char *fileLayer = nullptr)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &raw, flags, fileLayer);
    OwnedHandle db(raw);
    if (rc != SQLITE_OK)
        ThrowEngineError(db.get(), rc);
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), TKVDatabase::BusyTimeoutMs);
    RegisterGermanText(db.get());
    return db;
}

void applyKey(sqlite3 *db, const QByteArray &key)
{
    if (key.isEmpty() || sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK)
        ThrowEngineError(db, SQLITE_NOMEM);
}

// Whether the key opens the file: its first read succeeds.
bool keyFits(sqlite3 *db)
{
    return sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Allows reading, and functions only where our own statements call them, not
// from inside a view or trigger of the file.
int readingOnly(void *, int action, const char *, const char *, const char *, const char *innerViewOrTrigger)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        return innerViewOrTrigger ? SQLITE_DENY : SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

// What newer engines offer for files from outside (the defensive flag, an
// untrusted schema) is asked for where the engine has it; the authorizer does
// the same on every engine.
void guardAgainstTheFile(sqlite3 *db)
{
#ifdef SQLITE_DBCONFIG_DEFENSIVE
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
#endif
#ifdef SQLITE_DBCONFIG_TRUSTED_SCHEMA
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
#endif
    run(db, "PRAGMA cell_size_check = ON"); // a damaged page is an error, not a wrong read
    sqlite3_set_authorizer(db, readingOnly, nullptr);
}

class SqliteConnection : public TKVConnection
{
public:
    SqliteConnection(OwnedHandle db, bool readOnly)
        : m_db(std::move(db))
        , m_readOnly(readOnly)
    {
    }

    const TKVDialect &Dialect() const override
    {
        static const SqliteDialect dialect;
        return dialect;
    }
    std::unique_ptr<TKVEngineStatement> Prepare(const QString &sql) override
    {
        return std::make_unique<SqliteStatement>(m_db.get(), sql);
    }
    qint64 LastInsertRowId() override { return sqlite3_last_insert_rowid(m_db.get()); }
    bool InTransaction() const override { return sqlite3_get_autocommit(m_db.get()) == 0; }
    bool ReadOnly() const override { return m_readOnly; }
    void SetLockTimeout(int ms) override { sqlite3_busy_timeout(m_db.get(), ms); }

    bool HasTable(const QString &table) override { return hasEntry(QStringLiteral("table"), table); }
    bool HasTrigger(const QString &, const QString &trigger) override
    {
        return hasEntry(QStringLiteral("trigger"), trigger);
    }
    QStringList Columns(const QString &table) override
    {
        return texts(QStringLiteral("PRAGMA table_info(%1)").arg(QuoteIdentifier(table)), {}, 1);
    }
    QStringList CreatedIndexes(const QString &table) override { return indexes(table, false); }
    QStringList CheckIntegrity() override
    {
        QStringList findings = texts(QStringLiteral("PRAGMA integrity_check"));
        if (findings == QStringList{QStringLiteral("ok")})
            findings.clear();
        return findings;
    }
    void RebuildEngineIndexes(const QString &table) override
    {
        for (const QString &name : indexes(table, true))
            SqliteStatement(m_db.get(), QStringLiteral("REINDEX %1").arg(QuoteIdentifier(name))).Execute();
    }

private:
    QStringList texts(const QString &sql, const QVariantList &params = {}, int column = 0)
    {
        SqliteStatement statement(m_db.get(), sql);
        for (int i = 0; i < params.size(); ++i)
            statement.Bind(i + 1, params[i]);
        QStringList result;
        while (statement.Step())
            result << statement.Column(column).toString();
        return result;
    }
    bool hasEntry(const QString &type, const QString &name)
    {
        return !texts(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ?1 AND name = ?2"), {type, name})
                    .isEmpty();
    }
    // Automatic ones are those of keys and constraints; they have no SQL.
    QStringList indexes(const QString &table, bool automatic)
    {
        return texts(QStringLiteral(
                         "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND (sql IS NULL) = ?2"),
                     {table, automatic});
    }

    OwnedHandle m_db;
    bool m_readOnly = false;
};

} // namespace

std::unique_ptr<TKVConnection> OpenSqliteFile(const QString &fileName, const TKVOpenOptions &options, bool &oldKey)
{
    const bool readOnly = options.readOnly || options.untrusted || (!options.inMemory && !canWrite(fileName));
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (options.create && !readOnly)
        flags |= SQLITE_OPEN_CREATE;

    OwnedHandle db = openHandle(fileName, flags, options.inMemory ? TKVMemoryFile::FileLayerName() : nullptr);
    if (options.untrusted)
        guardAgainstTheFile(db.get());
    oldKey = false;
    if (!options.password.isEmpty()) {
        // A file that has its salt was keyed from it; a new file gets one.
        QByteArray salt = CipherSaltOf(fileName);
        const bool existing = !salt.isEmpty();
        if (!existing)
            salt = NewCipherSalt();
        applyKey(db.get(), CipherKeyText(options.password, salt));
        if (existing && !keyFits(db.get())) {
            // Written by an older version: the password itself was the key.
            db = openHandle(fileName, flags);
            applyKey(db.get(), options.password.toUtf8());
            run(db.get(), QByteArray("PRAGMA kdf_iter = " + QByteArray::number(CipherKdfIterations)).constData());
            oldKey = true;
        }
    }
    try {
        // The first read proves the key (or that the file is a database at all).
        run(db.get(), "SELECT count(*) FROM sqlite_master");
        // Room for the sort orders of a large encrypted school, so that changing
        // back and forth decrypts their pages once. A plain file's pages come
        // from the system's cache cheaply enough; a file from outside is small.
        if (!options.password.isEmpty() && !options.untrusted)
            run(db.get(), "PRAGMA cache_size = -65536");
        if (options.exclusive) {
            run(db.get(), "PRAGMA locking_mode = EXCLUSIVE");
            run(db.get(), readOnly ? "BEGIN; SELECT count(*) FROM sqlite_master; COMMIT" : "BEGIN EXCLUSIVE; COMMIT");
        }
    } catch (const TKVDbError &error) {
        if ((sqlite3_extended_errcode(db.get()) & 0xff) == SQLITE_NOTADB
            && (!options.password.isEmpty() || !isPlainFile(fileName)))
            throw TKVDbError(TKVDbErrorCode::PasswordNeeded,
                             QStringLiteral("Die Datenbank ist verschlüsselt; das Kennwort fehlt oder ist falsch."));
        throw;
    }
    const bool writable = !readOnly && sqlite3_db_readonly(db.get(), "main") != 1;
    return std::make_unique<SqliteConnection>(std::move(db), !writable);
}
