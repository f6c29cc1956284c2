#include "exchange/KVPupilImport.h"

#include "core/KVProgress.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTable.h"
#include "exchange/KVExchangeError.h"
#include "model/Data.h"

namespace {

const QString kId = QStringLiteral("ID");
const QString kName = QStringLiteral("Name");
const QString kVorname = QStringLiteral("Vorname");
const QString kGeburtsdatum = QStringLiteral("Geburtsdatum");

} // namespace

TKVPupilImport::TKVPupilImport(TdmData &data, TKVPupilMatch match)
    : m_data(data)
    , m_match(match)
{
    if (!m_data.tbDaten().Active())
        throw TKVExchangeError(QStringLiteral("Es ist keine Schuldatenbank geöffnet."));
    if (m_data.tbDaten().ReadOnly())
        throw TKVExchangeError(QStringLiteral("Die Datenbank ist schreibgeschützt. Veränderungen sind zur Zeit nicht möglich."));
    m_data.SetStudentFilter(QString());
    m_transaction.emplace(m_data.Database());
    loadIndex();
}

TKVPupilImport::~TKVPupilImport()
{
    if (m_committed)
        return;
    TKVTable &table = m_data.tbDaten();
    table.Cancel();
    m_transaction.reset(); // rolls back
    table.Refresh();
}

QString TKVPupilImport::nameKey(const QString &name, const QString &vorname)
{
    return name.toCaseFolded() + QChar(0x1f) + vorname.toCaseFolded();
}

QString TKVPupilImport::fullKey(const QString &name, const QString &vorname, TKVDate birthDate)
{
    return nameKey(name, vorname) + QChar(0x1f) + QString::number(birthDate > 0 ? birthDate : 0);
}

void TKVPupilImport::loadIndex()
{
    const TKVTableSchema &schema = StudentTableSchema();
    const TKVIndexDef *index = schema.FindIndex(m_data.tbDaten().IndexName());
    TKVStatement statement = m_data.Database().Prepare(
        QStringLiteral("SELECT ID, Name, Vorname, Geburtsdatum FROM %1 ORDER BY %2")
            .arg(QuoteIdentifier(StudentTableName), schema.OrderBySql(index ? *index : schema.PrimaryIndex())));
    while (statement.Step())
        indexRow(statement.Column(0).toString(), statement.Column(1).toString(), statement.Column(2).toString(),
                 statement.Column(3).toInt());
}

void TKVPupilImport::indexRow(const QString &id, const QString &name, const QString &vorname, TKVDate birthDate)
{
    const QStringList oldKeys = m_keysOfId.value(id);
    for (const QString &key : oldKeys)
        m_ids[key].removeOne(id);
    const QStringList keys{fullKey(name, vorname, birthDate), nameKey(name, vorname)};
    for (const QString &key : keys)
        m_ids[key].append(id);
    m_keysOfId.insert(id, keys);
}

QString TKVPupilImport::findId(const QString &name, const QString &vorname, TKVDate birthDate) const
{
    QStringList ids = m_ids.value(fullKey(name, vorname, birthDate));
    if (ids.isEmpty() && m_match == TKVPupilMatch::NameBirthDateThenName)
        ids = m_ids.value(nameKey(name, vorname));
    return ids.isEmpty() ? QString() : ids.first();
}

TKVTable &TKVPupilImport::Table()
{
    return m_data.tbDaten();
}

void TKVPupilImport::Open(const QString &name, const QString &vorname, TKVDate birthDate)
{
    TKVTable &table = Table();
    const QString id = findId(name, vorname, birthDate);
    if (!id.isEmpty() && table.Locate({kId}, {id})) {
        if (!table.Edit())
            throw TKVExchangeError(QStringLiteral("Der Schüler %1, %2 kann nicht geändert werden.").arg(name, vorname));
        ++m_counts.updated;
        return;
    }
    table.Insert();
    ++m_counts.inserted;
}

void TKVPupilImport::Set(const QString &field, const QVariant &value)
{
    Table().SetFieldValue(field, value);
}

QVariant TKVPupilImport::Value(const QString &field) const
{
    return m_data.tbDaten().FieldValue(field);
}

void TKVPupilImport::Post()
{
    TKVTable &table = Table();
    if (!table.Post())
        throw TKVExchangeError(QStringLiteral("Der Schüler %1, %2 kann nicht gespeichert werden.")
                                   .arg(table.FieldValue(kName).toString(), table.FieldValue(kVorname).toString()));
    indexRow(table.FieldValue(kId).toString(), table.FieldValue(kName).toString(), table.FieldValue(kVorname).toString(),
             table.FieldValue(kGeburtsdatum).toInt());
}

void TKVPupilImport::Step(TKVProgress &progress, int position)
{
    if (!progress.step(position))
        throw TKVExchangeError(QStringLiteral("Der Datenimport wurde abgebrochen. Die Schuldatenbank ist unverändert."));
}

void TKVPupilImport::Commit()
{
    m_transaction->Commit();
    m_committed = true;
}
