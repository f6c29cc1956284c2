/*
 * Turns a picture file into the JPEG bytes stored for a pupil: a chosen file is scaled to 150
 * pixels high, a dropped one is marked as 300 dpi and fitted to passport size. Both paths end in
 * Stored, which encodes at quality 60 and gives empty bytes when writing fails, as the readers do
 * when the file cannot be read.
 */
#include "entry/KVPupilPhoto.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>

namespace KVPupilPhoto {

namespace {

constexpr int kJpegQuality = 60;
// 300 / 0.0254 is about 11811.02; rounded, 11811 pixels per metre.
constexpr double kDotsPerMeterAt300Dpi = 300 / 0.0254;

} // namespace

bool IsDropFileName(const QString &fileName)
{
    // Only the suffix counts: "Foto.Jpg" passes, "foto.jpeg" does not.
    return fileName.toUpper().endsWith(QLatin1String(".JPG"));
}

QByteArray FromChosenFile(const QString &fileName)
{
    // Reading keeps only the pixels, none of the file's marker segments.
    const QImage picture(fileName);
    if (picture.isNull())
        return {};
    return Stored(picture.scaledToHeight(ChosenHeight, Qt::SmoothTransformation));
}

QByteArray FromDroppedFile(const QString &fileName)
{
    QImage picture(fileName);
    if (picture.isNull())
        return {};
    // Set before fitting, because FitToPassport copies the picture's density onto its new canvas.
    picture.setDotsPerMeterX(qRound(kDotsPerMeterAt300Dpi));
    picture.setDotsPerMeterY(qRound(kDotsPerMeterAt300Dpi));
    return Stored(FitToPassport(picture));
}

QImage FitToPassport(const QImage &picture)
{
    // One matching side is enough: a 413 × 800 picture is returned unscaled and uncut.
    if (picture.width() == PassportWidth || picture.height() == PassportHeight)
        return picture;
    const QImage scaled = picture.height() < picture.width()
        ? picture.scaledToWidth(PassportWidth, Qt::SmoothTransformation)
        : picture.scaledToHeight(PassportHeight, Qt::SmoothTransformation);
    QImage canvas(PassportWidth, PassportHeight, QImage::Format_RGB32);
    canvas.setDotsPerMeterX(picture.dotsPerMeterX());
    canvas.setDotsPerMeterY(picture.dotsPerMeterY());
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // Negative offsets cut the overhang: a 1000 × 1000 picture becomes 531 × 531 and is drawn at x
    // = (413 - 531) / 2 = -59, losing 59 pixels on each side.
    painter.drawImage(QPoint((PassportWidth - scaled.width()) / 2, (PassportHeight - scaled.height()) / 2), scaled);
    return canvas;
}

QByteArray Stored(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(picture))
        return {};
    return bytes;
}

} // namespace KVPupilPhoto
