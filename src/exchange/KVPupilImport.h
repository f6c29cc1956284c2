#pragma once
// The writing side of every pupil import: one transaction over the open
// school, so that an import that fails, is cancelled or is refused halfway
// changes nothing. The student table's filter is removed and its new-record
// and save rules (TdmData) apply to every row.
//
//   TKVPupilImport import(dmData(), TKVPupilMatch::NameBirthDateThenName);
//   for (...) { import.Open(name, vorname, birthDate); import.Set("Klasse", k); import.Post(); }
//   import.Commit();
//
// Pupils are matched through an index of the stored names built once at the
// start (and kept up to date while rows are written), and rows are written
// with prepared statements rather than through the table cursor, so that a
// file of many pupils is fast; the cursor reads the table again at Commit.

#include "core/KVDate.h"
#include "core/db/KVRecord.h"
#include "core/db/KVStatement.h"
#include "core/db/KVTransaction.h"
#include "exchange/KVImportCounts.h"
#include "model/KVFieldAccess.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <optional>

class TdmData;
class TKVProgress;

enum class TKVPupilMatch {
    NameBirthDateThenName, // equal name, first name and birth date; else equal name and first name
    NameBirthDate,         // only equal name, first name and birth date
    NameBirthDateIfKnown,  // equal name, first name and birth date where the birth date is known; else equal name and first name
};

class TKVPupilImport
{
public:
    TKVPupilImport(TdmData &data, TKVPupilMatch match);
    // Without Commit everything written is taken back and the table read again.
    ~TKVPupilImport();
    TKVPupilImport(const TKVPupilImport &) = delete;
    TKVPupilImport &operator=(const TKVPupilImport &) = delete;

    // Starts the record of the matching pupil (counted as updated) or a new
    // record with the table's defaults (counted as inserted). Names are
    // compared without regard to case.
    void Open(const QString &name, const QString &vorname, TKVDate birthDate);
    // The record's fields; values are stored as the table stores them (text cut to the field's size).
    void Set(const QString &field, const QVariant &value);
    QVariant Value(const QString &field) const;
    // Stores the record; throws TKVExchangeError when it cannot be stored.
    void Post();
    void Skip() { ++m_counts.skipped; }

    // Advances the progress; throws TKVExchangeError when the user cancelled.
    static void Step(TKVProgress &progress, int position);

    void Commit();
    const TKVImportCounts &Counts() const { return m_counts; }

    // A day number that can be a birth date: the first days of 1900 stand for "no date" in old files.
    static bool KnownBirthDate(TKVDate date) { return date > 10; }

private:
    static QString fullKey(const QString &name, const QString &vorname, TKVDate birthDate);
    static QString nameKey(const QString &name, const QString &vorname);
    void loadIndex();
    void indexRow(qint64 rowId, const QString &name, const QString &vorname, TKVDate birthDate);
    qint64 findRow(const QString &name, const QString &vorname, TKVDate birthDate) const;
    void readRecord(qint64 rowId);
    int fieldIndex(const QString &field) const;
    TKVFieldWriter recordWriter();

    TdmData &m_data;
    TKVPupilMatch m_match;
    std::optional<TKVTransaction> m_transaction;
    QHash<QString, QList<qint64>> m_rows;      // key → row numbers in table order
    QHash<qint64, QStringList> m_keysOfRow;    // row number → its keys
    mutable QHash<QString, int> m_fieldIndexes;       // field name as the import spells it → its number
    void update();

    std::optional<TKVStatement> m_read, m_insert;
    std::map<QString, TKVStatement> m_updates; // by the changed fields: imports change the same few
    TKVRecord m_record;
    TKVRecord m_stored; // the record as read
    TKVImportCounts m_counts;
    bool m_committed = false;
};
