#pragma once
// Files and folders of work in progress carry the id of the process that
// writes them: the next run removes those whose process no longer lives.
//
// Such a part of a file being written (the file itself before it takes its
// name, a folder of its pieces, a ZIP writer's scratch file) lies beside it,
// hidden, as ".<file name>.parts-<process id>-XXXXXX": on the same file
// system as the result, with its access rights, never in a shared folder.

#include <QString>
#include <QtGlobal>

bool ProcessLives(qint64 pid);

// The name of a new part of `target`, "XXXXXX" to be made unique (as
// QTemporaryFile and QTemporaryDir do with it).
QString PartNameTemplate(const QString &target);
// Removes the parts in `folder` (files and folders) whose process is dead.
void RemoveDeadParts(const QString &folder);
