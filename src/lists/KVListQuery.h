#pragma once
// The queries of the lists over the student table: the pupils of one school
// year (all of them for "<alle>") that meet a further condition, in an order
// of columns. Values are bound, never written into the SQL; text columns sort
// by the German collation, and an empty text equals a missing one.

#include "core/db/KVStatement.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class TKVDatabase;

struct TKVListQuery
{
    QStringList columns;        // SQL expressions of the program, never outside text
    QString schoolYear;         // "<alle>": every school year
    QString condition;          // SQL over the columns, with ? for `params`
    QVariantList params;
    QStringList order;          // columns or their aliases

    QString Sql() const;
    QVariantList Params() const;
    TKVStatement Open(const TKVDatabase &db) const;
};

// The condition "the column holds some text".
QString FilledSql(const QString &column);
// A column of the current row as text; NULL is the empty text.
QString ColumnText(const TKVStatement &query, int column);
