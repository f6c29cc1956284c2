/*
 * Finds a pupil in the student table, first by a case-insensitive beginning of the name, then by
 * pupil number, and sets the matching index order on success.
 */
#include "entry/KVStudentSearch.h"

#include "core/KVPrompt.h"
#include "model/Data.h"

bool SearchStudent(TdmData &data, const QString &text)
{
    data.SetStudentFilter(QString());
    TKVTable &table = data.tbDaten();
    if (table.Locate({QStringLiteral("Name")}, {text}, TKVLocateOption::CaseInsensitive | TKVLocateOption::PartialKey)) {
        table.SetIndexName(QStringLiteral("ixName"));
        return true;
    }
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    // "0", negative numbers and texts such as "12a" skip the number search, as toInt fails or the
    // number is not above 0.
    if (isNumber && number > 0 && table.Locate({QStringLiteral("SNR")}, {number})) {
        table.SetIndexName(QStringLiteral("ixSchuelerNr"));
        return true;
    }
    KVPrompt().message(QStringLiteral("Schüler ") + text + QStringLiteral(" nicht gefunden"));
    return false;
}
