/*
 * Reads and writes the table file's properties as key/value rows of the metadata table. Reading
 * first gathers every row into a map and then takes each known key from it. Writing runs in one
 * transaction: it creates the table if it is absent and replaces each row by a delete followed by
 * an insert. Both directions use the same key constants, so a value written under a key is read
 * back under that key.
 */
#include "core/db/KVTableProperties.h"

#include "core/db/KVDatabase.h"
#include "core/db/KVEngine.h"
#include "core/db/KVTransaction.h"

#include <QMap>
#include <QStringList>

namespace {

const QString kFormat = QStringLiteral("FormatVersion");
const QString kUserVersion = QStringLiteral("UserVersion");
const QString kLocale = QStringLiteral("Locale");
const QString kDescription = QStringLiteral("Description");

const QString kMetadataTable = QStringLiteral("kv_metadata");

} // namespace

TKVTableProperties ReadTableProperties(const TKVDatabase &db)
{
    TKVTableProperties properties;
    // Cleared so that a file without the metadata table reports an empty format version rather
    // than the struct's default of CurrentFormatVersion.
    properties.formatVersion.clear();
    if (!db.Engine().HasTable(kMetadataTable))
        return properties;

    QMap<QString, QString> values;
    TKVStatement statement = db.Prepare(QStringLiteral("SELECT key, value FROM kv_metadata"));
    while (statement.Step())
        values.insert(statement.Column(0).toString(), statement.Column(1).toString());

    properties.formatVersion = values.value(kFormat);
    // "1.4" splits into "1" and "4", giving 1 and 4. A missing key splits into one empty part, so
    // the defaults stay; a part that is not a number gives 0.
    const QStringList version = values.value(kUserVersion).split(QLatin1Char('.'));
    if (version.size() == 2) {
        properties.userMajor = version[0].toInt();
        properties.userMinor = version[1].toInt();
    }
    // The default is passed in as fallback text, so a missing Locale row keeps 1031; a value that
    // is not a number gives 0.
    properties.locale = values.value(kLocale, QString::number(properties.locale)).toInt();
    properties.description = values.value(kDescription);
    return properties;
}

void WriteTableProperties(const TKVDatabase &db, const TKVTableProperties &properties)
{
    // If any statement below throws, the transaction's destructor rolls every row change back.
    TKVTransaction transaction(db);
    db.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS kv_metadata (key TEXT NOT NULL PRIMARY KEY, value TEXT)"));
    const QList<std::pair<QString, QString>> values{
        {kFormat, properties.formatVersion},
        {kUserVersion, QStringLiteral("%1.%2").arg(properties.userMajor).arg(properties.userMinor)},
        {kLocale, QString::number(properties.locale)},
        {kDescription, properties.description},
    };
    // Delete and insert: both engines know these alike, unlike their upserts.
    for (const auto &[key, value] : values) {
        db.Execute(QStringLiteral("DELETE FROM kv_metadata WHERE key = ?1"), {key});
        db.Execute(QStringLiteral("INSERT INTO kv_metadata (key, value) VALUES (?1, ?2)"), {key, value});
    }
    transaction.Commit();
}
