#include "lists/KVListQuery.h"

#include "core/db/KVDatabase.h"
#include "core/db/KVFieldDef.h"
#include "core/db/KVGermanCollation.h"
#include "core/db/KVStudentTable.h"
#include "model/KVAktuell.h"

namespace {

QString comparable(const QString &column)
{
    return QStringLiteral("IFNULL(%1, '')").arg(QuoteIdentifier(column));
}

} // namespace

QString FilledSql(const QString &column)
{
    return comparable(column) + QStringLiteral(" <> ''");
}

QString ColumnText(const TKVStatement &query, int column)
{
    return query.Column(column).toString();
}

QString TKVListQuery::Sql() const
{
    QStringList conditions;
    if (schoolYear != AllSchoolYears)
        conditions << comparable(QStringLiteral("Schuljahr")) + QStringLiteral(" = ?");
    if (!condition.isEmpty())
        conditions << QLatin1Char('(') + condition + QLatin1Char(')');
    QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                  + QuoteIdentifier(StudentTableName);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (!order.isEmpty()) {
        QStringList keys;
        for (const QString &column : order)
            keys << column + QStringLiteral(" COLLATE ") + GermanCollationName;
        sql += QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
    }
    return sql;
}

QVariantList TKVListQuery::Params() const
{
    QVariantList values;
    if (schoolYear != AllSchoolYears)
        values << schoolYear;
    return values + params;
}

TKVStatement TKVListQuery::Open(const TKVDatabase &db) const
{
    TKVStatement statement = db.Prepare(Sql());
    statement.BindAll(Params());
    return statement;
}
