/*
 * Writes one half-year column of a report card's grades record from the "Fach" children of a
 * "Faecher" element. A local lookup finds each subject by its "F" value, case-insensitively. Each
 * data or grade code is then set with the found text in the chosen column and kNull in the other
 * three. The codes the file has no value for are set empty in all four columns.
 */
#include "exchange/KVXmlGrades.h"

#include "exchange/KVXmlTree.h"
#include "model/TZeugnis.h"

#include <QStringList>

namespace {

const QString kNull = QStringLiteral("NULL");

} // namespace

void MergeXmlGrades(TZeugnis &grades, const TKVXmlNode &faecher, int halfYear)
{
    // Returns the trimmed text of the first "Fach" child whose "F" value matches. It returns an
    // empty string when none matches, so a subject missing from the file writes an empty value
    // into its column.
    auto fach = [&faecher](const QString &xmlName) {
        for (const TKVXmlNode &child : faecher.children)
            if (child.name.compare(QLatin1String("Fach"), Qt::CaseInsensitive) == 0
                && child.Value(QStringLiteral("F")).compare(xmlName, Qt::CaseInsensitive) == 0)
                return child.text.trimmed();
        return QString();
    };
    auto setColumn = [&](const QString &code, const QString &kind, const QString &xmlName) {
        // halfYear must be 1 to 4, because 0 or 5 would index outside this list; for halfYear 3
        // the text goes into values[2], the third column.
        QStringList values{kNull, kNull, kNull, kNull};
        values[halfYear - 1] = fach(xmlName);
        grades.SetEntry(code, kind, values[0], values[1], values[2], values[3]);
    };
    auto empty = [&](const QString &code, const QString &kind) { grades.SetEntry(code, kind, {}, {}, {}, {}); };

    const QString data = QStringLiteral("D");
    const QString grade = QStringLiteral("N");
    for (const char *code : {"Klasse", "Schuljahr", "Lehrer"})
        empty(QString::fromLatin1(code), data);
    setColumn(QStringLiteral("FTGUE"), data, QStringLiteral("FTGUE"));
    setColumn(QStringLiteral("FTG"), data, QStringLiteral("FTG"));
    setColumn(QStringLiteral("KAV"), data, QStringLiteral("Note_AV"));
    setColumn(QStringLiteral("KSV"), data, QStringLiteral("Note_SV"));
    // Record code on the left, XML subject name on the right; only "WK" is read under another
    // subject, "Note_WE".
    const QList<QPair<const char *, const char *>> gradeCodes{{"DE", "Note_DE"}, {"FS", "Note_FS"}, {"SU", "Note_SU"},
                                                              {"RE", "Note_RE"}, {"MA", "Note_MA"}, {"MU", "Note_MU"},
                                                              {"KU", "Note_KU"}, {"WK", "Note_WE"}, {"TG", "Note_TG"},
                                                              {"SP", "Note_SP"}};
    for (const auto &[code, xmlName] : gradeCodes)
        setColumn(QString::fromLatin1(code), grade, QString::fromLatin1(xmlName));
    empty(QStringLiteral("F1"), grade);
    empty(QStringLiteral("F1_Fach"), data);
    for (const char *code : {"AG", "IN", "AV", "SV", "BM"})
        empty(QString::fromLatin1(code), QStringLiteral("T"));
}
