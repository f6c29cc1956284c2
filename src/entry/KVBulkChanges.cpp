/*
 * Builds one UPDATE or DELETE on the student table for a school year or one of its classes and
 * runs it in its own transaction. groupCondition appends its bound values after any already in the
 * caller's list, so each value lines up with its ? in the finished statement.
 */
#include "entry/KVBulkChanges.h"

#include "core/db/KVDatabase.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTransaction.h"

#include <QVariantList>

namespace {

// Looks a column up in the student schema. The assert demands a known, stored field, so callers
// may only name columns the table stores.
const TKVFieldDef &studentField(const QString &name)
{
    const TKVTableSchema &schema = StudentTableSchema();
    const int field = schema.FieldIndex(name);
    Q_ASSERT(field >= 0 && schema.IsStored(field));
    return schema.Field(field);
}

// The school-year (and class) condition; empty text and NULL are one.
QString groupCondition(const TKVPupilGroup &group, QVariantList &params)
{
    QString sql = studentField(QStringLiteral("Schuljahr")).ComparableSql() + QStringLiteral(" = ?");
    params << group.schoolYear;
    // With AllClasses the class is not compared, so every class of the year matches. Any other
    // text, the empty one included, is compared.
    if (group.klasse != AllClasses) {
        sql += QStringLiteral(" AND ") + studentField(QStringLiteral("Klasse")).ComparableSql() + QStringLiteral(" = ?");
        params << group.klasse;
    }
    return sql;
}

void executeInTransaction(const TKVDatabase &db, const QString &sql, const QVariantList &params)
{
    // Commit is reached only when Execute returns. An error thrown by Execute leaves the
    // transaction uncommitted.
    TKVTransaction transaction(db);
    db.Execute(sql, params);
    transaction.Commit();
}

} // namespace

void SetFieldOfGroup(const TKVDatabase &db, const QString &field, const QVariant &value, const TKVPupilGroup &group)
{
    const TKVFieldDef &def = studentField(field);
    // The stored value goes first because its ? stands before the WHERE condition. groupCondition
    // then appends the year and, when a class is given, the class, giving [value, year, class].
    QVariantList params{def.ToStorage(value)};
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3")
                            .arg(QuoteIdentifier(StudentTableName), QuoteIdentifier(def.name), groupCondition(group, params));
    executeInTransaction(db, sql, params);
}

void DeleteSchoolYear(const TKVDatabase &db, const QString &schoolYear)
{
    QVariantList params;
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2")
                            .arg(QuoteIdentifier(StudentTableName), groupCondition({schoolYear, AllClasses}, params));
    executeInTransaction(db, sql, params);
}
