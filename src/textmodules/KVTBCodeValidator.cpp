#include "textmodules/KVTBCodeValidator.h"

#include "textmodules/KVTBCodes.h"

QValidator::State TKVTBCodeValidator::validate(QString &input, int &pos) const
{
    QString kept;
    int keptBeforeCursor = 0;
    for (int i = 0; i < input.size(); ++i) {
        if (!IsModuleCodeCharacter(input[i]))
            continue;
        kept.append(input[i]);
        if (i < pos)
            ++keptBeforeCursor;
    }
    input = kept;
    pos = keptBeforeCursor;
    return Acceptable;
}
