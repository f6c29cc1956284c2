#include "document/KVPdfExport.h"

#include "core/KVOutputGuard.h"
#include "core/KVPrompt.h"
#include "document/KVDocument.h"
#include "document/KVPageLayout.h"

#include <QDateTime>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

// Passes what the PDF writer writes on to the file and keeps its end, where
// the trailer is that the document information is appended to.
class KVPdfSink : public QIODevice
{
public:
    explicit KVPdfSink(QIODevice &file)
        : m_file(file)
    {
        open(QIODevice::WriteOnly);
    }

    bool isSequential() const override { return true; }
    qint64 written() const { return m_written; }
    QByteArray tail() const { return m_tail.right(kTailSize); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        const qint64 done = m_file.write(data, length);
        if (done != length)
            return -1;
        m_written += length;
        // Trimmed only now and then: the writer sends many small pieces.
        m_tail.append(data, length);
        if (m_tail.size() > 4 * kTailSize)
            m_tail.remove(0, m_tail.size() - kTailSize);
        return length;
    }

private:
    static constexpr qsizetype kTailSize = 4096;
    QIODevice &m_file;
    qint64 m_written = 0;
    QByteArray m_tail;
};

namespace {

QPageLayout pageLayout(const QSizeF &twips)
{
    const QSizeF points = twips / 20.0;
    const bool landscape = points.width() > points.height();
    const QSizeF portrait = landscape ? points.transposed() : points;
    return QPageLayout(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// A PDF text string that holds any character: UTF-16 in hex.
QByteArray pdfText(const QString &text)
{
    QByteArray utf16("\xFE\xFF", 2);
    for (const QChar ch : text) {
        utf16.append(char(ch.unicode() >> 8));
        utf16.append(char(ch.unicode() & 0xFF));
    }
    return '<' + utf16.toHex().toUpper() + '>';
}

} // namespace

KVPdfExport::KVPdfExport(const QString &fileName, const QString &producer)
    : m_producer(producer)
    , m_file(std::make_unique<TKVOutputFile>(fileName))
{
    if (!m_file->open(QIODevice::WriteOnly)) {
        fail(writeError(m_file->errorString()));
        return;
    }
    m_sink = std::make_unique<KVPdfSink>(*m_file);
    m_writer = std::make_unique<QPdfWriter>(m_sink.get());
    // Twips are the device's pixels: pages paint without scaling.
    m_writer->setResolution(1440);
}

KVPdfExport::~KVPdfExport()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
    if (m_file)
        m_file->cancelWriting();
}

QString KVPdfExport::writeError(const QString &reason)
{
    return WithReason(QStringLiteral("Die PDF-Datei kann nicht geschrieben werden."), reason);
}

bool KVPdfExport::fail(const QString &error)
{
    if (m_error.isEmpty())
        m_error = error;
    return false;
}

bool KVPdfExport::startPage(const QSizeF &paper)
{
    m_writer->setPageLayout(pageLayout(paper));
    if (m_painter)
        return m_writer->newPage() || fail(writeError());
    m_painter = std::make_unique<QPainter>();
    return m_painter->begin(m_writer.get()) || fail(writeError());
}

bool KVPdfExport::addDocument(KVDocument &document)
{
    if (!m_error.isEmpty())
        return false;
    const bool markers = document.fieldMarkersVisible();
    document.setFieldMarkersVisible(false); // markers are never printed
    const KVPageLayout layout(document);
    for (int page = 0; page < layout.pageCount() && startPage(layout.pageSize(page)); ++page) {
        layout.paintPage(*m_painter, page, KVPaintTarget::Pdf);
        ++m_pages;
    }
    document.setFieldMarkersVisible(markers);
    return m_error.isEmpty();
}

bool KVPdfExport::addPage(const QSizeF &paper, const std::function<void(QPainter &)> &paint)
{
    if (!m_error.isEmpty() || !startPage(paper))
        return false;
    paint(*m_painter);
    ++m_pages;
    return true;
}

bool KVPdfExport::finish()
{
    // A file without documents still gets its one (empty) page.
    if (!m_error.isEmpty() || (!m_painter && !startPage(QSizeF(11906, 16838))))
        return false;
    m_painter->end();
    if (!appendInfo())
        return fail(writeError());
    m_sink->close();
    if (!m_file->commit())
        return fail(writeError(m_file->errorString()));
    m_file.reset();
    return true;
}

// The PDF writer names itself as producer. An incremental update (a new
// information object and a trailer that points to it) names the program instead.
bool KVPdfExport::appendInfo()
{
    const QByteArray tail = m_sink->tail();
    static const QRegularExpression startXref(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$"));
    static const QRegularExpression size(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression root(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    const QString text = QString::fromLatin1(tail);
    const auto xrefMatch = startXref.match(text);
    const qsizetype trailerAt = text.lastIndexOf(QLatin1String("trailer"));
    if (!xrefMatch.hasMatch() || trailerAt < 0)
        return false;
    const QString trailer = text.mid(trailerAt);
    const auto sizeMatch = size.match(trailer);
    const auto rootMatch = root.match(trailer);
    if (!sizeMatch.hasMatch() || !rootMatch.hasMatch())
        return false;

    const int object = sizeMatch.captured(1).toInt();
    const qint64 objectOffset = m_sink->written();
    QByteArray update = QByteArray::number(object) + " 0 obj\n<<\n/Producer " + pdfText(m_producer) + "\n/Creator "
                        + pdfText(m_producer) + "\n/CreationDate (D:"
                        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + ")\n>>\nendobj\n";
    const qint64 xrefOffset = objectOffset + update.size();
    update += "xref\n" + QByteArray::number(object) + " 1\n"
              + QByteArray::number(objectOffset).rightJustified(10, '0') + " 00000 n\r\n" + "trailer\n<<\n/Size "
              + QByteArray::number(object + 1) + "\n/Root " + rootMatch.captured(1).toLatin1() + "\n/Info "
              + QByteArray::number(object) + " 0 R\n/Prev " + xrefMatch.captured(1).toLatin1() + "\n>>\nstartxref\n"
              + QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return m_sink->write(update) == update.size();
}
