#pragma once
// The filter language of the student table, as the program writes it:
//
//   M=True AND (Schuljahr='2014/2015') AND (Klasse='4''b')
//   EW_SF<>HJ_SF          NOT (AM_SF='')          Stufe>=4 OR SNR=7
//
// comparisons = <> < > <= >= between fields and values (either side), AND, OR,
// NOT, parentheses, True/False, numbers, text in single quotes with a quote
// doubled inside, dates as 'yyyy-mm-dd'. Keywords and field names ignore case.
//
// It compiles to an SQL condition whose values are bound parameters; field
// names are checked against the schema, so no text of the filter reaches the
// SQL. Empty text and NULL are equal in every comparison (AM_SF='' finds the
// pupils without a registration), a boolean NULL counts as False, and a
// comparison with a NULL number or date is false (so its NOT is true). Two
// fields compared must be of the same kind (text, boolean, number or date).

#include <QString>
#include <QVariantList>

#include <vector>

class TKVTableSchema;

struct TKVCondition
{
    QString sql = QStringLiteral("1 = 1"); // true for the empty filter
    QVariantList params;               // for the ? in order
    std::vector<int> fields;           // the fields the condition reads
};

// Throws TKVDbError(InvalidFilter) with a German explanation for a text it
// cannot understand; nothing of such a text is ever run.
TKVCondition CompileFilter(const QString &text, const TKVTableSchema &schema);

// A text value as the filter language writes it: in single quotes, a quote
// inside doubled ('4''b').
QString QuotedFilterText(const QString &value);
