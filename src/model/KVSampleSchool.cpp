#include "model/KVSampleSchool.h"

#include "core/KVDate.h"
#include "core/KVPaths.h"
#include "core/db/KVDatabase.h"
#include "core/db/KVDbError.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTable.h"
#include "core/db/KVTableMaintenance.h"
#include "core/db/KVTransaction.h"
#include "model/TZeugnis.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

namespace {

const QString kTableFile = QStringLiteral("laufbahnempfehlung.dat");

QByteArray gradesRecord(const QJsonArray &entries)
{
    TZeugnis record;
    for (const QJsonValue &entry : entries) {
        const QJsonArray fields = entry.toArray();
        record.AddEntry(fields.at(0).toString(), fields.at(1).toString(), fields.at(2).toString(),
                        fields.at(3).toString(), fields.at(4).toString(), fields.at(5).toString());
    }
    return record.SaveToStream();
}

// A JSON value in the type the field stores.
QVariant fieldValue(TKVFieldType type, const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return QVariant();
    switch (type) {
    case TKVFieldType::Date:
        return DateFromQDate(QDate::fromString(value.toString(), Qt::ISODate));
    case TKVFieldType::Time: {
        const QTime time = QTime::fromString(value.toString(), QStringLiteral("H:mm"));
        return time.isValid() ? QVariant(time.msecsSinceStartOfDay() / 86400000.0) : QVariant();
    }
    case TKVFieldType::Blob:
        return gradesRecord(value.toArray());
    default:
        return value.toVariant();
    }
}

void fillTable(TKVTable &table, const QJsonArray &pupils)
{
    const TKVTableSchema &schema = table.Schema();
    for (const QJsonValue &pupilValue : pupils) {
        const QJsonObject pupil = pupilValue.toObject();
        table.Insert();
        for (auto it = pupil.begin(); it != pupil.end(); ++it) {
            const int field = schema.FieldIndex(it.key());
            if (field >= 0 && schema.IsStored(field))
                table.SetFieldValue(it.key(), fieldValue(schema.Field(field).type, it.value()));
        }
        table.Post();
    }
}

bool writeTable(const QString &folder)
{
    QFile resource(QStringLiteral(":/data/Musterschule.json"));
    if (!resource.open(QIODevice::ReadOnly))
        return false;
    const QJsonArray pupils = QJsonDocument::fromJson(resource.readAll()).object().value(QStringLiteral("Schueler")).toArray();

    // Built beside the old table, which is replaced only when all went well.
    const QString building = JoinPath(folder, kTableFile + QStringLiteral(".neu"));
    QFile::remove(building);
    try {
        {
            TKVDatabase db;
            db.Open(building, {QString(), false, true, true});
            TKVTableProperties properties;
            properties.description = QStringLiteral("Deredozidivozidivevirev GS");
            CreateTable(db, StudentTableSchema(), properties);
            TKVTable table(db, StudentTableSchema());
            table.Open();
            TKVTransaction transaction(db);
            fillTable(table, pupils);
            transaction.Commit();
            table.Close();
        }
        const QString existing = RealFileName(JoinPath(folder, kTableFile));
        if (!existing.isEmpty()) {
            ClearReadOnly(JoinPath(folder, existing));
            QFile::remove(JoinPath(folder, existing));
        }
        return QFile::rename(building, JoinPath(folder, kTableFile));
    } catch (const TKVDbError &) {
        QFile::remove(building);
        return false;
    }
}

} // namespace

bool WriteSampleSchool(const QString &folder)
{
    if (!ForceFolder(folder) || !writeTable(folder))
        return false;
    const bool written = ExtractDataResource(QStringLiteral("MSchuleINI"), JoinPath(folder, QStringLiteral("schule.ini")))
        && ExtractDataResource(QStringLiteral("MTextbausteineTBS"), JoinPath(folder, QStringLiteral("textbausteine.tbs")))
        && ExtractDataResource(QStringLiteral("MFormularkopfSTV"), JoinPath(folder, QStringLiteral("Formularkopf.stv")));
    ForceFolder(JoinPath(folder, QStringLiteral("Eigene Vorlagen")));
    return written;
}
