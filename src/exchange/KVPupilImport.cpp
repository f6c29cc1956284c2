#include "exchange/KVPupilImport.h"

#include "core/KVProgress.h"
#include "core/db/KVDbError.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTable.h"
#include "exchange/KVExchangeError.h"
#include "model/Data.h"
#include "model/KVRecordRules.h"

namespace {

const QString kName = QStringLiteral("Name");
const QString kVorname = QStringLiteral("Vorname");
const QString kGeburtsdatum = QStringLiteral("Geburtsdatum");

QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

} // namespace

TKVPupilImport::TKVPupilImport(TdmData &data, TKVPupilMatch match)
    : m_data(data)
    , m_match(match)
{
    TKVTable &table = m_data.tbDaten();
    if (!table.Active())
        throw TKVExchangeError(QStringLiteral("Es ist keine Schuldatenbank geöffnet."));
    if (table.ReadOnly())
        throw TKVExchangeError(QStringLiteral("Die Datenbank ist schreibgeschützt. Veränderungen sind zur Zeit nicht möglich."));
    if (table.State() == TKVTableState::Edit || table.State() == TKVTableState::Insert)
        table.Post(); // what the user typed is kept, as when the table is closed
    m_data.SetStudentFilter(QString());
    try {
        m_transaction.emplace(m_data.Database());
        const TKVTableSchema &schema = StudentTableSchema();
        const QString name = QuoteIdentifier(StudentTableName);
        m_read.emplace(m_data.Database().Prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(schema.ColumnListSql(), name)));
        m_insert.emplace(m_data.Database().Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                       .arg(name, schema.ColumnListSql(), placeholders(schema.StoredCount()))));
        loadIndex();
    } catch (const TKVDbError &error) {
        throw TKVExchangeError(QStringLiteral("Die Schuldatenbank kann nicht geändert werden. (%1)").arg(error.Message()));
    }
}

TKVPupilImport::~TKVPupilImport()
{
    if (m_committed)
        return;
    m_read.reset();
    m_insert.reset();
    m_updates.clear();
    m_transaction.reset(); // takes everything back
    m_data.LoadSchoolYears();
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
        QStringLiteral("SELECT rowid, Name, Vorname, Geburtsdatum FROM %1 ORDER BY %2")
            .arg(QuoteIdentifier(StudentTableName), schema.OrderBySql(index ? *index : schema.PrimaryIndex(), m_data.Database().Dialect())));
    while (statement.Step())
        indexRow(statement.Column(0).toLongLong(), statement.Column(1).toString(), statement.Column(2).toString(),
                 statement.Column(3).toInt());
}

void TKVPupilImport::indexRow(qint64 rowId, const QString &name, const QString &vorname, TKVDate birthDate)
{
    for (const QString &key : m_keysOfRow.value(rowId))
        m_rows[key].removeOne(rowId);
    const QStringList keys{fullKey(name, vorname, birthDate), nameKey(name, vorname)};
    for (const QString &key : keys)
        m_rows[key].append(rowId);
    m_keysOfRow.insert(rowId, keys);
}

qint64 TKVPupilImport::findRow(const QString &name, const QString &vorname, TKVDate birthDate) const
{
    QList<qint64> rows = m_match == TKVPupilMatch::NameBirthDateIfKnown && !KnownBirthDate(birthDate)
                             ? m_rows.value(nameKey(name, vorname))
                             : m_rows.value(fullKey(name, vorname, birthDate));
    if (rows.isEmpty() && m_match == TKVPupilMatch::NameBirthDateThenName)
        rows = m_rows.value(nameKey(name, vorname));
    return rows.isEmpty() ? 0 : rows.first();
}

void TKVPupilImport::readRecord(qint64 rowId)
{
    const TKVTableSchema &schema = StudentTableSchema();
    m_read->Reset();
    m_read->Bind(1, rowId);
    m_record = TKVRecord(schema);
    if (m_read->Step())
        for (int field = 0; field < schema.StoredCount(); ++field)
            m_record.SetValue(field, schema.Field(field).FromStorage(m_read->Column(field)));
    m_read->Reset();
    m_record.SetRowId(rowId);
    m_stored = m_record;
}

