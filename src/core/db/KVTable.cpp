#include "core/db/KVTable.h"

#include "core/db/KVDatabase.h"
#include "core/db/KVDbError.h"
#include "core/db/KVEngine.h"
#include "core/db/KVGermanCollation.h"
#include "core/db/KVTableMaintenance.h"
#include "core/db/KVTableSchema.h"
#include "core/db/KVTransaction.h"

#include <algorithm>

namespace {

// Enough rows for a list view's pages in both directions.
constexpr int kCachedRecords = 256;

const QString kReadOnlyText = QStringLiteral("Die Datenbank ist schreibgeschützt. Veränderungen sind zur Zeit nicht möglich.");

} // namespace

TKVTable::TKVTable(const TKVDatabase &db, const TKVTableSchema &schema, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_schema(schema)
    , m_current(schema)
    , m_cache(kCachedRecords)
    , m_index(&schema.PrimaryIndex())
{
}

TKVTable::~TKVTable()
{
    if (m_watch)
        m_db.EndWatch(m_watch);
}

bool TKVTable::ReadOnly() const
{
    return m_db.ReadOnly();
}

void TKVTable::requireActive() const
{
    if (!Active())
        throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Die Tabelle %1 ist nicht geöffnet.").arg(m_schema.Name()));
}

void TKVTable::requireWritable() const
{
    requireActive();
    if (ReadOnly())
        throw TKVDbError(TKVDbErrorCode::Other, kReadOnlyText);
}

// --- open and close ---

void TKVTable::Open()
{
    if (Active())
        return;
    if (!ReadOnly()) {
        if (!HasRowVersion(m_db, m_schema.Name()))
            AddRowVersion(m_db, m_schema.Name());
        AddMissingIndexes(m_db, m_schema);
    }
    const QString columns = m_schema.ColumnListSql();
    m_readStatement.emplace(m_db.Prepare(QStringLiteral("SELECT %1, %2 FROM %3 WHERE rowid = ?1")
                                             .arg(columns, versionSql(), QuoteIdentifier(m_schema.Name()))));
    // Made once: an import inserts thousands of records.
    QStringList placeholders;
    for (int field = 0; field < m_schema.StoredCount(); ++field)
        placeholders << QStringLiteral("?");
    m_insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(QuoteIdentifier(m_schema.Name()), columns, placeholders.join(QStringLiteral(", ")));
    m_state = TKVTableState::Browse;
    m_orderStale = m_filterStale = true;
    try {
        resetRows(0, 0);
    } catch (...) {
        m_state = TKVTableState::Inactive;
        m_readStatement.reset();
        throw;
    }
    m_watch = m_db.WatchChanges([this](const QString &table) {
        if (table.compare(m_schema.Name(), Qt::CaseInsensitive) == 0)
            emit changedByAnotherUser();
    });
    emit stateChanged(m_state);
}

void TKVTable::Close()
{
    if (!Active())
        return;
    if (BeforeClose)
        BeforeClose(*this);
    emit rowsAboutToBeReset();
    m_state = TKVTableState::Inactive;
    m_db.EndWatch(std::exchange(m_watch, 0));
    m_order.clear();
    m_keys.clear();
    m_cache.clear();
    m_readStatement.reset();
    m_keyStatement.reset();
    m_seekStatements.clear();
    m_current = TKVRecord(m_schema);
    m_original = m_buffer = TKVRecord();
    m_row = -1;
    m_bof = m_eof = true;
    m_filterText.clear();
    m_condition = TKVCondition();
    m_filterRows.clear();
    m_index = &m_schema.PrimaryIndex();
    emit rowsReset();
    emit recordCountChanged(0);
    emit currentRowChanged(-1);
    emit stateChanged(m_state);
}

// --- rows ---

// The order of every row comes from the index alone and is kept; the filter
// comes from its own query (helped by the lookup indexes) and picks its rows
// from that order in memory. Reading every row in index order to test the
// filter would be many times slower, and so would reading the order of a
// large table again for every filter.
void TKVTable::loadKeys()
{
    if (m_orderStale)
        loadOrder();
    if (m_filterText.isEmpty()) {
        m_keys = m_order;
        return;
    }
    if (m_filterStale)
        loadFilterRows();
    std::vector<qint64> keys;
    std::copy_if(m_order.begin(), m_order.end(), std::back_inserter(keys),
                 [this](qint64 rowId) { return passesFilter(rowId); });
    m_keys = std::move(keys);
}

void TKVTable::loadOrder()
{
    TKVStatement statement = m_db.Prepare(QStringLiteral("SELECT rowid FROM %1 ORDER BY %2")
                                              .arg(QuoteIdentifier(m_schema.Name()), m_schema.OrderBySql(*m_index, m_db.Dialect())));
    std::vector<qint64> order;
    order.reserve(m_order.size());
    while (statement.Step())
        order.push_back(statement.Column(0).toLongLong());
    m_order = std::move(order);
    m_orderStale = false;
}

void TKVTable::loadFilterRows()
{
    TKVStatement statement = m_db.Prepare(
        QStringLiteral("SELECT rowid FROM %1 WHERE %2").arg(QuoteIdentifier(m_schema.Name()), m_condition.sql));
    statement.BindAll(m_condition.params);
    std::vector<bool> rows;
    while (statement.Step()) {
        const qint64 rowId = statement.Column(0).toLongLong();
        if (rowId >= qint64(rows.size()))
            rows.resize(size_t(rowId) + 1);
        rows[size_t(rowId)] = true;
    }
    m_filterRows = std::move(rows);
    m_filterStale = false;
}

bool TKVTable::passesFilter(qint64 rowId) const
{
    return rowId < qint64(m_filterRows.size()) && m_filterRows[size_t(rowId)];
}

void TKVTable::setFilterRow(qint64 rowId, bool passes)
{
    if (rowId >= qint64(m_filterRows.size())) {
        if (!passes)
            return;
        m_filterRows.resize(size_t(rowId) + 1);
    }
    m_filterRows[size_t(rowId)] = passes;
}

// After a write of this table only the written row needs the filter again.
void TKVTable::updateFilterRow(qint64 rowId)
{
    if (m_filterText.isEmpty())
        return;
    const QVariant count = m_db.Value(QStringLiteral("SELECT count(*) FROM %1 WHERE (%2) AND rowid = ?")
                                          .arg(QuoteIdentifier(m_schema.Name()), m_condition.sql),
                                      m_condition.params + QVariantList{rowId});
    setFilterRow(rowId, count.toInt() > 0);
}

// Reads the row list again and makes the row of keepRowId current, or the
// row at fallbackRow (kept within the rows) when it is no longer there. When
// the rows cannot be read, everything stays as it was.
void TKVTable::resetRows(qint64 keepRowId, int fallbackRow)
{
    emit rowsAboutToBeReset();
    const int before = RecordCount();
    try {
        loadKeys();
    } catch (...) {
        emit rowsReset();
        throw;
    }
    m_cache.clear();
    int row = keepRowId ? rowOf(keepRowId) : -1;
    if (row < 0)
        row = std::min(fallbackRow, RecordCount() - 1);
    m_row = -2; // forces the current record to be read again
    setCurrent(row);
    m_bof = m_eof = IsEmpty();
    emit rowsReset();
    if (before != RecordCount())
        emit recordCountChanged(RecordCount());
}

int TKVTable::rowOf(qint64 rowId) const
{
    const auto found = std::find(m_keys.begin(), m_keys.end(), rowId);
    return found == m_keys.end() ? -1 : int(found - m_keys.begin());
}

void TKVTable::setCurrent(int row)
{
    if (row == m_row)
        return;
    m_row = row;
    m_current = row >= 0 ? cachedRecord(row) : TKVRecord(m_schema);
    emit currentRowChanged(m_row);
}

std::optional<TKVRecord> TKVTable::readRecord(qint64 rowId)
{
    TKVStatement &statement = *m_readStatement;
    statement.Reset();
    statement.Bind(1, rowId);
    if (!statement.Step())
        return std::nullopt;
    TKVRecord record(m_schema);
    for (int field = 0; field < m_schema.StoredCount(); ++field)
        record.SetValue(field, m_schema.Field(field).FromStorage(statement.Column(field)));
    record.SetVersion(statement.Column(m_schema.StoredCount()).toLongLong());
    statement.Reset();
    record.SetRowId(rowId);
    if (OnCalcFields)
        OnCalcFields(record);
    return record;
}

// A row that another connection removed since the rows were read shows empty.
const TKVRecord &TKVTable::cachedRecord(int row)
{
    const qint64 rowId = m_keys[size_t(row)];
    if (TKVRecord *cached = m_cache.object(rowId))
        return *cached;
    std::optional<TKVRecord> record = readRecord(rowId);
    auto *entry = new TKVRecord(record ? std::move(*record) : TKVRecord(m_schema));
    m_cache.insert(rowId, entry);
    return *entry;
}

// --- navigation ---

bool TKVTable::checkBrowseMode()
{
    requireActive();
    return m_state == TKVTableState::Browse || Post();
}

void TKVTable::First()
{
    if (!checkBrowseMode())
        return;
    setCurrent(IsEmpty() ? -1 : 0);
    m_bof = true;
    m_eof = IsEmpty();
}

void TKVTable::Last()
{
    if (!checkBrowseMode())
        return;
    setCurrent(RecordCount() - 1);
    m_eof = true;
    m_bof = IsEmpty();
}

void TKVTable::Next()
{
    if (!checkBrowseMode())
        return;
    if (m_row + 1 < RecordCount()) {
        setCurrent(m_row + 1);
        m_bof = m_eof = false;
    } else {
        m_eof = true;
    }
}

void TKVTable::Prior()
{
    if (!checkBrowseMode())
        return;
    if (m_row > 0) {
        setCurrent(m_row - 1);
        m_bof = m_eof = false;
    } else {
        m_bof = true;
    }
}

void TKVTable::MoveTo(int row)
{
    if (!checkBrowseMode() || row < 0 || row >= RecordCount())
        return;
    setCurrent(row);
    m_bof = m_eof = false;
}

// --- fields ---

const TKVRecord &TKVTable::Record() const
{
    return m_state == TKVTableState::Edit || m_state == TKVTableState::Insert ? m_buffer : m_current;
}

QVariant TKVTable::FieldValue(const QString &name) const
{
    return Record().Value(name);
}

int TKVTable::storedField(const QString &name) const
{
    const int field = m_schema.FieldIndex(name);
    if (field < 0 || !m_schema.IsStored(field))
        throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Feld »%1« kann nicht geändert werden.").arg(name));
    return field;
}

void TKVTable::SetFieldValue(const QString &name, const QVariant &value)
{
    if (m_state != TKVTableState::Edit && m_state != TKVTableState::Insert)
        throw TKVDbError(TKVDbErrorCode::Other,
                         QStringLiteral("Die Tabelle %1 ist nicht im Bearbeitungsmodus.").arg(m_schema.Name()));
    m_buffer.SetValue(storedField(name), value);
    if (OnCalcFields)
        OnCalcFields(m_buffer);
}

QVariant TKVTable::Value(int row, int field)
{
    if (row < 0 || row >= RecordCount())
        return {};
    if (row == m_row && m_state == TKVTableState::Edit)
        return m_buffer.Value(field);
    return cachedRecord(row).Value(field);
}

// --- editing ---

// The event decides what happens to an error of the step; without an event
// the error goes to the caller.
bool TKVTable::runWithErrorEvent(const std::function<void()> &step,
                                 const std::function<TKVErrorAction(TKVTable &, const TKVDbError &)> &event)
{
    for (;;) {
        try {
            step();
            return true;
        } catch (const TKVDbError &error) {
            const TKVErrorAction action = event ? event(*this, error) : TKVErrorAction::Fail;
            if (action == TKVErrorAction::Retry)
                continue;
            if (action == TKVErrorAction::Abort)
                return false;
            throw;
        }
    }
}

// A read-only connection never writes; the file may be of an older version
// that has no row version yet.
QString TKVTable::versionSql() const
{
    return ReadOnly() ? QStringLiteral("0") : QuoteIdentifier(RowVersionColumn);
}

void TKVTable::throwRecordChanged() const
{
    throw TKVDbError(TKVDbErrorCode::RecordChanged,
                     QStringLiteral("Der Datensatz wurde von einem anderen Benutzer geändert oder gelöscht."));
}

void TKVTable::verifyVersion(const TKVRecord &seen)
{
    const QVariant stored = m_db.Value(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1%3")
                                           .arg(versionSql(), QuoteIdentifier(m_schema.Name()),
                                                m_db.Dialect().LockedRowCheck()),
                                       {seen.RowId()});
    if (!stored.isValid() || stored.toLongLong() != seen.Version())
        throwRecordChanged();
}

bool TKVTable::Edit()
{
    requireWritable();
    if (m_state == TKVTableState::Edit || m_state == TKVTableState::Insert)
        return true;
    if (m_row < 0)
        return false; // a change of fields never makes a record
    const bool started = runWithErrorEvent([this] { verifyVersion(m_current); }, OnEditError);
    if (!started)
        return false;
    m_original = m_current;
    m_buffer = m_current;
    m_state = TKVTableState::Edit;
    emit stateChanged(m_state);
    return true;
}

void TKVTable::Insert()
{
    requireWritable();
    if (!checkBrowseMode())
        return;
    m_buffer = TKVRecord(m_schema);
    m_state = TKVTableState::Insert;
    if (OnNewRecord)
        OnNewRecord(*this);
    if (OnCalcFields)
        OnCalcFields(m_buffer);
    emit stateChanged(m_state);
}

bool TKVTable::Post()
{
    requireActive();
    if (m_state != TKVTableState::Edit && m_state != TKVTableState::Insert)
        return true;
    if (BeforePost)
        BeforePost(*this);
    const bool inserting = m_state == TKVTableState::Insert;
    if (!runWithErrorEvent([this, inserting] { inserting ? writeInsert() : writeEdit(); }, OnPostError))
        return false;

    const TKVRecord stored = m_buffer;
    auto changed = [&](int field) { return inserting || !stored.SameValue(m_original, field); };
    const bool filterTouched = std::any_of(m_condition.fields.begin(), m_condition.fields.end(), changed);
    const bool orderTouched = std::any_of(m_index->fields.begin(), m_index->fields.end(),
                                          [&](const QString &name) { return changed(m_schema.FieldIndex(name)); });
    m_state = TKVTableState::Browse;
    m_original = m_buffer = TKVRecord();
    m_cache.insert(stored.RowId(), new TKVRecord(stored));
    if (inserting || filterTouched)
        updateFilterRow(stored.RowId());
    if (inserting || filterTouched || orderTouched) {
        placeRow(stored, inserting);
    } else {
        m_current = stored;
        emit rowChanged(m_row);
    }
    emit stateChanged(m_state);
    return true;
}

// Puts a written row where index and filter want it. A binary search over
// the rows in memory is enough; reading all rows again would make every
// insert of an import cost as much as a new sort order.
void TKVTable::placeRow(const TKVRecord &record, bool inserted)
{
    emit rowsAboutToBeReset();
    const int before = RecordCount();
    const int fallback = m_row;
    if (!inserted) {
        std::erase(m_order, record.RowId());
        std::erase(m_keys, record.RowId());
    }
    const std::optional<int> sought = seekPosition(record);
    const auto placed = m_order.insert(m_order.begin() + (sought ? *sought : orderPosition(record)), record.RowId());
    int row = -1;
    if (m_filterText.isEmpty()) {
        row = int(placed - m_order.begin());
    } else if (passesFilter(record.RowId())) {
        // The filter's rows keep the order's sequence: the row goes before the
        // next row of the order that passes, found in memory.
        const auto next = std::find_if(placed + 1, m_order.end(), [this](qint64 rowId) { return passesFilter(rowId); });
        row = next == m_order.end() ? RecordCount() : rowOf(*next);
    }
    if (row >= 0)
        m_keys.insert(m_keys.begin() + row, record.RowId());
    m_row = -2;
    setCurrent(row >= 0 ? row : std::min(std::max(fallback, 0), RecordCount() - 1));
    m_bof = m_eof = IsEmpty();
    emit rowsReset();
    if (before != RecordCount())
        emit recordCountChanged(RecordCount());
}

// The row that follows the record, found by the engine through the index;
// finding it in memory then costs a scan, far less than the rows a binary
// search reads. Nothing for a key with an empty field, or when the row that
// follows is another user's new one that the order does not hold yet.
std::optional<int> TKVTable::seekPosition(const TKVRecord &record)
{
    QVariantList key;
    for (const QString &name : m_index->fields) {
        QVariant value = record.StorageValue(m_schema.FieldIndex(name));
        if (value.isNull())
            return std::nullopt;
        key << std::move(value);
    }
    key << record.RowId();
    if (m_seekStatements.empty()) {
        for (const QString &condition : m_schema.AfterKeySql(*m_index))
            m_seekStatements.push_back(m_db.Prepare(QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY %3 LIMIT 1")
                                                        .arg(QuoteIdentifier(m_schema.Name()), condition,
                                                             m_schema.OrderBySql(*m_index, m_db.Dialect()))));
    }
    std::optional<qint64> next;
    for (size_t level = 0; level < m_seekStatements.size() && !next; ++level) {
        TKVStatement &seek = m_seekStatements[level];
        const qsizetype same = qsizetype(m_seekStatements.size() - 1 - level);
        seek.Reset();
        seek.BindAll(key.first(same + 1));
        if (seek.Step())
            next = seek.Column(0).toLongLong();
        seek.Reset();
    }
    if (!next)
        return int(m_order.size());
    const auto found = std::find(m_order.begin(), m_order.end(), *next);
    if (found == m_order.end())
        return std::nullopt;
    return int(found - m_order.begin());
}

// Most probes of the search are rows no one has shown: for them only the
// fields of the index are read, not the whole record with its long texts.
int TKVTable::orderPosition(const TKVRecord &record)
{
    std::vector<int> fields;
    for (const QString &name : m_index->fields)
        fields.push_back(m_schema.FieldIndex(name));
    if (!m_keyStatement) {
        QStringList columns;
        for (const int field : fields)
            columns << QuoteIdentifier(m_schema.Field(field).name);
        m_keyStatement.emplace(m_db.Prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1")
                                                .arg(columns.join(QStringLiteral(", ")), QuoteIdentifier(m_schema.Name()))));
    }
    TKVStatement &keys = *m_keyStatement;
    TKVRecord key(m_schema);
    const auto probe = [&](int row) -> const TKVRecord & {
        const qint64 rowId = m_order[size_t(row)];
        if (const TKVRecord *cached = m_cache.object(rowId))
            return *cached;
        keys.Reset();
        keys.Bind(1, rowId);
        const bool found = keys.Step();
        for (size_t i = 0; i < fields.size(); ++i)
            key.SetValue(fields[i], found ? m_schema.Field(fields[i]).FromStorage(keys.Column(int(i))) : QVariant());
        keys.Reset();
        key.SetRowId(rowId);
        return key;
    };
    int low = 0;
    int high = int(m_order.size());
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (m_schema.Compare(*m_index, probe(middle), record) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// One statement, so it needs no transaction of its own: it writes only the
// changed fields, and only while the row still has the version that was read.
void TKVTable::writeEdit()
{
    QStringList assignments;
    QVariantList values;
    for (int field = 0; field < m_schema.StoredCount(); ++field) {
        if (m_buffer.SameValue(m_original, field))
            continue;
        assignments << QuoteIdentifier(m_schema.Field(field).name) + QStringLiteral(" = ?");
        values << m_buffer.StorageValue(field);
    }
    m_buffer.SetRowId(m_original.RowId());
    if (assignments.isEmpty()) {
        verifyVersion(m_original); // nothing to write, but the record shown must still be the stored one
        return;
    }
    const QString version = QuoteIdentifier(RowVersionColumn);
    assignments << version + QStringLiteral(" = ") + version + QStringLiteral(" + 1");
    values << m_original.RowId() << m_original.Version();
    const qint64 changed = m_db.Execute(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ? AND %3 = ?")
                                            .arg(QuoteIdentifier(m_schema.Name()),
                                                 assignments.join(QStringLiteral(", ")), version),
                                        values);
    if (changed == 0)
        throwRecordChanged();
    m_buffer.SetVersion(m_original.Version() + 1);
}

void TKVTable::writeInsert()
{
    QVariantList values;
    values.reserve(m_schema.StoredCount());
    for (int field = 0; field < m_schema.StoredCount(); ++field)
        values << m_buffer.StorageValue(field);
    m_db.Execute(m_insertSql, values);
    m_buffer.SetRowId(m_db.LastInsertRowId());
    m_buffer.SetVersion(0);
}

void TKVTable::Cancel()
{
    if (m_state != TKVTableState::Edit && m_state != TKVTableState::Insert)
        return;
    const bool editing = m_state == TKVTableState::Edit;
    m_state = TKVTableState::Browse;
    m_original = m_buffer = TKVRecord();
    if (editing)
        emit rowChanged(m_row);
    emit stateChanged(m_state);
}

bool TKVTable::Delete()
{
    requireWritable();
    if (m_state == TKVTableState::Insert) {
        Cancel();
        return true;
    }
    Cancel();
    if (BeforeDelete && !BeforeDelete(*this))
        return false;
    if (m_row < 0)
        return false;
    if (!runWithErrorEvent([this] { deleteCurrent(); }, OnEditError))
        return false;
    const int row = m_row;
    emit rowsAboutToBeReset();
    const qint64 rowId = m_keys[size_t(row)];
    m_cache.remove(rowId);
    m_keys.erase(m_keys.begin() + row);
    std::erase(m_order, rowId);
    m_row = -2;
    setCurrent(std::min(row, RecordCount() - 1));
    m_bof = m_eof = IsEmpty();
    emit rowsReset();
    emit recordCountChanged(RecordCount());
    return true;
}

void TKVTable::deleteCurrent()
{
    const qint64 deleted = m_db.Execute(QStringLiteral("DELETE FROM %1 WHERE rowid = ?1 AND %2 = ?2")
                                            .arg(QuoteIdentifier(m_schema.Name()), QuoteIdentifier(RowVersionColumn)),
                                        {m_current.RowId(), m_current.Version()});
    if (deleted == 0)
        throwRecordChanged();
}

bool TKVTable::AssignToAll(const QString &name, const QVariant &value)
{
    requireWritable();
    if (!checkBrowseMode())
        return false;
    const int field = storedField(name);
    const QVariant stored = m_schema.Field(field).ToStorage(value);
    if (!runWithErrorEvent([&] { assignToAll(field, stored); }, OnEditError))
        return false;
    const bool filtered = std::find(m_condition.fields.begin(), m_condition.fields.end(), field) != m_condition.fields.end();
    const bool ordered = m_index->fields.contains(m_schema.Field(field).name, Qt::CaseInsensitive);
    if (filtered || ordered) {
        Refresh();
    } else {
        // Rows and order stay; only the records are read again.
        emit rowsAboutToBeReset();
        m_cache.clear();
        const int row = m_row;
        m_row = -2;
        setCurrent(row);
        emit rowsReset();
    }
    return true;
}

void TKVTable::assignToAll(int field, const QVariant &stored)
{
    TKVTransaction transaction(m_db);
    // A loop of edits would find another user's change of a record it had shown.
    if (m_row >= 0)
        verifyVersion(m_current);
    for (const qint64 rowId : m_cache.keys())
        verifyVersion(*m_cache.object(rowId));
    const QString column = QuoteIdentifier(m_schema.Field(field).name);
    const QString version = QuoteIdentifier(RowVersionColumn);
    m_db.Execute(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = %3 + 1 WHERE (%4) AND %2 %5 ?")
                     .arg(QuoteIdentifier(m_schema.Name()), column, version, m_condition.sql,
                          m_db.Dialect().DiffersOperator()),
                 QVariantList{stored} + m_condition.params + QVariantList{stored});
    transaction.Commit();
}

// --- filter, index, search ---

void TKVTable::SetFilter(const QString &text)
{
    if (!checkBrowseMode())
        return;
    TKVCondition condition = CompileFilter(text, m_schema);
    m_filterText = text.trimmed().isEmpty() ? QString() : text;
    m_condition = std::move(condition);
    m_filterStale = true;
    resetRows(0, 0);
}

bool TKVTable::SetIndexName(const QString &name)
{
    const TKVIndexDef *index = m_schema.FindIndex(name);
    if (!index)
        return false;
    if (!Active()) {
        m_index = index; // the order Open reads
        return true;
    }
    // A pending edit whose post was given up keeps the old order.
    if (!checkBrowseMode())
        return true;
    m_index = index;
    m_keyStatement.reset();
    m_seekStatements.clear();
    m_orderStale = true;
    resetRows(m_current.RowId(), 0);
    return true;
}

QString TKVTable::IndexName() const
{
    return m_index->name;
}

bool TKVTable::Locate(const QStringList &fields, const QVariantList &values, TKVLocateOptions options)
{
    if (!checkBrowseMode() || fields.size() != values.size())
        return false;
    // The values in the form they are stored in.
    TKVRecord probe(m_schema);
    for (int i = 0; i < fields.size(); ++i)
        probe.SetValue(fields[i], values[i]);

    QStringList terms{QLatin1Char('(') + m_condition.sql + QLatin1Char(')')};
    QVariantList params = m_condition.params;
    for (const QString &name : fields) {
        const int field = m_schema.FieldIndex(name);
        const TKVFieldDef &def = m_schema.Field(field);
        QString column = QuoteIdentifier(def.name);
        if (!def.IsText()) {
            const QVariant value = probe.StorageValue(field);
            terms << (value.isNull() ? column + QStringLiteral(" IS NULL") : column + QStringLiteral(" = ?"));
            if (!value.isNull())
                params << value;
            continue;
        }
        QString value = probe.Value(field).toString();
        column = def.ComparableSql();
        if (options.testFlag(TKVLocateOption::CaseInsensitive)) {
            column = FoldFunctionName + QLatin1Char('(') + column + QLatin1Char(')');
            value = value.toCaseFolded();
        }
        if (options.testFlag(TKVLocateOption::PartialKey)) {
            column = QStringLiteral("substr(%1, 1, ?)").arg(column);
            params << qlonglong(value.size());
        }
        terms << column + QStringLiteral(" = ?");
        params << value;
    }
    TKVStatement statement = m_db.Prepare(QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY %3 LIMIT 1")
                                              .arg(QuoteIdentifier(m_schema.Name()),
                                                   terms.join(QStringLiteral(" AND ")),
                                                   m_schema.OrderBySql(*m_index, m_db.Dialect())));
    statement.BindAll(params);
    if (!statement.Step())
        return false;
    const int row = rowOf(statement.Column(0).toLongLong());
    if (row < 0)
        return false;
    setCurrent(row);
    m_bof = m_eof = false;
    return true;
}

void TKVTable::Refresh()
{
    requireActive();
    m_orderStale = m_filterStale = true;
    resetRows(m_current.RowId(), std::max(m_row, 0));
}
