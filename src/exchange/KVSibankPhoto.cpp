#include "exchange/KVSibankPhoto.h"

#include "entry/KVPupilPhoto.h"
#include "exchange/KVPupilImport.h"

#include <QDir>
#include <QImage>

namespace {

constexpr int kPhotoHeight = 200;

QString lowerAsciiLetters(QString text)
{
    for (QChar &c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = c.toLower();
    return text;
}

} // namespace

QString SibankPhotoName(const QString &name, const QString &vorname, TKVDate birthDate, const QString &geschlecht)
{
    const QDate birth = QDateFromDate(birthDate);
    const QString day = birth.isValid() ? birth.toString(QStringLiteral("ddMM")) : QStringLiteral("0000");
    return lowerAsciiLetters(name.left(2) + vorname.left(1) + day
                             + (geschlecht == QLatin1String("M") ? QStringLiteral("0") : QStringLiteral("1"))
                             + QStringLiteral(".bmp"));
}

QString FindSibankPhoto(const QString &folder, const QString &name, const QString &vorname, TKVDate birthDate,
                        const QString &geschlecht)
{
    const QString bmp = SibankPhotoName(name, vorname, birthDate, geschlecht);
    const QString jpg = bmp.chopped(4) + QStringLiteral(".jpg");
    const QDir dir(QDir::fromNativeSeparators(folder));
    const QStringList files = dir.entryList(QDir::Files);
    for (const QString &wanted : {bmp, jpg})
        for (const QString &file : files)
            if (file.compare(wanted, Qt::CaseInsensitive) == 0)
                return dir.filePath(file);
    return {};
}

void TakeSibankPhoto(TKVPupilImport &import, const QString &folder)
{
    const QString file = FindSibankPhoto(folder, import.Value(QStringLiteral("Name")).toString(),
                                         import.Value(QStringLiteral("Vorname")).toString(),
                                         import.Value(QStringLiteral("Geburtsdatum")).toInt(),
                                         import.Value(QStringLiteral("Geschlecht")).toString());
    if (file.isEmpty())
        return;
    const QImage picture(file);
    if (picture.isNull())
        return;
    const QByteArray photo = KVPupilPhoto::Stored(picture.scaledToHeight(kPhotoHeight, Qt::SmoothTransformation));
    if (!photo.isEmpty()) // a picture JPEG cannot hold keeps the stored photo
        import.Set(QStringLiteral("Bild"), photo);
}
