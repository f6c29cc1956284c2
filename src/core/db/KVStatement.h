#pragma once
// One prepared SQL statement. Values are always bound, never written into the
// SQL text. Parameters are numbered from 1 ("?" or "?NNN") or named (":name").
// Columns come back as QVariant: integers as qlonglong, REAL as double, text as
// QString, BLOBs as QByteArray, NULL as an invalid QVariant.

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

class TKVEngineStatement;

class TKVStatement
{
public:
    // Made by TKVDatabase::Prepare.
    explicit TKVStatement(std::unique_ptr<TKVEngineStatement> statement);
    ~TKVStatement();
    TKVStatement(TKVStatement &&other) noexcept;
    TKVStatement &operator=(TKVStatement &&other) noexcept;

    // QString binds as text, QByteArray as BLOB, bool as 0/1, whole numbers as
    // INTEGER, other numbers as REAL, an invalid or null QVariant as NULL.
    void Bind(int position, const QVariant &value);
    void Bind(const QString &name, const QVariant &value);
    // Binds the values to the positions 1, 2, ...
    void BindAll(const QVariantList &values);

    // Runs to the next row: true while a row is there, false at the end.
    bool Step();
    // Runs a statement that returns no rows (or ignores them); the rows it
    // inserted, changed or deleted itself (not those of triggers).
    qint64 Execute();
    // Makes the statement ready to run again; the bindings are cleared.
    void Reset();

    int ColumnCount() const;
    QString ColumnName(int column) const;
    QVariant Column(int column) const;

private:
    std::unique_ptr<TKVEngineStatement> m_statement;
};
