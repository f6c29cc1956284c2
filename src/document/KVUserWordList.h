#pragma once
// The user's own words for spell checking: a UTF-8 text file, one word a line.
// Every change is written at once and atomically, so a word the user added is
// never lost by a crash and a failed write leaves the former list in place.

#include <QSet>
#include <QString>
#include <QStringList>

class KVUserWordList
{
public:
    // Reads the file; a missing file is an empty list. A file that is not
    // UTF-8 (an older list written by Windows) is read as Windows-1252.
    explicit KVUserWordList(const QString &fileName);

    QString fileName() const { return m_fileName; }
    const QStringList &words() const { return m_words; }
    bool contains(const QString &word) const { return m_index.contains(word); }

    // Both write the file; false (after telling the user) when it cannot be
    // written. The list in memory holds the change either way.
    bool add(const QString &word);
    bool setWords(const QStringList &words);

    // A word the list can hold: not empty, no blank or line break inside.
    static bool isStorable(const QString &word);

private:
    void take(const QStringList &words);
    bool save() const;

    QString m_fileName;
    QStringList m_words;
    QSet<QString> m_index;
};
