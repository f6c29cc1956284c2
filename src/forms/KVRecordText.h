#pragma once
// The current student record as forms read it: text columns as text, date
// columns as dates, and any column in its standard text form.

#include "core/KVDate.h"
#include "model/KVFieldAccess.h"

#include <QString>

#include <optional>

class TKVRecordText
{
public:
    explicit TKVRecordText(TKVFieldReader reader);

    // Empty for an empty column. Both throw std::out_of_range for a column
    // the record does not have, so the field asking keeps its text.
    QString Text(const QString &column) const;
    TKVDate Date(const QString &column) const;
    // A time of day in a Qt time format ("hh:mm"); empty for an empty column.
    QString TimeText(const QString &column, const QString &format) const;

    // The value as text (name found without regard to case): numbers in
    // decimal, dates "dd.mm.yyyy", times "hh:mm:ss", booleans "True"/"False".
    // No text for a column the record does not have, nor for the picture
    // and the grades record, whose bytes are no text.
    std::optional<QString> ColumnText(const QString &column) const;

private:
    QVariant value(const QString &column) const;

    TKVFieldReader m_reader;
};
