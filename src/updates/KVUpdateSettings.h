#pragma once
// Where program updates and form collections come from, and the key that
// signs the updates.

#include <QByteArray>
#include <QString>
#include <QUrl>

class TKVSettingsStore;

struct TKVUpdateSettings
{
    QUrl server;             // [Update] Server: the maker's web server
    int timeoutSeconds = 30; // [Update] Zeitlimit: a silent server is given up after this long

    // The control file below the server; downloads stay on the server's host.
    QUrl ControlFile() const;
    // A form collection by its name ("DAZ1-12").
    QUrl FormCollection(const QString &name) const;

    static TKVUpdateSettings Read(const TKVSettingsStore &store);
};

// The public key that update control files are signed with (32 bytes), built
// into the program; empty when the build has none, and then no update is trusted.
QByteArray UpdatePublicKey();

// True when the program lies where the system's package manager installs it:
// it is updated there, never by replacing its files.
bool UpdatesFromPackageManager(const QString &programFolder);
