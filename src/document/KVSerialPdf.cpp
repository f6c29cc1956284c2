#include "document/KVSerialPdf.h"

#include "core/KVProgress.h"
#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVPdfExport.h"
#include "document/KVPdfJoin.h"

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
{
    const int threads = qBound(1, QThread::idealThreadCount(), kMaxWorkers);
    m_workers.setMaxThreadCount(threads);
    // One part more than workers: the next part is filled while all are busy.
    m_freeParts.release(threads + 1);
    // As many parts as threads, so they all finish at about the same time.
    m_recordsPerPart = qBound(kMinRecordsPerPart, (recordCount + threads - 1) / threads, kMaxRecordsPerPart);
    if (!m_folder.isValid()) {
        m_error = KVPdfExport::writeError();
        m_failed = true;
    }
}

KVSerialPdf::KVSerialPdf(const KVDocument &templateDocument, const QString &producer, int recordCount,
                         TKVProgress &progress)
    : KVSerialPdf(templateDocument, QString(), producer, recordCount, progress)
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

QString KVSerialPdf::recordFile(int record) const
{
    return m_folder.filePath(QStringLiteral("record%1.pdf").arg(record + 1));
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
    const std::span<const QList<KVFieldAnswer>> records(part.records);
    if (m_filePerRecord) {
        for (size_t i = 0; i < records.size(); ++i) {
            if (!writeFile(merge, records.subspan(i, 1), recordFile(part.firstRecord + int(i)), part))
                break;
        }
    } else {
        writeFile(merge, records, part.fileName, part);
    }
    part.records.clear();
}

// False when writing failed (the part's error) or the run stopped.
bool KVSerialPdf::writeFile(KVSerialMerge &merge, std::span<const QList<KVFieldAnswer>> records,
                            const QString &fileName, Part &part)
{
    KVPdfExport pdf(fileName, m_producer);
    for (const QList<KVFieldAnswer> &answers : records) {
        if (stopped() || !pdf.addDocument(merge.merge(answers)))
            break;
        ++m_written;
    }
    if (!stopped() && pdf.finish()) {
        part.pages += pdf.pageCount();
        return true;
    }
    if (!pdf.errorString().isEmpty()) {
        part.error = pdf.errorString();
        m_failed = true;
    }
    return false;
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
