#include "forms/KVSelectionCheck.h"

#include "core/db/KVTable.h"
#include "core/db/KVTableSchema.h"
#include "document/KVDocumentIO.h"

#include <QHash>

#include <memory>

QList<TKVPupilFindings> CheckSelectedJustifications(const TKVDatabase &database, TKVTable &pupils)
{
    const TKVTableSchema &schema = pupils.Schema();
    const auto column = [&schema](const char *name) { return schema.FieldIndex(QLatin1String(name)); };
    const int idColumn = column("ID");
    const int yearColumn = column("Schuljahr");
    const int classColumn = column("Klasse");
    const int nameColumn = column("Name");
    const int firstNameColumn = column("Vorname");
    const int sexColumn = column("Geschlecht");
    const int textColumn = column("Beurteilung");

    QHash<QString, std::shared_ptr<const TKVJustificationCheck>> checks; // by school year
    QList<TKVPupilFindings> found;
    for (int row = 0; row < pupils.RecordCount(); ++row) {
        const auto text = [&pupils, row](int column) { return pupils.Value(row, column).toString(); };
        const QString justification = text(textColumn);
        if (justification.trimmed().isEmpty())
            continue;
        const QString year = text(yearColumn);
        std::shared_ptr<const TKVJustificationCheck> &check = checks[year];
        if (!check)
            check = std::make_shared<const TKVJustificationCheck>(SchoolYearFirstNames(database, year));
        TKVPupilFindings pupil{text(idColumn), text(classColumn), text(nameColumn), text(firstNameColumn), {}};
        // A stored text is finished: its last word and sentence count as written.
        pupil.findings = check->Check(KVDocumentIO::plainText(justification) + QLatin1Char('\n'), text(sexColumn),
                                      pupil.vorname);
        if (!pupil.findings.isEmpty())
            found.append(pupil);
    }
    return found;
}

QString FindingsText(const QList<TKVPupilFindings> &found, int lines)
{
    QStringList shown;
    int total = 0;
    for (const TKVPupilFindings &pupil : found) {
        for (const TKVJustificationFinding &finding : pupil.findings) {
            if (++total <= lines)
                shown << QStringLiteral("<b>") + pupil.Label().toHtmlEscaped() + QStringLiteral("</b>: ")
                             + finding.Message().toHtmlEscaped();
        }
    }
    if (total > lines)
        shown << QStringLiteral("... und %1 weitere").arg(total - lines);
    return shown.join(QStringLiteral("<br>"));
}
