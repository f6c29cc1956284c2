#pragma once
// A cursor over one table, as a data-aware table gives it: the rows of the
// current filter in the order of the current index, a current record, and
// editing with events. It keeps only row numbers (every row in the index's
// order, and which rows pass the filter) and reads records on demand through
// a small cache, so large tables stay fast.
//
//   table.Open();  table.SetIndexName("ixName");  table.SetFilter("M=True");
//   for (table.First(); !table.Eof(); table.Next()) ... table.FieldValue("Name")
//   table.Edit(); table.SetFieldValue("Klasse", "4a"); table.Post();
//
// Every write is a transaction of its own. A loop that changes many records
// belongs inside one TKVTransaction, which then holds them all (and is fast).
// Edit, Post and Delete compare the row version with the one read: a row
// changed by another connection gives RecordChanged (8708) and is not
// overwritten. A failed Post leaves the stored row as it was and the record
// in editing. A writable Open gives a table of an older file its row version.
//
// The database must stay open while the table is open.

#include "core/db/KVFilter.h"
#include "core/db/KVRecord.h"
#include "core/db/KVStatement.h"

#include <QCache>
#include <QFlags>
#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

class TKVDatabase;
class TKVDbError;
struct TKVIndexDef;
class TKVTableSchema;

enum class TKVTableState { Inactive, Browse, Edit, Insert };

// What an error event decides: let the error through, give up silently, or
// run the failed step again.
enum class TKVErrorAction { Fail, Abort, Retry };

enum class TKVLocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(TKVLocateOptions, TKVLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKVLocateOptions)

class TKVTable : public QObject
{
    Q_OBJECT
public:
    TKVTable(const TKVDatabase &db, const TKVTableSchema &schema, QObject *parent = nullptr);
    ~TKVTable() override;

    const TKVTableSchema &Schema() const { return m_schema; }

    // --- events, installed by the owner ---
    std::function<void(TKVTable &)> OnNewRecord;   // fill defaults of a new record
    std::function<void(TKVTable &)> BeforePost;    // normalise before storing
    std::function<bool(TKVTable &)> BeforeDelete;  // false cancels silently
    std::function<void(TKVTable &)> BeforeClose;   // e.g. post a pending edit
    std::function<void(TKVRecord &)> OnCalcFields; // fill the calculated fields
    std::function<TKVErrorAction(TKVTable &, const TKVDbError &)> OnPostError;
    std::function<TKVErrorAction(TKVTable &, const TKVDbError &)> OnEditError; // edit and delete

    // --- open and close ---
    void Open();
    // Runs BeforeClose, cancels what is still being edited, forgets filter and index.
    void Close();
    bool Active() const { return m_state != TKVTableState::Inactive; }
    TKVTableState State() const { return m_state; }
    bool ReadOnly() const;

