#pragma once
// Writes documents into one PDF file: every page of every added document in
// order, fonts embedded as subsets, the product name as producer. The file
// appears only when finish() succeeds; until then an earlier file of that
// name stays as it was.

#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

class KVDocument;
class QPainter;
class QPdfWriter;
class TKVOutputFile;
class KVPdfSink;

class KVPdfExport
{
public:
    KVPdfExport(const QString &fileName, const QString &producer);
    ~KVPdfExport();
    KVPdfExport(const KVPdfExport &) = delete;
    KVPdfExport &operator=(const KVPdfExport &) = delete;

    // Lays the document out and appends its pages; false once writing failed.
    bool addDocument(KVDocument &document);
    // Appends one page of the paper size (twips, the device's pixels) that
    // `paint` draws; false once writing failed.
    bool addPage(const QSizeF &paper, const std::function<void(QPainter &)> &paint);
    bool finish();

    int pageCount() const { return m_pages; }
    QString errorString() const { return m_error; }

    // What the user is told when a PDF file cannot be written, with the system's reason.
    static QString writeError(const QString &reason = {});

private:
    bool fail(const QString &error);
    bool startPage(const QSizeF &paper);
    bool appendInfo();

    QString m_producer;
    std::unique_ptr<TKVOutputFile> m_file;
    std::unique_ptr<KVPdfSink> m_sink;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    int m_pages = 0;
    QString m_error;
};
