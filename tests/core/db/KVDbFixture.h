#pragma once
// Small school files for the database tests.

#include "core/db/KVDatabase.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

class TKVTable;

// Creates the student table in a new file; returns its path.
QString CreateSchoolFile(const QString &folder, const QString &password = {});

// Stores one row exactly as given (no normalisation): keys are field names.
void InsertRow(const TKVDatabase &db, const QVariantMap &values);

// The Name of every row of the table in its current order.
QStringList NamesInOrder(TKVTable &table);

// Makes another connection give up waiting for a lock quickly.
void ShortenBusyTimeout(const TKVDatabase &db);
