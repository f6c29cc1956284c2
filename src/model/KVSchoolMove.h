#pragma once
// Moves a school's pupils between its table file and a schema on a PostgreSQL
// server, all or nothing. The rows are copied in one transaction of the target
// and compared (count and every column of every row) before it commits; only
// then does the folder switch: to the server by writing server.ini and keeping
// the old table file as "<table file>.vor-server", back by writing the table
// file whole and removing server.ini. The server's schema stays on the server.

#include "core/db/KVDatabase.h"

#include <QString>

#include <functional>

class TdmData;
class TKVDbError;
class TKVProgress;

inline const QString OldTableSuffix = QStringLiteral(".vor-server");

struct TKVMoveOutcome
{
    enum Status { Done, Cancelled, Failed };
    Status status = Failed;
    int rows = 0;
    QString message; // German: what was done, or why nothing was
};

class TKVSchoolMove
{
public:
    // folder: the school's folder; data opens its table (asking for passwords).
    TKVSchoolMove(TdmData &data, const QString &folder);

    TKVMoveOutcome ToServer(const TKVServerAddress &address, TKVProgress &progress);
    TKVMoveOutcome ToFile(TKVProgress &progress);

private:
    TKVMoveOutcome run(const std::function<QString(TKVProgress &)> &move, TKVProgress &progress);

    TdmData &m_data;
    QString m_folder;
    QString m_school;
};

// Creates the student table in to (an empty file or schema) with the properties
// of from and copies every row of from into it in one transaction, which commits
// only when the copy reads back equal. The rows copied; throws TKVDbError (also
// when progress is cancelled: CopyCancelled).
int CopyStudentTable(const TKVDatabase &from, const TKVDatabase &to, TKVProgress &progress);
// Writes the student table of from into a new plain table file.
int ExportStudentTable(const TKVDatabase &from, const QString &fileName, TKVProgress &progress);
// Whether the error of CopyStudentTable is the user's cancel.
bool CopyCancelled(const TKVDbError &error);
