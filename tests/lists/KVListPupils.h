#pragma once
// Replaces the pupils of an open school by rows given as field → value.

#include "core/db/KVDatabase.h"

#include <QStringList>
#include <QUuid>
#include <QVariantHash>

using TKVPupilRow = QVariantHash;

inline void ReplacePupils(const TKVDatabase &db, const QList<TKVPupilRow> &pupils)
{
    db.Execute(QStringLiteral("DELETE FROM laufbahnempfehlung"));
    for (TKVPupilRow pupil : pupils) {
        pupil.insert(QStringLiteral("ID"), QUuid::createUuid().toString());
        QStringList marks;
        QVariantList values;
        for (auto it = pupil.cbegin(); it != pupil.cend(); ++it) {
            marks << QStringLiteral("?");
            values << it.value();
        }
        db.Execute(QStringLiteral("INSERT INTO laufbahnempfehlung (%1) VALUES (%2)")
                       .arg(pupil.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                   values);
    }
}
