#pragma once
// The pupil's photo in the field `Bild`: a JPEG of quality 60. A picture
// chosen in the file dialog is brought to a small height; a dropped one to
// passport format, 413 × 531 pixels (35 × 45 mm at 300 dpi).

#include <QByteArray>
#include <QImage>
#include <QString>

namespace KVPupilPhoto {

inline constexpr int PassportWidth = 413;
inline constexpr int PassportHeight = 531;
inline constexpr int ChosenHeight = 150;

// Only files ending in ".jpg" (any case) are taken by dropping.
bool IsDropFileName(const QString &fileName);

// The picture at a height of 150 pixels, stored; empty when the file cannot be read.
QByteArray FromChosenFile(const QString &fileName);
// The picture fitted to passport format, stored; empty when the file cannot be read.
QByteArray FromDroppedFile(const QString &fileName);

// A picture 413 wide or 531 high stays as it is. Any other is scaled to a
// width of 413 (landscape) or a height of 531 (portrait and square), then
// centred on a white 413 × 531 canvas that cuts off what overhangs.
QImage FitToPassport(const QImage &picture);

// JPEG of quality 60; the file's markers and metadata are never carried over.
QByteArray Stored(const QImage &picture);

} // namespace KVPupilPhoto
