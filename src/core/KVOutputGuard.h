#pragma once
// Files the user asks for (PDFs, archives, exports, lists, backups) never take
// the place of the program's own data: a target inside a school's folder, onto
// a file of the data folder itself, or onto the file the run is reading is
// refused. The save dialogs and every writer of such files ask here.
// A school's forms and letterhead belong in its folder: for them only the
// school's data files there are refused.

#include <QFile>
#include <QIODevice>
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

// A file written for the user that appears whole or not at all: written as
// a hidden part beside the target (KVProcessLives.h), put on the disk and
// then renamed over the target by commit(). A part left by a killed run goes
// with the next output into that folder; an earlier file stays as it was
// until commit() succeeds. open() refuses a target that OutputTargetRefusal
// refuses, with its message as the error text.
class TKVOutputFile : public QIODevice
{
public:
    explicit TKVOutputFile(const QString &name, const QString &reading = {});
    ~TKVOutputFile() override; // without commit(): the part goes

    QString fileName() const { return m_fileName; }
    bool isSequential() const override { return true; }

    bool open(OpenMode mode) override; // write-only
    bool flush();
    // Puts the part in the target's place; false when any write failed.
    bool commit();
    void cancelWriting();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool fail(const QString &error);

    QString m_fileName;
    QString m_reading;
    QFile m_part;
    bool m_failed = false;
};