// The imports name the same few fields for every pupil: their numbers are looked up once.
int TKVPupilImport::fieldIndex(const QString &field) const
{
    auto found = m_fieldIndexes.constFind(field);
    if (found == m_fieldIndexes.constEnd()) {
        const int index = StudentTableSchema().FieldIndex(field);
        if (index < 0)
            throw TKVExchangeError(QStringLiteral("Das Feld %1 gibt es in der Schülertabelle nicht.").arg(field));
        found = m_fieldIndexes.insert(field, index);
    }
    return *found;
}

TKVFieldWriter TKVPupilImport::recordWriter()
{
    return [this](const QString &field, const QVariant &value) { m_record.SetValue(fieldIndex(field), value); };
}

void TKVPupilImport::Open(const QString &name, const QString &vorname, TKVDate birthDate)
{
    const qint64 row = findRow(name, vorname, birthDate);
    try {
        if (row > 0) {
            readRecord(row);
            ++m_counts.updated;
            return;
        }
    } catch (const TKVDbError &error) {
        throw TKVExchangeError(QStringLiteral("Der Schüler %1, %2 kann nicht gelesen werden. (%3)").arg(name, vorname, error.Message()));
    }
    m_record = TKVRecord(StudentTableSchema());
    NewStudentRecordDefaults(recordWriter());
    ++m_counts.inserted;
}

void TKVPupilImport::Set(const QString &field, const QVariant &value)
{
    m_record.SetValue(fieldIndex(field), value);
}

QVariant TKVPupilImport::Value(const QString &field) const
{
    return m_record.Value(fieldIndex(field));
}

void TKVPupilImport::Post()
{
    ApplyStudentSaveRules([this](const QString &field) { return std::optional<QVariant>(Value(field)); },
                            recordWriter());
    try {
        if (m_record.RowId() > 0) {
            update();
        } else {
            m_insert->Reset();
            for (int field = 0; field < StudentTableSchema().StoredCount(); ++field)
                m_insert->Bind(field + 1, m_record.StorageValue(field));
            m_insert->Execute();
            m_insert->Reset();
            m_record.SetRowId(m_data.Database().LastInsertRowId());
        }
    } catch (const TKVDbError &error) {
        throw TKVExchangeError(QStringLiteral("Der Schüler %1, %2 kann nicht gespeichert werden. (%3)")
                                   .arg(m_record.Value(kName).toString(), m_record.Value(kVorname).toString(), error.Message()));
    }
    indexRow(m_record.RowId(), m_record.Value(kName).toString(), m_record.Value(kVorname).toString(),
             m_record.Value(kGeburtsdatum).toInt());
}

// Only the fields that changed are written: the long texts and the photo of
// a pupil mostly stay as they are.
void TKVPupilImport::update()
{
    const TKVTableSchema &schema = StudentTableSchema();
    QList<int> changed;
    for (int field = 0; field < schema.StoredCount(); ++field)
        if (!m_record.SameValue(m_stored, field))
            changed << field;
    if (changed.isEmpty())
        return;
    QStringList assignments;
    for (const int field : std::as_const(changed))
        assignments << QuoteIdentifier(schema.Field(field).name) + QStringLiteral(" = ?");
    const QString fields = assignments.join(QStringLiteral(", "));
    auto found = m_updates.find(fields);
    if (found == m_updates.end())
        found = m_updates
                    .emplace(fields, m_data.Database().Prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                                                   .arg(QuoteIdentifier(StudentTableName), fields)))
                    .first;
    TKVStatement &statement = found->second;
    statement.Reset();
    int position = 0;
    for (const int field : std::as_const(changed))
        statement.Bind(++position, m_record.StorageValue(field));
    statement.Bind(++position, m_record.RowId());
    statement.Execute();
    statement.Reset();
}

void TKVPupilImport::Step(TKVProgress &progress, int position)
{
    if (!progress.step(position))
        throw TKVExchangeError(QStringLiteral("Der Datenimport wurde abgebrochen. Die Schuldatenbank ist unverändert."));
}

void TKVPupilImport::Commit()
{
    m_read.reset();
    m_insert.reset();
    m_updates.clear();
    try {
        m_transaction->Commit();
    } catch (const TKVDbError &error) {
        throw TKVExchangeError(QStringLiteral("Die Schülerdaten können nicht gespeichert werden. (%1)").arg(error.Message()));
    }
    m_committed = true;
    m_data.tbDaten().Refresh();
}
