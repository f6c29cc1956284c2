#include "document/KVSerialPdf.h"

#include "core/KVOutputGuard.h"
#include "core/KVProgress.h"
#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVPdfExport.h"
#include "document/KVPdfJoin.h"

#include <QFile>
#include <QThread>

namespace {

// A part holds the answers of at most this many records, which bounds the
// memory of long runs, and at least this many, as every part embeds its own fonts.
constexpr int kMaxRecordsPerPart = 500;
constexpr int kMinRecordsPerPart = 16;
// Every worker holds its own documents and fonts; this bounds them on large machines.
constexpr int kMaxWorkers = 8;
// While the caller waits for the workers, the progress hears of them this often (ms).
constexpr int kProgressInterval = 50;

} // namespace

KVSerialPdf::KVSerialPdf(const KVDocument &templateDocument, const QString &fileName, const QString &producer,
                         int recordCount, TKVProgress &progress)
    : m_requests(templateDocument)
    , m_template(KVDocumentIO::write(templateDocument, KVDocumentFormat::Native))
    , m_templateFile(templateDocument.fileName())
    , m_fileName(fileName)
    , m_producer(producer)
    , m_progress(progress)
    , m_folder(fileName)
{
    const int threads = qBound(1, QThread::idealThreadCount(), kMaxWorkers);
    m_workers.setMaxThreadCount(threads);
    // One part more than workers: the next part is filled while all are busy.
    m_freeParts.release(threads + 1);
    // As many parts as threads, so they all finish at about the same time.
    m_recordsPerPart = qBound(kMinRecordsPerPart, (recordCount + threads - 1) / threads, kMaxRecordsPerPart);
    if (const QString refusal = OutputTargetRefusal(fileName, m_templateFile); !refusal.isEmpty()) {
        m_error = KVPdfExport::writeError(refusal);
        m_failed = true;
    } else if (!m_folder.isValid()) {
        m_error = KVPdfExport::writeError(m_folder.errorString());
        m_failed = true;
    }
}

KVSerialPdf::KVSerialPdf(const KVDocument &templateDocument, const QString &producer, int recordCount,
                         TKVProgress &progress, const QString &partsBeside)
    : KVSerialPdf(templateDocument, partsBeside, producer, recordCount, progress)
{
    m_filePerRecord = true;
}

KVSerialPdf::~KVSerialPdf()
{
    m_cancelled = true;
    m_workers.waitForDone();
}

bool KVSerialPdf::stopped() const
{
    return m_failed || m_cancelled;
}

bool KVSerialPdf::reportProgress()
{
    if (!m_progress.step(m_written))
        m_cancelled = true;
    return !stopped();
}

bool KVSerialPdf::startPart()
{
    while (!m_freeParts.tryAcquire(1, kProgressInterval)) {
        if (!reportProgress())
            return false;
    }
    m_parts.push_back(std::make_unique<Part>());
    m_filling = m_parts.back().get();
    m_filling->fileName = m_folder.filePath(QStringLiteral("%1.pdf").arg(m_parts.size()));
    m_filling->firstRecord = m_added;
    return true;
}

bool KVSerialPdf::add(KVDataFieldResolver &resolver)
{
    if (stopped() || (!m_filling && !startPart()))
        return false;
    m_filling->records.append(m_requests.resolve(resolver));
    ++m_added;
    if (m_filling->records.size() >= m_recordsPerPart)
        submit();
    return reportProgress();
}

void KVSerialPdf::submit()
{
    Part *part = m_filling;
    m_filling = nullptr;
    m_workers.start([this, part] {
        write(*part);
        m_freeParts.release();
    });
}

// Runs on a worker thread: everything it lays out and paints is its own.
void KVSerialPdf::write(Part &part)
{
    if (stopped())
        return;
    KVDocument form;
    if (!KVDocumentIO::read(m_template, form)) {
        part.error = KVPdfExport::writeError();
        m_failed = true;
        return;
    }
    form.setFileName(m_templateFile);
    KVSerialMerge merge(form);
    KVPdfExport pdf(part.fileName, m_producer);
    QList<int> recordPages;
    for (const QList<KVFieldAnswer> &answers : std::as_const(part.records)) {
        const int before = pdf.pageCount();
        if (stopped() || !pdf.addDocument(merge.merge(answers)))
            break;
        recordPages.append(pdf.pageCount() - before);
        ++m_written;
    }
    part.records.clear();
    if (!stopped() && pdf.finish()) {
        part.pages = pdf.pageCount();
        // The part's fonts are embedded once and shared by its records' files.
        if (m_filePerRecord && !splitPart(part, recordPages))
            m_failed = true;
    } else if (!pdf.errorString().isEmpty()) {
        part.error = pdf.errorString();
        m_failed = true;
    }
}

bool KVSerialPdf::splitPart(Part &part, const QList<int> &recordPages)
{
    QStringList files;
    for (int i = 0; i < recordPages.size(); ++i)
        files.append(recordFile(part.firstRecord + i));
    const bool split = KVPdfJoin::split(part.fileName, recordPages, files, part.error);
    QFile::remove(part.fileName); // only its records' files are needed
    return split;
}

QString KVSerialPdf::recordFile(int record) const
{
    return m_folder.filePath(QStringLiteral("record%1.pdf").arg(record + 1));
}

bool KVSerialPdf::finish()
{
    // An empty run still gets its file, with one empty page.
    if (!m_filePerRecord && m_parts.empty() && !stopped())
        startPart();
    if (m_filling && !stopped())
        submit();
    while (!m_workers.waitForDone(kProgressInterval))
        reportProgress();
    reportProgress();
    QStringList files;
    m_pages = 0;
    for (const auto &part : m_parts) {
        if (!part->error.isEmpty() && m_error.isEmpty())
            m_error = part->error;
        files.append(part->fileName);
        m_pages += part->pages;
    }
    if (stopped())
        return false;
    if (!m_filePerRecord)
        return KVPdfJoin::join(files, m_fileName, m_error);
    for (int record = 0; record < m_added; ++record)
        m_recordFiles.append(recordFile(record));
    return true;
}
