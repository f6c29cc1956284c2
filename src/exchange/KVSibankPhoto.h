#pragma once
// The pupils' photos of Sibank's picture folder: one file per pupil, named
// from the first letters of the names, the birthday and the sex.

#include "core/KVDate.h"

#include <QString>

class TKVPupilImport;

// The picture folder Sibank uses unless the user chooses another.
inline const QString SibankPictureFolder = QStringLiteral("c:\\sibwin\\Bilder\\");

// The ".bmp" name, its letters A–Z in lower case: Schmidt, Tom, 31.12.2003, M
// gives "sct31120.bmp".
QString SibankPhotoName(const QString &name, const QString &vorname, TKVDate birthDate, const QString &geschlecht);

// The ".bmp" file, else the ".jpg" file of the pupil in the folder (names
// compared without regard to case); empty when there is none.
QString FindSibankPhoto(const QString &folder, const QString &name, const QString &vorname, TKVDate birthDate,
                        const QString &geschlecht);

// Puts the pupil's photo, scaled to a height of 200 pixels, into `Bild` of
// the row being written. A missing or unreadable picture, or one that cannot be
// stored as JPEG, leaves the photo as it is.
void TakeSibankPhoto(TKVPupilImport &import, const QString &folder);
