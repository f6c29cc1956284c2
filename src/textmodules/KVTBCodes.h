#pragma once
// Typing rules for module codes.

#include <QChar>

// A module code holds digits, ASCII letters, "_", "ß" and the letters of the
// Windows-1252 ranges 0xC4–0xDC and 0xE4–0xFC (Ä … Ü, ä … ü).
bool IsModuleCodeCharacter(QChar c);

// In the code entry, blanks, tabs, line ends and most punctuation join codes
// like "+": character codes 9 to 42 and 44 to 47.
bool IsCodeSeparator(QChar c);

class QString;
class TKVTextbausteine;
struct TKVTextbaustein;

// Codes stay unique: false, after telling the user, when a module other than
// the one being edited already has the code.
bool CodeIsFreeFor(const TKVTextbausteine &collection, const QString &code, const TKVTextbaustein *edited);