    // --- navigation; a pending edit is posted first ---
    int RecordCount() const { return int(m_keys.size()); }
    bool IsEmpty() const { return m_keys.empty(); }
    // The current row from 0; -1 when there is none.
    int CurrentRow() const { return m_row; }
    void First();
    void Last();
    void Next();
    void Prior();
    void MoveTo(int row);
    // Bof after First or a Prior on the first row, Eof after Last or a Next on
    // the last row; both on an empty table.
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }

    // --- fields of the current record (the edit buffer while editing) ---
    // Without a current record: a record of empty fields (RowId 0).
    const TKVRecord &Record() const;
    QVariant FieldValue(const QString &name) const;
    // Only while editing or inserting, only stored fields.
    void SetFieldValue(const QString &name, const QVariant &value);
    // Any row without moving, for list views: the edit buffer for the row being edited.
    QVariant Value(int row, int field);

    // --- editing; false when an event gave up ---
    // False without a current record: editing never makes one.
    bool Edit();
    void Insert();
    bool Post();
    void Cancel();
    bool Delete();
    // What a loop of Edit, SetFieldValue and Post over every record of the
    // filter does, in one statement: records that hold the value already stay
    // as they are, and a shown record that another user changed since is
    // reported through OnEditError first (BeforePost does not run). False when
    // the event gave up. The records are read again, the rows too when the
    // filter or the index reads the field.
    bool AssignToAll(const QString &name, const QVariant &value);

    // --- filter, index, search ---
    // Throws TKVDbError(InvalidFilter) and keeps the old filter for a text
    // that cannot be understood; the empty text removes the filter. Goes to
    // the first record. The rows come from the order read last (Open,
    // SetIndexName, Refresh) and this table's own writes.
    void SetFilter(const QString &text);
    QString Filter() const { return m_filterText; }
    // "" is the primary index. False for a name the table does not have; the
    // index stays as it was. The current record stays current. Before Open it
    // chooses the order that Open reads (Close forgets it).
    bool SetIndexName(const QString &name);
    QString IndexName() const;
    // The first record in the current order whose fields equal the values;
    // false (and no move) when there is none.
    bool Locate(const QStringList &fields, const QVariantList &values, TKVLocateOptions options = {});
    // Reads rows and order again, e.g. after SQL changes or another
    // connection's writes; the current record stays current where it still is.
    void Refresh();

signals:
    void rowsAboutToBeReset();
    void rowsReset();
    void rowChanged(int row);
    void currentRowChanged(int row);
    void recordCountChanged(int count);
    // Browse, Edit, Insert or Inactive was entered; a new record has its defaults by then.
    void stateChanged(TKVTableState state);
    // Another user has changed the table and committed (server schools only,
    // TKVDatabase::WatchChanges); Refresh shows it.
    void changedByAnotherUser();

private:
    void requireActive() const;
    void requireWritable() const;
    bool checkBrowseMode();
    void loadKeys();
    void loadOrder();
    void loadFilterRows();
    bool passesFilter(qint64 rowId) const;
    void setFilterRow(qint64 rowId, bool passes);
    void updateFilterRow(qint64 rowId);
    void resetRows(qint64 keepRowId, int fallbackRow);
    void placeRow(const TKVRecord &record, bool inserted);
    std::optional<int> seekPosition(const TKVRecord &record);
    int orderPosition(const TKVRecord &record);
    void setCurrent(int row);
    int rowOf(qint64 rowId) const;
    std::optional<TKVRecord> readRecord(qint64 rowId);
    const TKVRecord &cachedRecord(int row);
    int storedField(const QString &name) const;
    QString versionSql() const;
    void verifyVersion(const TKVRecord &seen);
    [[noreturn]] void throwRecordChanged() const;
    bool runWithErrorEvent(const std::function<void()> &step,
                           const std::function<TKVErrorAction(TKVTable &, const TKVDbError &)> &event);
    void writeEdit();
    void writeInsert();
    void deleteCurrent();
    void assignToAll(int field, const QVariant &stored);

    const TKVDatabase &m_db;
    const TKVTableSchema &m_schema;
    TKVTableState m_state = TKVTableState::Inactive;
    std::vector<qint64> m_order; // every row in the order of the index
    bool m_orderStale = true;
    std::vector<qint64> m_keys;  // the rows of m_order that pass the filter
    int m_row = -1;
    bool m_bof = true;
    bool m_eof = true;
    TKVRecord m_current;  // the current row as read
    TKVRecord m_original; // the row as read at edit start
    TKVRecord m_buffer;   // the values being edited or inserted
    QCache<qint64, TKVRecord> m_cache;
    std::optional<TKVStatement> m_readStatement;
    std::optional<TKVStatement> m_keyStatement;  // the current index's fields of a row
    std::vector<TKVStatement> m_seekStatements; // the row after a key in the current index
    QString m_insertSql;
    QString m_filterText;
    TKVCondition m_condition;
    std::vector<bool> m_filterRows; // by row number: passes the filter
    bool m_filterStale = true;
    const TKVIndexDef *m_index = nullptr;
    int m_watch = 0; // of the database's changes while open
};
