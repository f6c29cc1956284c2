#include "KVDbFixture.h"

#include "core/KVPaths.h"
#include "core/db/KVSqlite.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTable.h"
#include "core/db/KVTableMaintenance.h"

QString CreateSchoolFile(const QString &folder, const QString &password)
{
    const QString file = JoinPath(folder, QStringLiteral("Laufbahnempfehlung.dat"));
    TKVDatabase db;
    db.Open(file, {.password = password, .create = true});
    TKVTableProperties properties;
    properties.description = QStringLiteral("Deredozidivozidivevirev GS");
    CreateTable(db, StudentTableSchema(), properties);
    return file;
}

void InsertRow(const TKVDatabase &db, const QVariantMap &values)
{
    QStringList placeholders;
    for (int i = 0; i < values.size(); ++i)
        placeholders << QStringLiteral("?");
    db.Execute(QStringLiteral("INSERT INTO laufbahnempfehlung (%1) VALUES (%2)")
                   .arg(values.keys().join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
               values.values());
}

QStringList NamesInOrder(TKVTable &table)
{
    QStringList names;
    for (table.First(); !table.Eof(); table.Next())
        names << table.FieldValue(QStringLiteral("Name")).toString();
    return names;
}

void ShortenBusyTimeout(const TKVDatabase &db)
{
    sqlite3_busy_timeout(db.Handle(), 50);
}
