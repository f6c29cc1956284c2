/*
 * Saves form documents, and decides when a saved template also needs a copy in the school's own
 * templates folder. save reports a failure to the user itself and gives the caller only false.
 * ownCopyFor combines the delivered-template check with a comparison of the file's folder against
 * the forms folder.
 */
#include "forms/KVFormFiles.h"

#include "core/KVPaths.h"
#include "core/KVPrompt.h"

#include <QDir>
#include <QFileInfo>

namespace KVFormFiles {

bool save(const KVDocument &document, const QString &fileName, KVDocumentFormat format)
{
    QString error;
    if (KVDocumentIO::saveFile(document, fileName, format, &error))
        return true;
    // The reason text filled in by saveFile is attached to the message shown.
    KVPrompt().message(WithReason(QStringLiteral("Die Datei ") + fileName
                                      + QStringLiteral(" konnte nicht gespeichert werden."),
                                  error),
                       {}, TKVPromptIcon::Error);
    return false;
}

bool isDeliveredTemplate(const QString &fileName)
{
    // Only the bare file name is looked up among the program's resources under ":/forms/", so the
    // folder part of fileName plays no part.
    return QFileInfo::exists(QStringLiteral(":/forms/") + QFileInfo(fileName).fileName());
}

QString ownTemplatesFolder(const QString &schoolFolder)
{
    return JoinPath(schoolFolder, QStringLiteral("Eigene Vorlagen"));
}

QString ownCopyFor(const QString &fileName, const QString &formsFolder, const QString &schoolFolder)
{
    const QFileInfo file(fileName);
    // No copy is wanted for an empty school folder, for a name that is not delivered, or for a
    // file outside the forms folder. The folders are compared as QDir objects, not as raw strings.
    if (schoolFolder.isEmpty() || !isDeliveredTemplate(file.fileName())
        || QDir(file.absolutePath()) != QDir(formsFolder))
        return {};
    return JoinPath(ownTemplatesFolder(schoolFolder), file.fileName());
}

} // namespace KVFormFiles
