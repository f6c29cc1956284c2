#include "textmodules/KVSchoolTextModules.h"

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "model/Data.h"
#include "textmodules/KVTextbau.h"

#include <QFileInfo>

namespace {

const QString kFileName = QStringLiteral("textbausteine.tbs");

void loadForSchool(const QString &schoolFolder)
{
    TKVTextbausteine &modules = KVTextbausteine();
    const QString ownFile = JoinPath(schoolFolder, kFileName);
    const QString existing = RealFileName(ownFile);
    if (!existing.isEmpty()) {
        modules.SetFileName(JoinPath(schoolFolder, existing));
        modules.Load();
        return;
    }
    modules.SetFileName(JoinPath(KVProg().ProgramFolder(), kFileName));
    modules.Load();
    modules.SetFileName(ownFile);
}

} // namespace

void LoadTextModulesWithSchools(TdmData &data)
{
    QObject::connect(&data, &TdmData::schoolFilesLoading, &data, &loadForSchool);
}
