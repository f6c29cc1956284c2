#pragma once
// The steps of one program update without a window (the wizard shows them):
// fetch the signed control file, then download the offered files, check each
// against the checksum the control file lists, and put them in place only
// when every one is sound.

#include "updates/KVUpdateOffer.h"
#include "updates/KVUpdatePrefix.h"
#include "updates/KVUpdateSettings.h"

class TKVProgress;
struct TKVDownloadOptions;

// A failure as the wizard shows it: one of its fixed lines and the reason.
struct TKVUpdateError
{
    QString instruction;
    QString reason;
};

class TKVUpdater
{
public:
    TKVUpdater(const TKVUpdateSettings &settings, const QByteArray &publicKey, const TKVUpdateFolders &folders);

    // Fetches the control file and checks its signature.
    bool Check();
    const TKVUpdateOffer &Offer() const { return m_offer; }
    bool OffersNewerThan(const QString &installedVersion) const;

    // Downloads the files into temporary files beside their targets, checks
    // size and SHA-256, and then replaces the targets by renaming; a failed
    // check or download deletes the downloaded files and changes nothing.
    bool Install(TKVProgress &fileProgress, TKVProgress &updateProgress);

    const TKVUpdateError &Error() const { return m_error; }

private:
    bool fail(const QString &instruction, const QString &reason);
    TKVDownloadOptions downloadOptions() const;

    TKVUpdateSettings m_settings;
    QByteArray m_publicKey;
    TKVUpdateFolders m_folders;
    TKVUpdateOffer m_offer;
    TKVUpdateError m_error;
};
