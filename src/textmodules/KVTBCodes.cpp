#include "textmodules/KVTBCodes.h"

#include "core/KVPrompt.h"
#include "textmodules/KVTextbau.h"

bool IsModuleCodeCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u == 0xDF
           || (u >= 0xC4 && u <= 0xDC) || (u >= 0xE4 && u <= 0xFC);
}

bool IsCodeSeparator(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 9 && u <= 42) || (u >= 44 && u <= 47);
}

bool CodeIsFreeFor(const TKVTextbausteine &collection, const QString &code, const TKVTextbaustein *edited)
{
    for (int i = 0; i < collection.Count(); ++i) {
        const TKVTextbaustein &module = collection.Module(i);
        if (&module != edited && module.Code == code) {
            KVPrompt().message(QStringLiteral("Es ist bereits ein anderer Baustein mit dem Kürzel \"") + code
                               + QStringLiteral("\" vorhanden.\r\nBitte wählen Sie ein neues Kürzel oder Klicken Sie auf Abbrechen."));
            return false;
        }
    }
    return true;
}
