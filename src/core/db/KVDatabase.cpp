#include "core/db/KVDatabase.h"

#include "core/db/KVDbError.h"
#include "core/db/KVGermanCollation.h"
#include "core/db/KVSqlite.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

struct HandleCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using OwnedHandle = std::unique_ptr<sqlite3, HandleCloser>;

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

} // namespace

TKVDatabase::~TKVDatabase()
{
    Close();
}

void TKVDatabase::Open(const QString &fileName, const TKVOpenOptions &options)
{
    Close();
    const bool readOnly = options.readOnly || !canWrite(fileName);
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (options.create && !readOnly)
        flags |= SQLITE_OPEN_CREATE;

    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &raw, flags, nullptr);
    OwnedHandle db(raw);
    if (rc != SQLITE_OK)
        ThrowEngineError(db.get(), rc);
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), BusyTimeoutMs);
    RegisterGermanText(db.get());

    if (!options.password.isEmpty()) {
        const QByteArray key = options.password.toUtf8();
        if (sqlite3_key(db.get(), key.constData(), int(key.size())) != SQLITE_OK)
            ThrowEngineError(db.get(), sqlite3_extended_errcode(db.get()));
        run(db.get(), QByteArray("PRAGMA kdf_iter = " + QByteArray::number(CipherKdfIterations)).constData());
    }
    try {
        // The first read proves the key (or that the file is a database at all).
        run(db.get(), "SELECT count(*) FROM sqlite_master");
        if (options.exclusive) {
            run(db.get(), "PRAGMA locking_mode = EXCLUSIVE");
            run(db.get(), readOnly ? "BEGIN; SELECT count(*) FROM sqlite_master; COMMIT"
                                   : "BEGIN EXCLUSIVE; COMMIT");
        }
    } catch (const TKVDbError &error) {
        if ((sqlite3_extended_errcode(db.get()) & 0xff) == SQLITE_NOTADB
            && (!options.password.isEmpty() || !isPlainFile(fileName)))
            throw TKVDbError(TKVDbErrorCode::PasswordNeeded,
                             QStringLiteral("Die Datenbank ist verschlüsselt; das Kennwort fehlt oder ist falsch."));
        throw;
    }

    m_readOnly = readOnly || sqlite3_db_readonly(db.get(), "main") == 1;
    m_fileName = fileName;
    m_db = db.release();
}

void TKVDatabase::Close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_fileName.clear();
    m_readOnly = false;
}

TKVStatement TKVDatabase::Prepare(const QString &sql) const
{
    return TKVStatement(m_db, sql);
}

void TKVDatabase::Execute(const QString &sql, const QVariantList &params) const
{
    TKVStatement statement = Prepare(sql);
    statement.BindAll(params);
    statement.Execute();
}

QVariant TKVDatabase::Value(const QString &sql, const QVariantList &params) const
{
    TKVStatement statement = Prepare(sql);
    statement.BindAll(params);
    return statement.Step() ? statement.Column(0) : QVariant();
}

qint64 TKVDatabase::LastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

bool TKVDatabase::InTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}
