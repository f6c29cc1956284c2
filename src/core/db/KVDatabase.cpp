#include "core/db/KVDatabase.h"

#include "core/db/KVCipherKey.h"
#include "core/db/KVDbError.h"
#include "core/db/KVGermanCollation.h"
#include "core/db/KVMemoryFile.h"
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

} // namespace

TKVDatabase::~TKVDatabase()
{
    Close();
}

void TKVDatabase::Open(const QString &fileName, const TKVOpenOptions &options)
{
    Close();
    const bool readOnly = options.readOnly || options.untrusted || (!options.inMemory && !canWrite(fileName));
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (options.create && !readOnly)
        flags |= SQLITE_OPEN_CREATE;

    OwnedHandle db = openHandle(fileName, flags, options.inMemory ? TKVMemoryFile::FileLayerName() : nullptr);
    if (options.untrusted)
        guardAgainstTheFile(db.get());
    bool oldKey = false;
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
    m_oldKey = oldKey;
    m_fileName = fileName;
    m_db = db.release();
}

void TKVDatabase::Close()
{
    m_statements.clear(); // the engine closes only a connection without statements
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

TKVStatement &TKVDatabase::cached(const QString &sql, const QVariantList &params) const
{
    TKVStatement *statement = m_statements.object(sql);
    if (!statement) {
        statement = new TKVStatement(m_db, sql);
        m_statements.insert(sql, statement);
    }
    statement->Reset();
    statement->BindAll(params);
    return *statement;
}

namespace {

// A statement left running would hold its read lock, and its bindings may be
// blobs or keys: both end with the call.
struct ResetAtEnd
{
    TKVStatement &statement;
    ~ResetAtEnd() { statement.Reset(); }
};

} // namespace

qint64 TKVDatabase::Execute(const QString &sql, const QVariantList &params) const
{
    TKVStatement &statement = cached(sql, params);
    const ResetAtEnd reset{statement};
    return statement.Execute();
}

QVariant TKVDatabase::Value(const QString &sql, const QVariantList &params) const
{
    TKVStatement &statement = cached(sql, params);
    const ResetAtEnd reset{statement};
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
