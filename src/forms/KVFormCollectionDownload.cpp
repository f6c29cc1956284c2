/*
 * Finds the folder that form collections are downloaded to and fetches one collection by its
 * number. The number is checked first, because it becomes both a file name and part of the
 * address. Then the folder is created, and the transfer is left to DownloadFile with the
 * configured timeout. Once the number passes the check, the returned struct carries the target
 * file name, even when creating the folder or downloading fails.
 */
#include "forms/KVFormCollectionDownload.h"

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "updates/KVUpdateSettings.h"

#include <QFileInfo>
#include <QRegularExpression>

QString FormDownloadFolder(const TKVProg &prog)
{
    const QString programFolder = prog.ProgramFolder();
    // The program folder is used only while it is writable; otherwise the download goes below the
    // data folder.
    if (QFileInfo(programFolder).isWritable())
        return IncludeBackslash(JoinPath(programFolder, QStringLiteral("Download")));
    return IncludeBackslash(JoinPath(prog.DataFolder(), QStringLiteral("Download")));
}

bool IsFormCollectionNumber(const QString &number)
{
    // The pattern is anchored at both ends, so a number passes only with 1 to 32 characters, all
    // from the set. An empty number fails, and so does one with a dot, slash or blank.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    return pattern.match(number).hasMatch();
}

TKVFormCollectionDownload DownloadFormCollection(const TKVUpdateSettings &settings, const QString &number,
                                                 const QString &folder)
{
    TKVFormCollectionDownload download;
    if (!IsFormCollectionNumber(number)) {
        download.result.failure = TKVDownloadFailure::Address;
        download.result.error = QStringLiteral("Die Formular-Nr. darf nur Buchstaben, Ziffern, \"-\" und \"_\" enthalten.");
        return download;
    }
    // For the number "12a" the name is "DAZ1-12a" and the file is "<folder>/DAZ1-12a.kvz".
    // FormCollection builds the address from the same name.
    const QString name = QStringLiteral("DAZ1-") + number;
    download.fileName = JoinPath(folder, name + QStringLiteral(".kvz"));
    if (!ForceFolder(folder)) {
        download.result.failure = TKVDownloadFailure::Write;
        download.result.error = QStringLiteral("Der Ordner %1 konnte nicht angelegt werden.").arg(folder);
        return download;
    }
    TKVDownloadOptions options;
    options.timeout = std::chrono::seconds(settings.timeoutSeconds);
    download.result = DownloadFile(settings.FormCollection(name), download.fileName, options);
    return download;
}
