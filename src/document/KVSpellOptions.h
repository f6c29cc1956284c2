#pragma once
// What the spell checker leaves alone; kept in the program settings in the
// section "KVSRechtschreibung".

class TKVSettingsStore;

struct KVSpellOptions
{
    bool ignoreCapitals = true;   // "HS", "GY": abbreviations rather than words
    bool ignoreWithDigits = true; // "3b", "F3b"

    static KVSpellOptions read(const TKVSettingsStore &store);
    // Writes and flushes; false when the store cannot be written.
    bool write(TKVSettingsStore &store) const;

    bool operator==(const KVSpellOptions &) const = default;
};
