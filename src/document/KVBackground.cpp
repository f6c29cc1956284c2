#include "document/KVBackground.h"

#include "core/KVPaths.h"
#include "document/KVDocument.h"
#include "document/KVTwips.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kTwipsPerTenthMm = KVTwips::PerCm / 100.0;

// Numbers of a variable: ";"-separated, decimal comma or point; unreadable → fallback.
double field(const QStringList &fields, int index, double fallback = 0)
{
    QString text = fields.value(index).trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? qBound(-10000.0, value, 10000.0) : fallback;
}

// Background pictures are loaded once per file version, not once per printed
// pupil, whichever thread paints the pupil's pages.
QImage loadPicture(const QString &path)
{
    static QMutex mutex;
    static QHash<QString, QPair<QDateTime, QImage>> cache;
    const QMutexLocker locker(&mutex);
    const QFileInfo info(path);
    if (!info.isFile())
        return QImage();
    const auto cached = cache.constFind(path);
    if (cached != cache.constEnd() && cached->first == info.lastModified())
        return cached->second;
    QImageReader reader(path);
    const QSize size = reader.size();
    const QImage image = size.isValid() && size.width() <= 12000 && size.height() <= 12000 ? reader.read() : QImage();
    if (cache.size() > 16)
        cache.clear();
    cache.insert(path, {info.lastModified(), image});
    return image;
}

} // namespace

KVBackground::KVBackground(const KVDocument &document)
{
    const auto fields = [&document](const char *name) {
        return document.ReadDocumentVariable(QLatin1String(name)).split(QLatin1Char(';'));
    };
    const QStringList picture = fields("HG");
    // Only a file name counts: the picture lies beside the document.
    const QString name = QFileInfo(picture.value(0).trimmed()).fileName();
    if (!name.isEmpty() && !document.fileName().isEmpty()) {
        const QString folder = QFileInfo(document.fileName()).absolutePath();
        const QString real = RealFileName(JoinPath(folder, name));
        if (!real.isEmpty())
            m_picture = loadPicture(JoinPath(folder, real));
        m_pictureRect = QRectF(field(picture, 1), field(picture, 2), field(picture, 3), field(picture, 4));
        m_pictureRect = QRectF(m_pictureRect.topLeft() * kTwipsPerTenthMm, m_pictureRect.size() * kTwipsPerTenthMm);
    }
    if (!document.ReadDocumentVariable(QStringLiteral("RM")).isEmpty()) {
        const qreal d = field(fields("RM"), 0) * kTwipsPerTenthMm;
        m_frame = QMarginsF(d, d, d, d);
    } else if (!document.ReadDocumentVariable(QStringLiteral("RM4")).isEmpty()) {
        // The background dialog's frame, with a margin of its own for every side.
        const QStringList margins = fields("RM4");
        m_frame = QMarginsF(field(margins, 0), field(margins, 1), field(margins, 2), field(margins, 3)) * kTwipsPerTenthMm;
    }
    if (!document.ReadDocumentVariable(QStringLiteral("FLZMK")).isEmpty()) {
        m_foldMarks = true;
        m_firstFold = KVTwips::fromCm(field(fields("FLZMK"), 0, 10.5));
        m_secondFold = KVTwips::fromCm(field(fields("FLZMK"), 1, 21.0));
    }
    if (!document.ReadDocumentVariable(QStringLiteral("ADF")).isEmpty()) {
        m_addressWindow = true;
        m_addressWindowAt = QPointF(KVTwips::fromCm(field(fields("ADF"), 0, 2.0)), KVTwips::fromCm(field(fields("ADF"), 1, 4.5)));
    }
    m_regulation = document.ReadDocumentVariable(QStringLiteral("Vorschrift"));
}

void KVBackground::paintBehindText(QPainter &painter, const QSizeF &paper) const
{
    painter.save();
    if (!m_picture.isNull() && !m_pictureRect.isEmpty())
        painter.drawImage(m_pictureRect, m_picture);
    painter.setBrush(Qt::NoBrush);
    if (m_frame) {
        // A line of 1/60 inch.
        painter.setPen(QPen(Qt::black, KVTwips::PerInch / 60));
        painter.drawRect(QRectF(QPointF(0, 0), paper).marginsRemoved(*m_frame));
    }
    if (m_foldMarks) {
        painter.setPen(QPen(Qt::black, 0));
        const auto mark = [&painter](double fromCm, double toCm, qreal y) {
            painter.drawLine(QPointF(KVTwips::fromCm(fromCm), y), QPointF(KVTwips::fromCm(toCm), y));
        };
        mark(1.0, 1.3, m_firstFold);
        mark(1.0, 1.3, m_secondFold);
        mark(0.8, 1.1, KVTwips::fromCm(14.85)); // the hole mark
    }
    painter.restore();
}

void KVBackground::paintOverText(QPainter &painter, const QSizeF &paper, bool firstPage, KVPaintTarget target) const
{
    if (target != KVPaintTarget::Screen)
        return;
    painter.save();
    if (m_addressWindow && firstPage) {
        painter.setPen(QPen(Qt::yellow, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(m_addressWindowAt, QSizeF(KVTwips::fromCm(8.5), KVTwips::fromCm(4.5))));
    }
    if (!m_regulation.isEmpty()) {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(qRound(KVTwips::fromCm(0.3)));
        painter.setFont(font);
        painter.setPen(Qt::darkGreen);
        const qreal top = paper.height() - KVTwips::fromCm(0.5);
        painter.drawText(QPointF(KVTwips::fromCm(0.2), top + QFontMetricsF(font).ascent()), m_regulation);
    }
    painter.restore();
}
