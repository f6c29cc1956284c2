#include "core/KVPartFolder.h"

#include "core/KVProcessLives.h"

#include <QFileInfo>

namespace {

// Before the folder is made: what killed runs left there goes first.
QString partFolderTemplate(const QString &file)
{
    RemoveDeadParts(QFileInfo(file).absolutePath());
    return PartNameTemplate(file);
}

} // namespace

KVPartFolder::KVPartFolder(const QString &file)
    : m_folder(partFolderTemplate(file))
{
}
