#pragma once
// What an import did, for its closing message.

#include <QString>

struct TKVImportCounts
{
    int inserted = 0;
    int updated = 0;
    int skipped = 0;

    // The closing message: the heading, then one line each for the inserted,
    // updated and left-out rows, named as the import names them.
    QString Text(const QString &heading, const QString &rows, const QString &leftOutRows) const
    {
        return QStringLiteral("%1\r\n\r\n%2  %3 eingefügt\r\n%4  %3 aktualisiert\r\n%5  unbrauchbare %6 ausgelassen\r\n")
            .arg(heading)
            .arg(inserted)
            .arg(rows)
            .arg(updated)
            .arg(skipped)
            .arg(leftOutRows);
    }
};
