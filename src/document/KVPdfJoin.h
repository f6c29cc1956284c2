#pragma once
// Joins PDF files written by KVPdfExport into one: the pages of every file in
// the given order, with the catalog and document information of the first.
// Every file keeps its own objects (its fonts included), renumbered behind
// those of the files before it.
//
// Meant for the program's own files: cross-reference tables (incremental
// updates included) and page trees that pass nothing on to their pages.

#include <QString>
#include <QStringList>

namespace KVPdfJoin {

// False with the reason in error when a file cannot be read or the joined
// file cannot be written; an earlier file of that name then stays as it was.
bool join(const QStringList &parts, const QString &fileName, QString &error);

} // namespace KVPdfJoin
