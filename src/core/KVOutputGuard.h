#pragma once
// Files the user asks for (PDFs, archives, exports, lists, backups) never take
// the place of the program's own data: a target inside a school's folder, onto
// a file of the data folder itself, or onto the file the run is reading is
// refused. The save dialogs and every writer of such files ask here.

#include <QSaveFile>
#include <QString>

// The German message for a refused target; empty when the target may be
// written. reading: the file the output is made from, if any.
QString OutputTargetRefusal(const QString &target, const QString &reading = {});

// A file written for the user: as QSaveFile, but open() refuses a target
// that OutputTargetRefusal refuses, with its message as the error text.
class TKVOutputFile : public QSaveFile
{
public:
    explicit TKVOutputFile(const QString &name, const QString &reading = {});
    bool open(OpenMode mode) override;

private:
    QString m_reading;
};
