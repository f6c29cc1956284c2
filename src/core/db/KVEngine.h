#pragma once
// What a database engine gives the table layer. TKVDatabase and TKVStatement
// are the one API of the program; behind them sits one connection of an
// engine: the file engine (SQLite/SQLCipher) or the server engine
// (PostgreSQL). The SQL of the program is written once, in the file engine's
// words; where the engines differ, the dialect supplies the piece.

#include "core/db/KVFieldDef.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class TKVDialect
{
public:
    virtual ~TKVDialect() = default;
    // The stored column of a field.
    virtual QString ColumnType(TKVFieldType type) const = 0;
    // What CREATE TABLE adds for the row key `rowid`; empty where the engine has it anyway.
    virtual QString RowKeyColumn() const = 0;
    // Appended to an ORDER BY or index term: NULL sorts first on both engines.
    virtual QString NullsFirst() const = 0;
    // Appended to the terms of a sort or lookup index: the row key, so that
    // the rows of an order or a filter come from the index alone. Empty where
    // every index holds it anyway.
    virtual QString IndexRowKey() const = 0;
    // "a <op> b" is true where a and b differ, NULL included.
    virtual QString DiffersOperator() const = 0;
    // Appended to the SELECT that checks a row's version before an edit: a
    // row that another user's open change holds is reported as locked at
    // once, not only at the post. Empty where the engine locks whole files.
    virtual QString LockedRowCheck() const = 0;
    // Starts a transaction that holds the write lock from its start.
    virtual QString BeginWriting() const = 0;
    // Makes every write of the table count its row version up (the column
    // exists): statements that set the version themselves keep their value.
    virtual QStringList RowVersionTriggerSql(const QString &table, const QString &trigger,
                                             const QString &column) const = 0;
};

class TKVEngineStatement
{
public:
    virtual ~TKVEngineStatement() = default;
    virtual void Bind(int position, const QVariant &value) = 0;
    // 0 for a name the statement does not have.
    virtual int ParameterIndex(const QString &name) const = 0;
    virtual bool Step() = 0;
    virtual qint64 Execute() = 0;
    virtual void Reset() = 0;
    virtual int ColumnCount() const = 0;
    virtual QString ColumnName(int column) const = 0;
    virtual QVariant Column(int column) const = 0;
};

class TKVConnection
{
public:
    virtual ~TKVConnection() = default;
    virtual const TKVDialect &Dialect() const = 0;
    virtual std::unique_ptr<TKVEngineStatement> Prepare(const QString &sql) = 0;
    virtual qint64 LastInsertRowId() = 0;
    virtual bool InTransaction() const = 0;
    virtual bool ReadOnly() const = 0;
    // How long a locked row or table is waited for before TableLocked.
    virtual void SetLockTimeout(int ms) = 0;
    // Calls back, from the event loop, with each table that another
    // connection has changed and committed. Only the server announces such
    // changes; the file engine never calls.
    virtual void WatchChanges(std::function<void(const QString &table)> changed) { (void)changed; }

    // --- the catalogue; names as the schema writes them ---
    virtual bool HasTable(const QString &table) = 0;
    virtual QStringList Columns(const QString &table) = 0;
    // The indexes made by CREATE INDEX; those of keys and constraints are the engine's.
    virtual QStringList CreatedIndexes(const QString &table) = 0;
    virtual bool HasTrigger(const QString &table, const QString &trigger) = 0;
    // The engine's findings; empty when sound.
    virtual QStringList CheckIntegrity() = 0;
    // Builds the engine's own indexes of the table again (keys, constraints).
    virtual void RebuildEngineIndexes(const QString &table) = 0;
};
