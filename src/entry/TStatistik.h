#pragma once
// The nationality list of "Statistik.txt" in the program's own files folder, an INI file
// with the sections "Staaten", "Fremdsprachen" and "Muttersprachen" of lines
// code=name#number. The data sheet takes the pupil's Staat from "Staaten";
// the other two sections are read but used by no window.

#include <QList>
#include <QString>

class TStatistik
{
public:
    struct Entry
    {
        QString Code;
        QString Value; // name + "#" + number
        // The value up to its first "#".
        QString Name() const;
    };

    static const QString FileName;

    TStatistik();

    // A missing file or an empty section gives the built-in default.
    void LoadFromFile(const QString &fileName);

    const QList<Entry> &Staaten() const { return m_staaten; }
    const QList<Entry> &Fremdsprachen() const { return m_fremdsprachen; }
    const QList<Entry> &Muttersprachen() const { return m_muttersprachen; }

private:
    QList<Entry> m_staaten;
    QList<Entry> m_fremdsprachen;
    QList<Entry> m_muttersprachen;
};

// The nationality list of the run.
TStatistik &Statistik();

// At start: puts the delivered "Statistik.txt" into the program's own files
// folder (TKVProg::OwnFilesFolder) when none is there (a school's own list is
// never replaced), then reads it; where the folder cannot take it, the
// delivered list is read directly.
void LoadStatistik(const QString &folder);
