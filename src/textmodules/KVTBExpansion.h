#pragma once
// Placeholder expansion of the module texts that go into a pupil's text. It
// needs the pupil and school records; until the program installs it, texts
// pass unchanged.

#include <QString>

#include <functional>

class TKVTextbausteine;

using TKVPlaceholderExpansion = std::function<QString(const QString &)>;

// Installs the expansion for the rest of the run; an empty one lets texts pass.
void InstallPlaceholderExpansion(TKVPlaceholderExpansion expansion);
QString ExpandPlaceholders(const QString &text);
// The texts of a code expression (AV2+SV3+bm1), expanded.
QString ExpandCodes(const TKVTextbausteine &collection, const QString &expression);
