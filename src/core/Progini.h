#pragma once
// Reading and writing the per-user settings and resolving the folders.

#include <memory>

class TKVProg;
class TKVSettingsStore;

// The settings store of the variant: the program INI file on a USB stick,
// the user's settings otherwise.
std::unique_ptr<TKVSettingsStore> OpenUserSettings(const TKVProg &prog);

void ReadSettings(TKVProg &prog);
void WriteSettings(TKVProg &prog);
// Registers the program file machine-wide (installed variant only). The
// passwords are saved by the options dialog, which reports when they cannot be.
bool RegisterProgram(TKVProg &prog);
void LocateSpellFolder(TKVProg &prog);
// Writes the delivered form templates into the forms folder, replacing
// earlier copies; errors are ignored.
void InstallStandardForms(const TKVProg &prog);
