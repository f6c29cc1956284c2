#pragma once
// The state of the open school, which the main window shows and every
// command asks before it runs.

#include <QString>
#include <QStringList>

struct TKVDBStatus
{
    bool Open = false;
    int RecordCount = 0; // records the filter leaves; 0 while closed
    QString DatabaseWord = QStringLiteral("Schule");
    // The first file marks a folder as a school database.
    QStringList TableFiles{QStringLiteral("Laufbahnempfehlung.dat")};
    int UserMajorVersion = 1;
    int UserMinorVersion = 4;
};

TKVDBStatus &KVDBStatus();
