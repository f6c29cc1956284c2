/*
 * Runs the upkeep of one school folder: a repair in three steps, each under its own wait text, and
 * a delete. The delete counts as done only when the folder is gone afterwards.
 */
#include "safety/KVSchoolUpkeep.h"

#include "core/KVPaths.h"
#include "core/KVPrompt.h"
#include "model/Data.h"

#include <QFileInfo>

bool RepairSchool(TdmData &data, const QString &folder)
{
    KVPrompt().showWaitInfo(QStringLiteral("Datenbankreparatur: Schritt 1 von 3"));
    data.RepairStudentTable(folder);
    KVPrompt().showWaitInfo(QStringLiteral("Datenbankreparatur: Schritt 2 von 3"));
    // Only this second pass decides the result; the first pass's return value is dropped.
    const bool sound = data.RepairStudentTable(folder);
    KVPrompt().showWaitInfo(QStringLiteral("Datenbankreparatur: Schritt 3 von 3"));
    const bool compacted = data.OptimizeStudentTable(folder);
    KVPrompt().hideWaitInfo();
    return sound && compacted;
}

bool DeleteSchool(const QString &folder)
{
    ClearReadOnlyTree(folder);
    DeleteToRecycleBin(folder);
    return !QFileInfo::exists(folder);
}
