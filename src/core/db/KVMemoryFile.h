#pragma once
// A database file that lives in this process's memory only: for tables that
// must never lie on a disk in clear, such as a class's pupils on their way
// into or out of a class file. The engine reaches it through a file layer of
// our own that keeps every file it opens (the database, its journal, its
// scratch files) in memory, and asks the system's layer only for randomness,
// sleep and time.

#include <QByteArray>
#include <QString>

class TKVMemoryFile
{
public:
    // A file with this content (empty: a new database).
    explicit TKVMemoryFile(const QByteArray &content = {});
    ~TKVMemoryFile(); // the file goes, with any journal of it
    TKVMemoryFile(const TKVMemoryFile &) = delete;
    TKVMemoryFile &operator=(const TKVMemoryFile &) = delete;

    // The name to open with TKVOpenOptions::inMemory set.
    QString Name() const { return m_name; }
    // The file's bytes as the last connection left them.
    QByteArray Content() const;

    // The engine's name of the file layer.
    static const char *FileLayerName();

private:
    QString m_name;
};
