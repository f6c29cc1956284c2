#include "textmodules/KVTBFiles.h"

#include "core/KVPrompt.h"
#include "textmodules/KVTextbau.h"

void OpenCollection(TKVTextbausteine &collection)
{
    if (!collection.Load())
        KVPrompt().message(QStringLiteral("Die Textbausteindatei \"") + collection.FileName()
                               + QStringLiteral("\" konnte nicht geöffnet werden."),
                           QString(), TKVPromptIcon::Error);
    collection.SortModules();
}

bool SaveCollection(const TKVTextbausteine &collection)
{
    return ReportSaveResult(collection.Save());
}

bool ReportSaveResult(TKVTBSaveResult result)
{
    switch (result) {
    case TKVTBSaveResult::Saved:
        return true;
    case TKVTBSaveResult::NotCreated:
        KVPrompt().message(QStringLiteral("Textbausteine konnten nicht gespeichert werden. "
                                          "(Textbausteindatei schreibgeschützt oder nicht freigegeben)"),
                           QString(), TKVPromptIcon::Error);
        return false;
    case TKVTBSaveResult::NotWritten:
    case TKVTBSaveResult::NothingToSave:
        break;
    }
    return false;
}
