#pragma once
// Where the program keeps what spell checking needs, for both variants:
// - the user's own words, a UTF-8 word list "<user name>_sp.adl": beside the
//   program ("..\Rechtschreibung\" of the program folder) on a USB stick, else
//   in "Kavel Software\Rechtschreibung\" of the user's application data;
// - the options: the file "KVSRechtschreibung.cfg" in the program folder on a
//   USB stick, else the user's settings, section "KVSRechtschreibung";
// - the German dictionary (de_DE.aff/.dic): searched in the folder of the
//   word list, the spell folder, the program folder and, outside Windows, the
//   system's dictionary folders.

#include <QString>
#include <QStringList>

#include <memory>

class KVSpellChecker;
class TKVProg;
class TKVSettingsStore;

QString SpellUserWordsFile(const TKVProg &prog);
QStringList SpellDictionaryFolders(const TKVProg &prog);
std::unique_ptr<TKVSettingsStore> OpenSpellSettings(const TKVProg &prog);

// The spell checker of this run, made for KVProg() on first use.
KVSpellChecker &KVRechtschreibung();
