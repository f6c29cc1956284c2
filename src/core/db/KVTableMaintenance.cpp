/*
 * Carries out the table upkeep on an open TKVDatabase through its engine's catalog queries
 * (columns, created indexes, triggers, tables) and plain SQL statements. Steps that take several
 * statements run inside a TKVTransaction whose Commit is their last line, so an earlier throw
 * never reaches it. ChangePassword is different: it opens the closed file exclusively, exports it
 * into a side file under the new key, reopens that copy read-only with the new password to check
 * it, then puts it in place of the old file.
 */
#include "core/db/KVTableMaintenance.h"

#include "core/KVPaths.h"
#include "core/db/KVCipherKey.h"
#include "core/db/KVDatabase.h"
#include "core/db/KVDbError.h"
#include "core/db/KVEngine.h"
#include "core/db/KVTableSchema.h"
#include "core/db/KVTransaction.h"

#include <QFile>

#include <algorithm>

namespace {

QStringList tableColumns(const TKVDatabase &db, const QString &table)
{
    return db.Engine().Columns(table);
}

void dropIndexes(const TKVDatabase &db, const QString &table)
{
    // The names come from the engine, not the schema, so indexes the schema no longer knows are
    // dropped as well.
    for (const QString &name : db.Engine().CreatedIndexes(table))
        db.Execute(QStringLiteral("DROP INDEX %1").arg(QuoteIdentifier(name)));
}

void createIndexes(const TKVDatabase &db, const TKVTableSchema &schema)
{
    for (const QString &statement : schema.CreateIndexesSql(db.Dialect()))
        db.Execute(statement);
}

bool tableExists(const TKVDatabase &db, const QString &table)
{
    return db.Engine().HasTable(table);
}

void removeFile(const QString &fileName)
{
    QFile::remove(fileName);
    // For a side file this is the side file's own journal, never that of the original; the results
    // of remove are ignored, so a missing file is no error.
    QFile::remove(fileName + QStringLiteral("-journal"));
}

// The copy that a password change writes beside the file.
QString sideFileOf(const QString &fileName)
{
    return fileName + QStringLiteral(".neu");
}

QString rowVersionTrigger(const QString &table)
{
    // The trigger name is RowVersionColumn, an underscore and the table name, so each table has
    // its own trigger.
    return RowVersionColumn + QLatin1Char('_') + table;
}

} // namespace

bool HasRowVersion(const TKVDatabase &db, const QString &table)
{
    // Both parts are required: a column without its trigger counts as no row version.
    return tableColumns(db, table).contains(RowVersionColumn, Qt::CaseInsensitive)
           && db.Engine().HasTrigger(table, rowVersionTrigger(table));
}

void AddRowVersion(const TKVDatabase &db, const QString &table)
{
    const QString version = QuoteIdentifier(RowVersionColumn);
    const QString quotedTable = QuoteIdentifier(table);
    TKVTransaction transaction(db);
    // Column and trigger are checked one at a time, so a file that has only the column gets only
    // the trigger, and a second call adds nothing.
    if (!tableColumns(db, table).contains(RowVersionColumn, Qt::CaseInsensitive))
        db.Execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER NOT NULL DEFAULT 0").arg(quotedTable, version));
    if (!db.Engine().HasTrigger(table, rowVersionTrigger(table))) {
        for (const QString &statement : db.Dialect().RowVersionTriggerSql(table, rowVersionTrigger(table), RowVersionColumn))
            db.Execute(statement);
    }
    transaction.Commit();
}

void AddMissingIndexes(const TKVDatabase &db, const TKVTableSchema &schema)
{
    const QStringList present = db.Engine().CreatedIndexes(schema.Name());
    const QStringList names = schema.IndexNames();
    // When every schema index name is present (case-insensitive), no transaction is opened;
    // otherwise all of the schema's index statements run, not only those for the missing names.
    if (std::all_of(names.begin(), names.end(), [&](const QString &name) { return present.contains(name, Qt::CaseInsensitive); }))
        return;
    TKVTransaction transaction(db);
    createIndexes(db, schema);
    transaction.Commit();
}

void CreateTable(const TKVDatabase &db, const TKVTableSchema &schema, const TKVTableProperties &properties)
{
    TKVTransaction transaction(db);
    db.Execute(schema.CreateTableSql(db.Dialect()));
    AddRowVersion(db, schema.Name());
    createIndexes(db, schema);
    WriteTableProperties(db, properties);
    transaction.Commit();
}

bool IsCurrentFormat(const TKVDatabase &db)
{
    return ReadTableProperties(db).formatVersion == CurrentFormatVersion;
}

