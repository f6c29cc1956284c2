#pragma once
// A field of a table: name, kind and, for text, its size in characters.
//
// Values as the rest of the program sees them (QVariant):
//   Text, Memo   QString        (Memo: rich text in the document format)
//   Boolean      bool
//   Integer      int
//   Date         int, a TKVDate day number (core/KVDate.h)
//   Time         double, the fraction of a day
//   Float        double
//   Blob         QByteArray
// NULL is an invalid QVariant. Empty text, an empty blob and a date below 1
// are stored as NULL, as the old engine did. A QDate or QTime given for a date
// or time is converted.

#include <QString>
#include <QVariant>

enum class TKVFieldType { Text, Memo, Boolean, Integer, Date, Time, Float, Blob };

// An identifier in double quotes, inner quotes doubled.
QString QuoteIdentifier(const QString &identifier);

struct TKVFieldDef
{
    QString name;
    TKVFieldType type = TKVFieldType::Text;
    int size = 0; // characters of a Text field, 0 otherwise

    bool IsText() const { return type == TKVFieldType::Text || type == TKVFieldType::Memo; }
    // The column as comparisons see it: a NULL text is the empty text, a NULL
    // boolean is False; other kinds stay NULL. Filters and their lookup
    // indexes use the same expression, so that the engine finds the index.
    QString ComparableSql() const;
    // A value of any convertible type as it is stored: normalised to NULL where
    // empty, text cut to the field size, numbers of the right kind.
    QVariant ToStorage(const QVariant &value) const;
    // A value read from the engine in the field's type.
    QVariant FromStorage(const QVariant &stored) const;
};
