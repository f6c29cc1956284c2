#pragma once
// German text rules for the engine, registered on every connection:
//   collation GERMAN   orders as a German user expects (Müller beside Muller,
//                      Özil before Zander), case-sensitive; used by the indexes
//   function KVFOLD(x) folds case including umlauts, for case-insensitive search
// Both are single-threaded: the collator is shared and not thread-safe.

#include <QString>

struct sqlite3;

inline const QString GermanCollationName = QStringLiteral("GERMAN");
inline const QString FoldFunctionName = QStringLiteral("KVFOLD");

void RegisterGermanText(sqlite3 *db);

// The same comparison in C++, for sorting lists outside the engine.
int CompareGerman(const QString &left, const QString &right);
