/*
 * Sends forms to printers and into PDF files. PrintJob wraps one QPainter over a paged device. It
 * sets each page's paper from the form, begins the painter for the first page, asks for newPage
 * for each later one, and must be closed with end(). TKVFormOutput prints the shown document as
 * one job. For a run over the table it uses either one shared job or one job per pupil. PDF and
 * ZIP output is delegated to TKVFormPdf and TKVPupilPdfZip. Each failure stores its message
 * through fail(), and m_pages keeps the page count of the last output.
 */
#include "forms/KVFormOutput.h"

#include "core/KVProgress.h"
#include "core/db/KVTable.h"
#include "document/KVDocument.h"
#include "document/KVMerge.h"
#include "document/KVPageLayout.h"
#include "document/KVPdfExport.h"
#include "document/KVTwips.h"
#include "forms/Formulardaten.h"
#include "forms/KVFormPdf.h"
#include "forms/KVFormReport.h"
#include "forms/KVPupilPdfZip.h"
#include "model/kvSchueler.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <optional>

namespace {

// The form's paper, edge to edge: printers keep their unprintable margins to
// themselves, the form's own margins are in its pages. A4 and Letter are
// recognised as such so that the printer takes its own paper of that size.
QPageLayout paperLayout(const QSizeF &twips)
{
    // Sizes are converted from twips to points. A page wider than it is tall is passed to
    // QPageSize upright and marked Landscape, so FuzzyMatch can still recognise a standard paper
    // size.
    const QSizeF points = twips / KVTwips::PerPoint;
    const bool landscape = points.width() > points.height();
    QPageLayout layout(QPageSize(landscape ? points.transposed() : points, QPageSize::Point, QString(),
                                 QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    // FullPageMode lets painting start at the paper's edge rather than inside the printer's
    // margins.
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

// One print job: a painter over the printer from the first page to end().
class PrintJob
{
public:
    explicit PrintJob(QPagedPaintDevice &printer)
        : m_printer(printer)
    {
    }

    int pages() const { return m_pages; }

    bool print(KVDocument &document)
    {
        // The marker setting is saved and restored, so the screen keeps its state after printing.
        const bool markers = document.fieldMarkersVisible();
        document.setFieldMarkersVisible(false); // markers never go on paper
        const KVPageLayout layout(document);
        bool going = true;
        // The loop stops at the first page the printer refuses. Pages already painted stay
        // counted.
        for (int page = 0; going && page < layout.pageCount(); ++page) {
            going = startPage(layout.pageSize(page));
            if (going) {
                const QRectF paper(0, 0, m_printer.width(), m_printer.height());
                layout.paintPage(m_painter, page, paper, KVPaintTarget::Printer);
                ++m_pages;
            }
        }
        document.setFieldMarkersVisible(markers);
        return going;
    }

    // Ending is needed only when a page was begun; a job that painted nothing counts as ended
    // successfully.
    bool end() { return !m_painter.isActive() || m_painter.end(); }

private:
    bool startPage(const QSizeF &paper)
    {
        // A printer that cannot change paper within a job keeps its own;
        // the page is then scaled onto it.
        m_printer.setPageLayout(paperLayout(paper));
        // The first page begins the painter, which opens the job; every later page asks the device
        // for a new page.
        if (m_painter.isActive())
            return m_printer.newPage();
        return m_painter.begin(&m_printer);
    }

    QPagedPaintDevice &m_printer;
    QPainter m_painter;
    int m_pages = 0;
};

} // namespace

TKVFormOutput::TKVFormOutput(TKVFormReport &report, TKVTable &pupils, const QString &producer)
    : m_report(report)
    , m_pupils(pupils)
    , m_producer(producer)
{
}

// Always returns false, so callers can write "ok || fail(message)" and keep the message only on
// failure.
bool TKVFormOutput::fail(const QString &error)
{
    m_error = error;
    return false;
}

bool PrintDocument(KVDocument &document, QPagedPaintDevice &printer)
{
    PrintJob job(printer);
    const bool printed = job.print(document);
    // end() is evaluated first, so the painter is closed even when printing failed.
    return job.end() && printed;
}

bool TKVFormOutput::PrintCurrent(QPagedPaintDevice &printer)
{
    PrintJob job(printer);
    const bool printed = job.print(m_report.Document());
    m_pages = job.pages();
    // m_pages holds the pages painted even when the job failed.
    return (job.end() && printed) || fail(printError());
}

bool TKVFormOutput::PrintAll(QPagedPaintDevice &printer, bool oneJob, TKVProgress &progress)
{
    progress.start(QString(), m_pupils.RecordCount() + 2);
    progress.step(1);
    bool printed = true;
    // Without a template (the assessment list, or nothing loaded) only the shown document is
    // printed, once.
    if (!m_report.Template()) {
        printed = PrintCurrent(printer);
    } else {
        KVSerialMerge form(*m_report.Template());
        TKVFormFieldResolver resolver(m_report.Record());
        std::optional<PrintJob> shared;
        // The shared job sits in an optional, so it is constructed only for oneJob and can be
        // ended after the loop.
        if (oneJob)
            shared.emplace(printer);
        m_pages = 0;
        int done = 0;
        bool going = true;
        // The loop stops on a printing failure or when a progress step returns false. The table is
        // moved back to its first record afterwards in either case.
        for (m_pupils.First(); printed && going && !m_pupils.Eof(); m_pupils.Next()) {
            // The pupil is loaded from the current record before merging, so fields that depend on
            // sex match this pupil.
            KVSchueler().FillPupilFromRecord(m_report.Record());
            KVDocument &filled = form.merge(resolver);
            if (shared) {
                printed = shared->print(filled);
            } else {
                PrintJob own(printer);
                // A per-pupil job is ended at once and its pages are added to the total. A shared
                // job counts its own pages across all pupils.
                printed = own.print(filled) && own.end();
                m_pages += own.pages();
            }
            going = progress.step(++done + 1);
        }
        if (shared) {
            // The shared job is ended even after a failure, and its page total replaces m_pages.
            printed = shared->end() && printed;
            m_pages = shared->pages();
        }
        m_pupils.First();
    }
    progress.finish();
    // A stop requested through the progress leaves printed true, so the call reports success.
    return printed || fail(printError());
}

bool TKVFormOutput::WriteCurrentPdf(const QString &fileName)
{
    KVPdfExport pdf(fileName, m_producer);
    // finish() runs only when adding the document succeeded; the page count is read either way.
    const bool written = pdf.addDocument(m_report.Document()) && pdf.finish();
    m_pages = pdf.pageCount();
    return written || fail(pdf.errorString());
}

bool TKVFormOutput::WriteAllPdf(const QString &fileName, TKVProgress &progress)
{
    // Without a template, the shown document is written as a single PDF file.
    if (!m_report.Template())
        return WriteCurrentPdf(fileName);
    TKVFormPdf pdf(*m_report.Template());
    const bool written = pdf.Write(m_pupils, m_report.Record(), fileName, m_producer, progress);
    m_pages = pdf.PageCount();
    return written || fail(pdf.ErrorString());
}

bool TKVFormOutput::WritePupilZip(const QString &fileName, TKVProgress &progress)
{
    // A template is required; without one no ZIP is written, and the error text comes from
    // TKVPupilPdfZip.
    if (!m_report.Template())
        return fail(TKVPupilPdfZip::writeError());
    TKVPupilPdfZip zip(*m_report.Template());
    const bool written = zip.Write(m_pupils, m_report.Record(), fileName, m_producer, progress);
    // The ZIP writer gives no page count here, so the count is reset to zero.
    m_pages = 0;
    return written || fail(zip.ErrorString());
}
