#pragma once
// Helpers of the quick entry, where modules are typed or pasted as a table.

#include <QList>
#include <QString>
#include <QStringList>

// Modules written for other programs mark placeholders with square brackets:
// the known ones are renamed, then every remaining bracket becomes an angle bracket.
QString ConvertBracketPlaceholders(QString text);

// A table as spreadsheets put it on the clipboard: cells separated by tabs,
// rows by line ends; a cell in double quotes may hold tabs, line ends (which
// become CR LF, as in module texts) and doubled quotes.
QList<QStringList> ParseTabSeparatedRows(const QString &text);
