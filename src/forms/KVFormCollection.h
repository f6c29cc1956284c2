#pragma once
// A form collection (".kvz"): a ZIP file whose comment starts with the field
// "DAZ1-Formulare", holding templates and optionally the letterhead files
// "Formularkopf.stv", "Briefkopf.stv" and "Zeugniskopf.stv" in any folder of
// the archive. Entries are installed under their file names alone. A
// collection with an entry that points outside its folder ("..", an absolute
// path, a drive letter) is refused as a whole, before anything is written.
// Files that exist already are replaced only when the user agrees.

#include "core/KVZip.h"

#include <QString>
#include <QStringList>

class TKVFormCollection
{
public:
    // Opens and checks the collection; false after telling the user.
    bool Open(const QString &fileName);

    // Extracts every entry except "Formularkopf.stv" into the forms folder and
    // reports how many templates came; the number of files written (-1 when
    // an error ended the step, after telling the user).
    int InstallForms(const QString &formsFolder);
    // Extracts the letterhead files into the school's folder; when one came,
    // ownFormHeader is switched on and the user told where to find it.
    int InstallLetterheads(const QString &schoolFolder, bool &ownFormHeader);

private:
    struct Entry
    {
        int index;
        QString fileName;
    };

    int extract(const QList<Entry> &entries, const QString &folder);

    TKVZipReader m_zip;
    QString m_fileName;
    QList<Entry> m_entries;
};