void UpgradeTable(const TKVDatabase &db, const TKVTableSchema &schema)
{
    TKVTableProperties properties = ReadTableProperties(db);
    properties.formatVersion = CurrentFormatVersion;
    // The old table is moved aside under its name plus "_alt", e.g. Schueler becomes Schueler_alt.
    const QString oldTable = schema.Name() + QStringLiteral("_alt");

    TKVTransaction transaction(db);
    const bool hadTable = tableExists(db, schema.Name());
    if (hadTable) {
        // Dropping the indexes before the rename frees their names for createIndexes on the new
        // table.
        dropIndexes(db, schema.Name());
        db.Execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                       .arg(QuoteIdentifier(schema.Name()), QuoteIdentifier(oldTable)));
    }
    db.Execute(schema.CreateTableSql(db.Dialect()));
    if (hadTable) {
        // Only names of the schema go into the statement, never the file's own.
        const QStringList oldColumns = tableColumns(db, oldTable);
        QStringList common;
        // Only stored fields of the schema that the old table has go into both column lists of the
        // INSERT ... SELECT; the other fields keep the new table's defaults.
        for (int field = 0; field < schema.StoredCount(); ++field) {
            const QString &name = schema.Field(field).name;
            if (oldColumns.contains(name, Qt::CaseInsensitive))
                common << QuoteIdentifier(name);
        }
        const QString columns = common.join(QStringLiteral(", "));
        db.Execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                       .arg(QuoteIdentifier(schema.Name()), columns, QuoteIdentifier(oldTable)));
        db.Execute(QStringLiteral("DROP TABLE %1").arg(QuoteIdentifier(oldTable)));
    }
    AddRowVersion(db, schema.Name());
    createIndexes(db, schema);
    WriteTableProperties(db, properties);
    transaction.Commit();
}

QStringList CheckIntegrity(const TKVDatabase &db)
{
    return db.Engine().CheckIntegrity();
}

void RebuildIndexes(const TKVDatabase &db, const TKVTableSchema &schema)
{
    TKVTransaction transaction(db);
    dropIndexes(db, schema.Name());
    createIndexes(db, schema);
    // After the schema's own indexes, the engine rebuilds its internal ones for the table.
    db.Engine().RebuildEngineIndexes(schema.Name());
    transaction.Commit();
}

void Compact(const TKVDatabase &db)
{
    db.Execute(QStringLiteral("VACUUM"));
}

void ChangeFilePassword(const QString &fileName, const QString &oldPassword, const QString &newPassword)
{
    if (!QFile::exists(fileName))
        throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Die Datei %1 wurde nicht gefunden.").arg(fileName));
    const QString newFile = sideFileOf(fileName);
    // A side file left over from an earlier, interrupted run is removed before the new one is
    // written.
    removeFile(newFile);
    try {
        {
            // ATTACH creates the new file only on a connection allowed to create files.
            TKVDatabase source;
            source.Open(fileName, {.password = oldPassword, .exclusive = true, .create = true});
            if (source.ReadOnly())
                throw TKVDbError(TKVDbErrorCode::Other,
                                 QStringLiteral("Die Datei %1 ist schreibgeschützt.").arg(fileName));
            // A fresh salt is drawn for the new key; an empty new password gives an empty key, so
            // the copy is written without encryption.
            const QByteArray key = newPassword.isEmpty() ? QByteArray() : CipherKeyText(newPassword, NewCipherSalt());
            if (!newPassword.isEmpty() && key.isEmpty())
                throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Der Schlüssel kann nicht abgeleitet werden."));
            // sqlcipher_export copies schema and data of the main database into the attached file
            // "neu" under its key.
            source.Execute(QStringLiteral("ATTACH DATABASE ?1 AS neu KEY ?2"), {newFile, QString::fromLatin1(key)});
            source.Execute(QStringLiteral("SELECT sqlcipher_export('neu')"));
            // The inner scope closes the source connection before the check opens the copy and
            // before the file is replaced.
            source.Execute(QStringLiteral("DETACH DATABASE neu"));
        }
        {
            // The new file must open with the new password before it replaces the old one.
            TKVDatabase check;
            check.Open(newFile, {.password = newPassword, .readOnly = true});
            const QStringList findings = CheckIntegrity(check);
            if (!findings.isEmpty())
                throw TKVDbError(TKVDbErrorCode::Other, findings.join(QLatin1Char('\n')));
        }
        // An empty text means the copy now stands in place of the old file; any other text is the
        // error.
        const QString replaceError = ReplaceFileDurably(newFile, fileName);
        if (!replaceError.isEmpty())
            throw TKVDbError(TKVDbErrorCode::Other, replaceError);
    } catch (...) {
        // Whatever failed, the half-written or unchecked copy is removed before the error goes on
        // to the caller.
        removeFile(newFile);
        throw;
    }
}

void RemoveSideFiles(const QString &fileName)
{
    removeFile(sideFileOf(fileName));
}

bool HasTable(const TKVDatabase &db, const QString &table)
{
    return tableExists(db, table);
}
