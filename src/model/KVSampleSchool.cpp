#include "model/KVSampleSchool.h"

#include "core/KVDate.h"
#include "core/KVPaths.h"
#include "core/KVSchoolFiles.h"
#include "core/db/KVDatabase.h"
#include "core/db/KVDbError.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTable.h"
#include "core/db/KVTableMaintenance.h"
#include "core/db/KVTransaction.h"
#include "model/TZeugnis.h"

#include <QDir>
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

    try {
        TKVDatabase db;
        db.Open(JoinPath(folder, kTableFile), {QString(), false, true, true});
        TKVTableProperties properties;
        properties.description = QStringLiteral("Deredozidivozidivevirev GS");
        CreateTable(db, StudentTableSchema(), properties);
        TKVTable table(db, StudentTableSchema());
        table.Open();
        TKVTransaction transaction(db);
        fillTable(table, pupils);
        transaction.Commit();
        table.Close();
        return true;
    } catch (const TKVDbError &) {
        return false; // the folder being built goes as a whole
    }
}

} // namespace

bool WriteSampleSchool(const QString &folder)
{
    // Built whole in a hidden folder beside the school and moved in at the
    // end, so that a failure (a full disk, say) leaves no half-made school.
    const QFileInfo target(QDir::cleanPath(folder));
    const QString building = JoinPath(target.path(), QLatin1Char('.') + target.fileName() + QStringLiteral(".neu"));
    DeleteFolderSilent(building);
    const bool built = ForceFolder(building) && writeTable(building)
        && ExtractDataResource(QStringLiteral("MSchuleINI"), JoinPath(building, SchoolSettingsFile))
        && ExtractDataResource(QStringLiteral("MTextbausteineTBS"), JoinPath(building, SchoolTextModulesFile))
        && ExtractDataResource(QStringLiteral("MFormularkopfSTV"), JoinPath(building, QStringLiteral("Formularkopf.stv")))
        && ForceFolder(JoinPath(building, QStringLiteral("Eigene Vorlagen")));
    bool moved = false;
    if (built) {
        if (!target.exists()) {
            moved = QDir().rename(building, target.filePath());
        } else if (target.isDir()) {
            // An existing sample school keeps its other files; the table, the school's mark, comes last.
            moved = true;
            for (const QString &name : {SchoolSettingsFile, SchoolTextModulesFile,
                                        QStringLiteral("Formularkopf.stv"), kTableFile}) {
                const QString existing = RealFileName(JoinPath(target.filePath(), name));
                if (!existing.isEmpty()) {
                    ClearReadOnly(JoinPath(target.filePath(), existing));
                    QFile::remove(JoinPath(target.filePath(), existing));
                }
                moved = moved && QFile::rename(JoinPath(building, name), JoinPath(target.filePath(), name));
            }
            ForceFolder(JoinPath(target.filePath(), QStringLiteral("Eigene Vorlagen")));
        }
    }
    DeleteFolderSilent(building);
    return moved;
}
