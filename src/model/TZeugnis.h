#pragma once
// The grades record of a pupil, kept in the blob field "Zensuren": the header
// "SLBE_GS_NI:1" and an ordered list of entries. Several entries may share a
// code; lookups find the last one. Columns are numbered 1 to 4 ("3.1" to "4.2").

#include "model/KVFieldAccess.h"
#include "model/TFach.h"

#include <QByteArray>
#include <QList>
#include <QString>

class TZeugnis
{
public:
    static const QString Header;

    // The 28 entries of a complete record, all values empty.
    static TZeugnis BlankGradesRecord();

    const QList<TFach> &entries() const { return m_entries; }

    // Appends the entries of a stored record. False when the data do not start
    // with the header; a damaged tail keeps the entries read before it.
    bool LoadFromStream(const QByteArray &stream);
    QByteArray SaveToStream() const;

    int IndexOfCode(const QString &code) const;
    QString ValueOf(const QString &code, int column) const;
    int AddEntry(const QString &code, const QString &kind, const QString &value1 = {},
                 const QString &value2 = {}, const QString &value3 = {}, const QString &value4 = {});
    // Updates the last entry with the code or appends one. A value "NULL"
    // keeps the stored value, so one half-year can be written alone.
    int SetEntry(const QString &code, const QString &kind, const QString &value1,
                 const QString &value2, const QString &value3, const QString &value4);

    QString AbsenceTotal(int column) const;
    QString AbsenceText(int column) const;
    double GradeAverage(int column) const;
    double GradeAverageAll() const;
    double CoreAverage(int column) const;
    double CoreAverageAll() const;

private:
    int absenceDays(const QString &code, int column) const;

    QList<TFach> m_entries;
};

// Writes a blank grades record into the field "Zensuren" of a new pupil.
void WriteBlankGradesRecord(const TKVFieldWriter &writeField);
