#pragma once
// Form collections from the maker's server: "DAZ1-" + the number the user
// typed, fetched as "<name>.kvz" into the download folder, where the file
// stays for computers without internet.

#include "updates/KVDownload.h"

#include <QString>

class TKVProg;
struct TKVUpdateSettings;

// "Download" below the program's folder; where the program lies in a folder
// the user may not write (an installed package), "Download" in its data folder.
QString FormDownloadFolder(const TKVProg &prog);

// A collection number may hold letters, digits, "-" and "_" only, so that the
// name stays one file name and one piece of the address.
bool IsFormCollectionNumber(const QString &number);

struct TKVFormCollectionDownload
{
    QString fileName;          // where the collection was saved
    TKVDownloadResult result;
};

// Downloads the collection of that number into the folder (created first).
// The earlier copy of the same collection stays until the new one is complete.
TKVFormCollectionDownload DownloadFormCollection(const TKVUpdateSettings &settings, const QString &number,
                                                 const QString &folder);
