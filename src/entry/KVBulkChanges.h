#pragma once
// Changes of many pupils at once. Each runs as one statement inside one
// transaction with its values bound: all records change, or on an error none.
// Errors come as TKVDbError. The caller re-reads the student table afterwards.

#include <QString>
#include <QVariant>

class TKVDatabase;

// "<alle>" as the class: every class of the school year.
inline const QString AllClasses = QStringLiteral("<alle>");

// The pupils of one school year, or of one class of it. An empty school year
// or class means the pupils without one.
struct TKVPupilGroup
{
    QString schoolYear;
    QString klasse = AllClasses;
};

// `field` := `value` for every pupil of the group, stored as the table stores
// it (empty text as NULL, text cut to the field's size). Unlike a post
// through the table cursor, the save rules of single records do not apply.
void SetFieldOfGroup(const TKVDatabase &db, const QString &field, const QVariant &value, const TKVPupilGroup &group);

void DeleteSchoolYear(const TKVDatabase &db, const QString &schoolYear);
