#include "document/KVDataFieldName.h"

KVDataFieldName KVDataFieldName::parse(const QString &fullName)
{
    KVDataFieldName field;
    field.fullName = fullName;
    const qsizetype at = fullName.indexOf(QLatin1Char('@'));
    if (at < 0) {
        field.name = fullName;
        return field;
    }
    field.name = fullName.left(at);
    const qsizetype second = fullName.indexOf(QLatin1Char('@'), at + 1);
    field.group = fullName.mid(at + 1, second < 0 ? -1 : second - at - 1).toLower();
    return field;
}
