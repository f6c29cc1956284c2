#pragma once
// A hidden folder beside a file being written, for the parts it is made of:
// on the same file system and with the same access rights as the result, so
// that the parts of pupils' forms never lie in a shared temporary folder. The
// folder goes when the object goes; the folders of runs that were killed are
// removed by the next run into the same folder.

#include <QString>
#include <QTemporaryDir>

class KVPartFolder
{
public:
    // A folder ".<file name>.parts-<process id>-XXXXXX" beside `file` (KVProcessLives.h).
    explicit KVPartFolder(const QString &file);

    bool isValid() const { return m_folder.isValid(); }
    QString errorString() const { return m_folder.errorString(); }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
};
