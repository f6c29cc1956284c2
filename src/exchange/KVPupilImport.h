#pragma once
// The writing side of every pupil import: one transaction over the open
// school, so that an import that fails, is cancelled or is refused halfway
// changes nothing. The student table's filter is removed and its new-record
// and save rules apply to every row.
//
//   TKVPupilImport import(dmData(), TKVPupilMatch::NameBirthDateThenName);
//   for (...) { import.Open(name, vorname, birthDate); import.Set("Klasse", k); import.Post(); }
//   import.Commit();
//
// Pupils are matched through an index of the stored names built once at the
// start (and kept up to date while rows are written), so that a file of many
// pupils is not searched for row by row in the table.

#include "core/KVDate.h"
#include "core/db/KVTransaction.h"
#include "exchange/KVImportCounts.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class TdmData;
class TKVProgress;
class TKVTable;

enum class TKVPupilMatch {
    NameBirthDateThenName, // equal name, first name and birth date; else equal name and first name
    NameBirthDate,         // only equal name, first name and birth date
};

class TKVPupilImport
{
public:
    TKVPupilImport(TdmData &data, TKVPupilMatch match);
    // Without Commit everything written is taken back and the table read again.
    ~TKVPupilImport();
    TKVPupilImport(const TKVPupilImport &) = delete;
    TKVPupilImport &operator=(const TKVPupilImport &) = delete;

    // Puts the table on the matching pupil in edit mode (counted as updated)
    // or on a new row in insert mode (counted as inserted). Names are compared
    // without regard to case.
    void Open(const QString &name, const QString &vorname, TKVDate birthDate);
    void Set(const QString &field, const QVariant &value);
    QVariant Value(const QString &field) const;
    TKVTable &Table();
    // Stores the row; throws TKVExchangeError when it cannot be stored.
    void Post();
    void Skip() { ++m_counts.skipped; }

    // Advances the progress; throws TKVExchangeError when the user cancelled.
    static void Step(TKVProgress &progress, int position);

    void Commit();
    const TKVImportCounts &Counts() const { return m_counts; }

private:
    static QString fullKey(const QString &name, const QString &vorname, TKVDate birthDate);
    static QString nameKey(const QString &name, const QString &vorname);
    void loadIndex();
    void indexRow(const QString &id, const QString &name, const QString &vorname, TKVDate birthDate);
    QString findId(const QString &name, const QString &vorname, TKVDate birthDate) const;

    TdmData &m_data;
    TKVPupilMatch m_match;
    std::optional<TKVTransaction> m_transaction;
    QHash<QString, QStringList> m_ids;         // key → IDs in table order
    QHash<QString, QStringList> m_keysOfId;    // ID → its keys
    TKVImportCounts m_counts;
    bool m_committed = false;
};
