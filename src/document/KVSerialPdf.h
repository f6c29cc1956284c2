#pragma once
// A template filled for many records and written into one PDF file, or
// into one PDF file per record.
//
// The answers for each record are gathered on the calling thread, where the
// program's records live. Filling, laying out and painting run on worker
// threads: each takes a run of consecutive records and writes them into a
// part file of its own; finish() joins the parts in record order. With a
// file per record, each part is split into its records' files instead, so
// the fonts are still embedded once per part. A thread works only on
// documents it made itself, so fonts and layouts never cross threads.

#include "document/KVDataFieldResolver.h"
#include "document/KVMerge.h"
#include "core/KVPartFolder.h"

#include <QByteArray>
#include <QList>
#include <QSemaphore>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <vector>

class KVDocument;
class TKVProgress;

class KVSerialPdf
{
public:
    // All records into one file. recordCount is how many records will be
    // added; the progress is told how many are written while the caller waits.
    KVSerialPdf(const KVDocument &templateDocument, const QString &fileName, const QString &producer, int recordCount,
                TKVProgress &progress);
    // Every record into a file of its own, in a hidden folder beside the file
    // the records are meant for; it lives as long as this object (recordFiles).
    KVSerialPdf(const KVDocument &templateDocument, const QString &producer, int recordCount, TKVProgress &progress,
                const QString &partsBeside);
    // Without finish(), the workers stop and the file stays as it was.
    ~KVSerialPdf();
    KVSerialPdf(const KVSerialPdf &) = delete;
    KVSerialPdf &operator=(const KVSerialPdf &) = delete;

    // Takes the resolver's answers for its current record; false once writing
    // failed or the progress asked to stop.
    bool add(KVDataFieldResolver &resolver);
    // Waits for the workers and writes the file (or the records' files);
    // false when it could not be written (errorString) or the progress asked
    // to stop.
    bool finish();

    int pageCount() const { return m_pages; }
    // With a file per record: the files in record order, once finish() succeeded.
    QStringList recordFiles() const { return m_recordFiles; }
    QString errorString() const { return m_error; }

private:
    struct Part
    {
        QString fileName;
        int firstRecord = 0;
        QList<QList<KVFieldAnswer>> records;
        int pages = 0;
        QString error;
    };

    bool startPart();
    void submit();
    void write(Part &part);
    bool splitPart(Part &part, const QList<int> &recordPages);
    QString recordFile(int record) const;
    bool reportProgress();
    bool stopped() const;

    KVMergeRequests m_requests;
    QByteArray m_template; // in the native format: every worker reads its own copy
    QString m_templateFile;
    bool m_filePerRecord = false;
    QString m_fileName;
    QString m_producer;
    TKVProgress &m_progress;
    qsizetype m_recordsPerPart = 1;

    KVPartFolder m_folder; // beside the result
    std::vector<std::unique_ptr<Part>> m_parts;
    Part *m_filling = nullptr;
    int m_added = 0;
    QThreadPool m_workers;
    QSemaphore m_freeParts; // parts that may be filled or written at the same time
    std::atomic<int> m_written{0};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_cancelled{false};

    int m_pages = 0;
    QStringList m_recordFiles;
    QString m_error;
};
