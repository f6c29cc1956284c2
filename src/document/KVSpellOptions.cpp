/*
 * Loads and saves the spell checker's two ignore switches in one settings section. read falls back
 * to the struct's own defaults for keys that are not stored; write stores both keys and then
 * flushes.
 */
#include "document/KVSpellOptions.h"

#include "core/KVSettingsStore.h"

namespace {
const QString kSection = QStringLiteral("KVSRechtschreibung");
const QString kCapitals = QStringLiteral("GrossbuchstabenIgnorieren");
const QString kDigits = QStringLiteral("ZiffernIgnorieren");
} // namespace

KVSpellOptions KVSpellOptions::read(const TKVSettingsStore &store)
{
    // A default-constructed instance supplies the fallbacks, so the default values are defined
    // only in the header's initialisers.
    const KVSpellOptions defaults;
    KVSpellOptions options;
    options.ignoreCapitals = store.ReadBool(kSection, kCapitals, defaults.ignoreCapitals);
    options.ignoreWithDigits = store.ReadBool(kSection, kDigits, defaults.ignoreWithDigits);
    return options;
}

bool KVSpellOptions::write(TKVSettingsStore &store) const
{
    store.WriteBool(kSection, kCapitals, ignoreCapitals);
    store.WriteBool(kSection, kDigits, ignoreWithDigits);
    return store.Flush();
}
