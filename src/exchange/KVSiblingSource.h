#pragma once
// Where the sibling programs of the family keep their schools: a data folder
// with one sub-folder per school, each holding "schueler.dat" (table
// "schueler") and, for the report-card programs, "zeugnisse.dat" (table
// "zeugnisse"), SQLite files opened through the database layer.
// docs/exchange.md lists the fields the imports rely on.

#include <QString>
#include <QStringList>

class TKVProg;

struct TKVSiblingProgram
{
    QString productName;  // "KVS Duzudizoruda 7", also its settings key and folder name
    QString shortName;    // "SZ7", in the dialog's labels
    bool reportCards;     // a report-card program (else the pupil-file program)
    bool recommendation;  // its pupils carry the recommendation fields (version 7)
    QString notFoundText; // shown when its data folder does not exist
};

const TKVSiblingProgram &SiblingZeugnis(int version); // 5, 6 or 7
const TKVSiblingProgram &SiblingSchuelerdatei();

// The sibling's data folder from its per-user settings ("Datei": "DO",
// "Datenordner") and its registered program file, with a trailing separator.
// Empty after showing the program's not-found message when it does not exist.
QString LocateSiblingDataFolder(const TKVSiblingProgram &program);
// The folder the settings point to, whether it exists or not.
QString SiblingDataFolder(const TKVSiblingProgram &program);

// The schools of a data folder: its sub-folders by name, without "backup" and "Backup".
QStringList SiblingSchools(const QString &dataFolder);

// The password the report-card programs key their files with: the user's
// database password followed by their two-character suffix, or their
// default password when the user gives none. Both are settings
// ("Datenaustausch": "Kennwortzusatz", "Standardkennwort") with the values
// those programs use. The pupil-file program takes the password unchanged.
QString SiblingPassword(const TKVProg &prog, const TKVSiblingProgram &program, const QString &entered);
