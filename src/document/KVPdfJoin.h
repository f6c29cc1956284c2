#pragma once
// Joins PDF files written by KVPdfExport into one: the pages of every file in
// the given order, with the catalog and document information of the first.
// Every file keeps its own objects (its fonts included), renumbered behind
// those of the files before it. Or splits one such file into files of
// consecutive pages, each with what its pages use: a file per pupil shares
// the fonts that were embedded once for many.
//
// Meant for the program's own files: cross-reference tables (incremental
// updates included) and page trees that pass nothing on to their pages.

#include <QList>
#include <QString>
#include <QStringList>

namespace KVPdfJoin {

// False with the reason in error when a file cannot be read or the joined
// file cannot be written; an earlier file of that name then stays as it was.
bool join(const QStringList &parts, const QString &fileName, QString &error);

// parts[i] gets the next pageCounts[i] pages, with the catalog and document
// information of the file. False with the reason in error when the file
// cannot be read, the counts do not add up to its pages, or a part cannot be
// written; parts are files of the caller's temporary folder, written directly.
bool split(const QString &fileName, const QList<int> &pageCounts, const QStringList &parts, QString &error);

} // namespace KVPdfJoin
