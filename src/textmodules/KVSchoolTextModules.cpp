#include "textmodules/KVSchoolTextModules.h"

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVSchoolFiles.h"
#include "model/Data.h"
#include "textmodules/KVTextbau.h"

#include <QFileInfo>

namespace {

void loadForSchool(const QString &schoolFolder)
{
    TKVTextbausteine &modules = KVTextbausteine();
    const QString ownFile = JoinPath(schoolFolder, SchoolTextModulesFile);
    const QString existing = RealFileName(ownFile);
    if (!existing.isEmpty()) {
        modules.SetFileName(JoinPath(schoolFolder, existing));
        modules.Load();
        return;
    }
    modules.SetFileName(JoinPath(KVProg().ProgramFolder(), SchoolTextModulesFile));
    modules.Load();
    modules.SetFileName(ownFile);
}

} // namespace

void LoadTextModulesWithSchools(TdmData &data)
{
    QObject::connect(&data, &TdmData::schoolFilesLoading, &data, &loadForSchool);
}
