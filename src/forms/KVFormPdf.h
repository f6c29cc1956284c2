#pragma once
// A form filled for every pupil that the student table's filter leaves, in
// the table's order, written into one PDF file. The pupils' answers are read
// here; the pages are laid out and painted on worker threads (KVSerialPdf).
// Afterwards the table stands on the first pupil.

#include "model/KVFieldAccess.h"

#include <QString>

class KVDocument;
class TKVProgress;
class TKVTable;

class TKVFormPdf
{
public:
    explicit TKVFormPdf(const KVDocument &form);

    // False when the file could not be written (ErrorString) or the progress
    // asked to stop; no file is left behind then.
    bool Write(TKVTable &pupils, const TKVFieldReader &record, const QString &fileName, const QString &producer,
               TKVProgress &progress);

    int PageCount() const { return m_pages; }
    QString ErrorString() const { return m_error; }

private:
    const KVDocument &m_form;
    int m_pages = 0;
    QString m_error;
};
