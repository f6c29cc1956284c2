#pragma once
// The properties of the table file, kept in its metadata table `kv_metadata`
// (key/value rows): our own format version, the user version the program
// writes (1.4), the locale (1031, German) and a description.

#include <QString>

class TKVDatabase;

// The layout version of this program's table files; a file with another one is
// of an older format and needs UpgradeTable before it may be opened.
inline const QString CurrentFormatVersion = QStringLiteral("SQLite 1");

struct TKVTableProperties
{
    QString formatVersion = CurrentFormatVersion;
    int userMajor = 1;
    int userMinor = 4;
    int locale = 1031;
    QString description;
};

// A file without metadata gives an empty format version.
TKVTableProperties ReadTableProperties(const TKVDatabase &db);
void WriteTableProperties(const TKVDatabase &db, const TKVTableProperties &properties);
