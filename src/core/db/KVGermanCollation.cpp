#include "core/db/KVGermanCollation.h"

#include "core/db/KVDbError.h"
#include "core/db/KVSqlite.h"

#include <QCollator>
#include <QLocale>

namespace {

QCollator &germanCollator()
{
    static QCollator collator = [] {
        QCollator c(QLocale(QLocale::German, QLocale::Germany));
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    return collator;
}

int compareUtf8(void *, int leftLength, const void *left, int rightLength, const void *right)
{
    return CompareGerman(QString::fromUtf8(static_cast<const char *>(left), leftLength),
                         QString::fromUtf8(static_cast<const char *>(right), rightLength));
}

void foldCase(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QByteArray folded = QString::fromUtf8(text, sqlite3_value_bytes(argv[0])).toCaseFolded().toUtf8();
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

} // namespace

int CompareGerman(const QString &left, const QString &right)
{
    const int result = germanCollator().compare(left, right);
    // Texts the collator calls equal but that differ still need a fixed order,
    // or an index could not tell them apart consistently.
    return result != 0 ? result : QString::compare(left, right);
}

void RegisterGermanText(sqlite3 *db)
{
    int rc = sqlite3_create_collation_v2(db, GermanCollationName.toUtf8().constData(), SQLITE_UTF8, nullptr,
                                         compareUtf8, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, FoldFunctionName.toUtf8().constData(), 1,
                                        SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, foldCase, nullptr,
                                        nullptr, nullptr);
    if (rc != SQLITE_OK)
        ThrowEngineError(db, rc);
}
