#pragma once
// Files the user asks for (PDFs, archives, exports, lists, backups) never take
// the place of the program's own data: a target inside a school's folder, onto
// a file of the data folder itself, or onto the file the run is reading is
// refused. The save dialogs and every writer of such files ask here.
// A school's forms and letterhead belong in its folder: for them only the
// school's data files there are refused.

#include <QSaveFile>
#include <QString>

enum class TKVOutputKind {
    UserFile,      // PDFs, archives, exports, lists, backups: no school's folder
    SchoolDocument // forms and letterheads: a school's folder, but not its data files
};

// The German message for a refused target; empty when the target may be
// written. reading: the file the output is made from, if any.
QString OutputTargetRefusal(const QString &target, const QString &reading = {},
                            TKVOutputKind kind = TKVOutputKind::UserFile);

class TKVPrompts;

// The save dialog of an output: a refused target is named with its reason and
// the dialog comes again where the user was. Empty when it was cancelled.
struct TKVOutputQuestion
{
    QString caption;
    QString proposal;
    QString filter;
    QString *selectedFilter = nullptr; // the filter shown first, on return the one chosen
    QString reading = {};
    TKVOutputKind kind = TKVOutputKind::UserFile;
};
QString AskOutputFileName(TKVPrompts &prompts, const TKVOutputQuestion &question);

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
