// Fuzz target for the reading side of the XML imports: any bytes are either
// refused with a German message or give pupils whose every value (dates,
// numbers, the Base64 photo, the grades of a report card) is read or refused
// with one.

#include "exchange/KVExchangeError.h"
#include "exchange/KVXmlGrades.h"
#include "exchange/KVXmlPupil.h"
#include "exchange/KVXmlTree.h"
#include "model/TZeugnis.h"

#include <cstdint>
#include <cstdlib>

namespace {

void readPupil(const TKVXmlNode &node)
{
    const TKVXmlPupil pupil(node);
    for (const char *name : {"Geburtsdatum", "Einschuldatum", "Zugangdatum"})
        pupil.Date(QString::fromLatin1(name));
    for (const char *name : {"SNR", "Stufe"})
        pupil.Number(QString::fromLatin1(name));
    for (const char *name : {"Name", "Vorname", "Bemerkung", "Bemerkungen", "Klasse"})
        pupil.Text(QString::fromLatin1(name));
    if (pupil.Has(QStringLiteral("Bild")))
        pupil.Photo();
    if (const TKVXmlNode *faecher = node.Child(QStringLiteral("Faecher"))) {
        TZeugnis grades;
        for (int halfYear = 1; halfYear <= 4; ++halfYear)
            MergeXmlGrades(grades, *faecher, halfYear);
        TZeugnis copy;
        if (!copy.LoadFromStream(grades.SaveToStream()))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        // As the import reads: the recommendation part is left out before parsing.
        const TKVXmlNode root = ParseXml(bytes, {QStringLiteral("Deredozidivozidivevirev")});
        for (const char *list : {"Schueler", "Zeugnisse"})
            if (const TKVXmlNode *pupils = root.Child(QString::fromLatin1(list)))
                for (const TKVXmlNode &pupil : pupils->children)
                    try {
                        readPupil(pupil);
                    } catch (const TKVExchangeError &error) {
                        if (error.Message().isEmpty())
                            std::abort();
                    }
    } catch (const TKVExchangeError &error) {
        if (error.Message().isEmpty())
            std::abort();
    }
    return 0;
}
