#pragma once
// A form filled for every pupil that the student table's filter leaves, one
// PDF file per pupil, all in one ZIP file: schools send the forms to the
// parents one by one. The pages are laid out and painted on worker threads
// (KVSerialPdf). The ZIP file appears only when everything was written; until
// then an earlier file of that name stays as it was. Afterwards the table
// stands on the first pupil.

#include "model/KVFieldAccess.h"

#include <QString>
#include <QStringList>

class KVDocument;
class TKVProgress;
class TKVTable;

class TKVPupilPdfZip
{
public:
    explicit TKVPupilPdfZip(const KVDocument &form);

    // False when no pupil is selected, a file could not be written
    // (ErrorString, a German sentence, the system's reason in brackets) or the
    // progress asked to stop (ErrorString empty); no file is left behind then.
    bool Write(TKVTable &pupils, const TKVFieldReader &record, const QString &zipFile, const QString &producer,
               TKVProgress &progress);

    // The PDF files in the written ZIP file, one per pupil.
    int FileCount() const { return m_files; }
    QString ErrorString() const { return m_error; }

    // What the user is told when the ZIP file cannot be written.
    static QString writeError() { return QStringLiteral("Die ZIP-Datei kann nicht geschrieben werden."); }

private:
    const KVDocument &m_form;
    int m_files = 0;
    QString m_error;
};

// The name of a pupil's PDF file in the ZIP file: "Klasse_Name_Vorname.pdf",
// empty parts left out ("Schüler.pdf" when all are empty). A name must be
// usable on every file system the parents may unpack to, Windows' being the
// strictest: \ / : * ? " < > | and control characters become "_", runs of
// blanks one blank, blanks around a part and dots or blanks at the end of the
// name go, and a device name (CON, NUL, COM1, ...) gets a "_" appended.
// Letters stay as they are (umlauts included); entries are stored in UTF-8.
QString PupilPdfFileName(const QString &klasse, const QString &name, const QString &vorname);
// A file name of texts joined by separator, each made usable as above.
QString PortableFileName(const QStringList &texts, QChar separator, const QString &extension);

// The names in their order, each name that an earlier one already took
// (letter case aside, as on Windows) numbered before its extension:
// "4a_Meyer_Lena.pdf", "4a_Meyer_Lena_2.pdf", "4a_Meyer_Lena_3.pdf". The
// first keeps its name, so a single pupil's file is never numbered.
QStringList NumberDuplicateFileNames(const QStringList &fileNames);
