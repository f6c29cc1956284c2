#pragma once
// What the form preview sends out: its document on a printer, or the form
// filled for every pupil the student table's filter leaves, on a printer or
// into one PDF file. The runs over all pupils fill their own copy of the
// template, so the document on screen stays as it is while the table moves;
// afterwards the table stands on the first pupil.
//
// Printers are QPagedPaintDevices (a QPrinter as the print dialog set it up):
// every page takes its paper size from the form and is painted edge to edge.

#include <QString>

class KVDocument;
class QPagedPaintDevice;
class TKVFormReport;
class TKVProgress;
class TKVTable;

class TKVFormOutput
{
public:
    TKVFormOutput(TKVFormReport &report, TKVTable &pupils, const QString &producer);

    // The document shown, as one print job.
    bool PrintCurrent(QPagedPaintDevice &printer);
    // The form for every pupil from the first: in one job, or one job per
    // pupil. The progress runs to n + 2, at 1 before the first pupil and one
    // step further after each. The list has no pupils' copies: it goes out once.
    bool PrintAll(QPagedPaintDevice &printer, bool oneJob, TKVProgress &progress);

    // PDF files appear only when fully written (ErrorString says why not).
    bool WriteCurrentPdf(const QString &fileName);
    bool WriteAllPdf(const QString &fileName, TKVProgress &progress);
    // One PDF file per pupil in one ZIP file; the list has none.
    bool WritePupilZip(const QString &fileName, TKVProgress &progress);

    int PageCount() const { return m_pages; }
    QString ErrorString() const { return m_error; }

    // What the user is told when the printer refuses the job.
    static QString printError() { return QStringLiteral("Das Formular konnte nicht gedruckt werden."); }

private:
    bool fail(const QString &error);

    TKVFormReport &m_report;
    TKVTable &m_pupils;
    QString m_producer;
    int m_pages = 0;
    QString m_error;
};

// One document as one print job, without its field markers; false when the printer refused it.
bool PrintDocument(KVDocument &document, QPagedPaintDevice &printer);
