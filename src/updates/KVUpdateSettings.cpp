/*
 * Builds the update addresses from the configured server and reads the [Update] settings, while
 * the signing key and the package-manager test come from values fixed at build time.
 */
#include "updates/KVUpdateSettings.h"

#include "core/KVProg.h"
#include "core/KVSettingsStore.h"
#include "updates/KVUpdateBuild.h"

#include <QDir>

namespace {

const QString kUpdate = QStringLiteral("Update");

} // namespace

QUrl TKVUpdateSettings::ControlFile() const
{
    return server.resolved(QUrl(QStringLiteral("/software/updates/DAZ_update.inf")));
}

QUrl TKVUpdateSettings::FormCollection(const QString &name) const
{
    return server.resolved(QUrl(QStringLiteral("/software/download/fm_daz1/") + name + QStringLiteral(".kvz")));
}

TKVUpdateSettings TKVUpdateSettings::Read(const TKVSettingsStore &store)
{
    TKVUpdateSettings settings;
    settings.server = QUrl(store.ReadString(kUpdate, QStringLiteral("Server"), MakerWebsite()));
    // A Zeitlimit of 0 or below becomes 1 second.
    settings.timeoutSeconds = qMax(1, store.ReadInteger(kUpdate, QStringLiteral("Zeitlimit"), 30));
    return settings;
}

QByteArray UpdatePublicKey()
{
    return QByteArray::fromHex(QByteArrayLiteral(KV_UPDATE_PUBLIC_KEY));
}

bool UpdatesFromPackageManager(const QString &programFolder)
{
    return QDir::cleanPath(programFolder) == QDir::cleanPath(QStringLiteral(KV_PACKAGE_BINDIR));
}
