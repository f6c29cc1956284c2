#include "core/db/KVTableMaintenance.h"

#include "core/KVPaths.h"
#include "core/db/KVCipherKey.h"
#include "core/db/KVDatabase.h"
#include "core/db/KVDbError.h"
#include "core/db/KVTableSchema.h"
#include "core/db/KVTransaction.h"

#include <QFile>

#include <algorithm>

namespace {

QStringList tableColumns(const TKVDatabase &db, const QString &table)
{
    QStringList columns;
    TKVStatement statement = db.Prepare(QStringLiteral("PRAGMA table_info(%1)").arg(QuoteIdentifier(table)));
    while (statement.Step())
        columns << statement.Column(1).toString();
    return columns;
}

QStringList indexesOf(const TKVDatabase &db, const QString &table, bool automatic)
{
    QStringList names;
    TKVStatement statement = db.Prepare(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 AND (sql IS NULL) = ?2"));
    statement.BindAll({table, automatic});
    while (statement.Step())
        names << statement.Column(0).toString();
    return names;
}

void dropIndexes(const TKVDatabase &db, const QString &table)
{
    for (const QString &name : indexesOf(db, table, false))
        db.Execute(QStringLiteral("DROP INDEX %1").arg(QuoteIdentifier(name)));
}

void createIndexes(const TKVDatabase &db, const TKVTableSchema &schema)
{
    for (const QString &statement : schema.CreateIndexesSql())
        db.Execute(statement);
}

bool tableExists(const TKVDatabase &db, const QString &table)
{
    return db.Value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1"), {table})
               .toInt()
           > 0;
}

void removeFile(const QString &fileName)
{
    QFile::remove(fileName);
    QFile::remove(fileName + QStringLiteral("-journal"));
}

// The copy that a password change writes beside the file.
QString sideFileOf(const QString &fileName)
{
    return fileName + QStringLiteral(".neu");
}

QString rowVersionTrigger(const QString &table)
{
    return RowVersionColumn + QLatin1Char('_') + table;
}

bool triggerExists(const TKVDatabase &db, const QString &name)
{
    return db.Value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name = ?1"), {name})
               .toInt()
           > 0;
}

} // namespace

bool HasRowVersion(const TKVDatabase &db, const QString &table)
{
    return tableColumns(db, table).contains(RowVersionColumn, Qt::CaseInsensitive)
           && triggerExists(db, rowVersionTrigger(table));
}

void AddRowVersion(const TKVDatabase &db, const QString &table)
{
    const QString version = QuoteIdentifier(RowVersionColumn);
    const QString quotedTable = QuoteIdentifier(table);
    TKVTransaction transaction(db);
    if (!tableColumns(db, table).contains(RowVersionColumn, Qt::CaseInsensitive))
        db.Execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER NOT NULL DEFAULT 0").arg(quotedTable, version));
    if (!triggerExists(db, rowVersionTrigger(table)))
        db.Execute(QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 FOR EACH ROW WHEN NEW.%3 IS OLD.%3 "
                                  "BEGIN UPDATE %2 SET %3 = OLD.%3 + 1 WHERE rowid = NEW.rowid; END")
                       .arg(QuoteIdentifier(rowVersionTrigger(table)), quotedTable, version));
    transaction.Commit();
}

void AddMissingIndexes(const TKVDatabase &db, const TKVTableSchema &schema)
{
    const QStringList present = indexesOf(db, schema.Name(), false);
    const QStringList names = schema.IndexNames();
    if (std::all_of(names.begin(), names.end(), [&](const QString &name) { return present.contains(name, Qt::CaseInsensitive); }))
        return;
    TKVTransaction transaction(db);
    createIndexes(db, schema);
    transaction.Commit();
}

void CreateTable(const TKVDatabase &db, const TKVTableSchema &schema, const TKVTableProperties &properties)
{
    TKVTransaction transaction(db);
    db.Execute(schema.CreateTableSql());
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
    const QString oldTable = schema.Name() + QStringLiteral("_alt");

    TKVTransaction transaction(db);
    const bool hadTable = tableExists(db, schema.Name());
    if (hadTable) {
        dropIndexes(db, schema.Name());
        db.Execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                       .arg(QuoteIdentifier(schema.Name()), QuoteIdentifier(oldTable)));
    }
    db.Execute(schema.CreateTableSql());
    if (hadTable) {
        // Only names of the schema go into the statement, never the file's own.
        const QStringList oldColumns = tableColumns(db, oldTable);
        QStringList common;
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
    QStringList findings;
    TKVStatement statement = db.Prepare(QStringLiteral("PRAGMA integrity_check"));
    while (statement.Step())
        findings << statement.Column(0).toString();
    if (findings == QStringList{QStringLiteral("ok")})
        findings.clear();
    return findings;
}

void RebuildIndexes(const TKVDatabase &db, const TKVTableSchema &schema)
{
    TKVTransaction transaction(db);
    dropIndexes(db, schema.Name());
    createIndexes(db, schema);
    for (const QString &name : indexesOf(db, schema.Name(), true))
        db.Execute(QStringLiteral("REINDEX %1").arg(QuoteIdentifier(name)));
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
    removeFile(newFile);
    try {
        {
            // ATTACH creates the new file only on a connection allowed to create files.
            TKVDatabase source;
            source.Open(fileName, {.password = oldPassword, .exclusive = true, .create = true});
            if (source.ReadOnly())
                throw TKVDbError(TKVDbErrorCode::Other,
                                 QStringLiteral("Die Datei %1 ist schreibgeschützt.").arg(fileName));
            const QByteArray key = newPassword.isEmpty() ? QByteArray() : CipherKeyText(newPassword, NewCipherSalt());
            if (!newPassword.isEmpty() && key.isEmpty())
                throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Der Schlüssel kann nicht abgeleitet werden."));
            source.Execute(QStringLiteral("ATTACH DATABASE ?1 AS neu KEY ?2"), {newFile, QString::fromLatin1(key)});
            source.Execute(QStringLiteral("SELECT sqlcipher_export('neu')"));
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
        const QString replaceError = ReplaceFileDurably(newFile, fileName);
        if (!replaceError.isEmpty())
            throw TKVDbError(TKVDbErrorCode::Other, replaceError);
    } catch (...) {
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
