#pragma once
// Upkeep of a table file: creation, format check and upgrade, integrity
// check, index rebuild, compacting and the database password. Apart from
// ChangeFilePassword they work on an open connection; each change runs
// in one transaction, so a failure leaves the file as it was.

#include "core/db/KVTableProperties.h"

#include <QString>
#include <QStringList>

class TKVDatabase;
class TKVTableSchema;

// Table, indexes and properties of a new file.
void CreateTable(const TKVDatabase &db, const TKVTableSchema &schema, const TKVTableProperties &properties);

// False when the file holds the table in an older layout (or not at all).
bool IsCurrentFormat(const TKVDatabase &db);
// Whether the file holds the table at all (an empty file does not).
bool HasTable(const TKVDatabase &db, const QString &table);
// Rebuilds the table in the current layout: fields of the schema that the old
// table has are taken over by name, the others start empty; the indexes are
// created anew; user version, locale and description are kept.
void UpgradeTable(const TKVDatabase &db, const TKVTableSchema &schema);

// Whether the table has its row version (RowVersionColumn). Files of older
// versions get it at their next writable open (TKVTable::Open).
bool HasRowVersion(const TKVDatabase &db, const QString &table);
// Adds what is missing of the row version: the column, which starts at 0, and
// the trigger that counts it up on every change of a row whose statement does
// not do so itself (SQL of other parts, older program versions).
void AddRowVersion(const TKVDatabase &db, const QString &table);
// Creates the schema's indexes that the file lacks (files of older versions
// get them at their next writable open, TKVTable::Open), in one transaction.
void AddMissingIndexes(const TKVDatabase &db, const TKVTableSchema &schema);

// The engine's findings; empty when the file is sound.
QStringList CheckIntegrity(const TKVDatabase &db);
// Drops every index of the table and creates the schema's indexes again, also
// needed when the German collation of the system has changed.
void RebuildIndexes(const TKVDatabase &db, const TKVTableSchema &schema);
// Rewrites the file without free pages.
void Compact(const TKVDatabase &db);

// Sets, changes (both passwords given) or removes (empty new password) the
// password of a closed file. The file is written anew beside the old one and
// then put in its place; on any failure the old file stays as it was, and the
// file written beside it is removed.
void ChangeFilePassword(const QString &fileName, const QString &oldPassword, const QString &newPassword);

// Removes what an operation on the file left beside it when the program was
// stopped in the middle (a copy written without a password, say). Never the
// engine's own journal of the file, which it needs to recover.
void RemoveSideFiles(const QString &fileName);
