#include "core/db/KVDbError.h"

#include "core/db/KVSqlite.h"

namespace {

TKVDbErrorCode codeOf(int rc)
{
    switch (rc) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return TKVDbErrorCode::KeyViolation;
    default:
        break;
    }
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return TKVDbErrorCode::TableLocked;
    default:
        return TKVDbErrorCode::Other;
    }
}

} // namespace

TKVDbError::TKVDbError(TKVDbErrorCode code, const QString &message)
    : std::runtime_error(message.toStdString())
    , m_code(code)
    , m_message(message)
{
}

void ThrowEngineError(sqlite3 *db, int rc)
{
    // A full or failing disk is said in the user's words; the engine's own
    // text names everything else precisely enough for support.
    switch (rc & 0xff) {
    case SQLITE_FULL:
        throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Auf dem Datenträger ist nicht genug Speicherplatz frei."));
    case SQLITE_IOERR:
        throw TKVDbError(TKVDbErrorCode::Other,
                         QStringLiteral("Der Datenträger meldet einen Fehler beim Lesen oder Schreiben."));
    default:
        break;
    }
    // The connection's message belongs to the last call only when it failed
    // with this code; otherwise the generic text of the code is the better one.
    const bool ownMessage = db && sqlite3_extended_errcode(db) == rc;
    const QString text = QString::fromUtf8(ownMessage ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    throw TKVDbError(codeOf(rc), text);
}
