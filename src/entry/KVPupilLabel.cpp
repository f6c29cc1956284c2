/*
 * Joins the current record's Name, Vorname and Klasse fields; a missing field adds an empty piece,
 * not a gap in the separators.
 */
#include "entry/KVPupilLabel.h"

#include "core/db/KVTable.h"

QString PupilLabel(const TKVTable &table)
{
    auto field = [&table](const char *name) { return table.FieldValue(QLatin1String(name)).toString(); };
    return field("Name") + QStringLiteral(", ") + field("Vorname") + QStringLiteral("  ") + field("Klasse")
        + QStringLiteral("  ");
}
