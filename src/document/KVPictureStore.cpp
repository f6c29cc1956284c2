/*
 * Keeps a document's pictures under names made of "kvpic:" and the hex SHA-1 of their bytes, with
 * each picture's bytes stored beside its decoded image. add() computes the name first, so bytes
 * already present are neither decoded nor stored again. Bytes are decoded only once the image
 * reader reports a size within kMaxSide on both sides. The QImage overload encodes the image as
 * PNG and goes through the byte path. Lookups of a name that is not present give an empty image or
 * empty bytes.
 */
#include "document/KVPictureStore.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>

#include <algorithm>

namespace {

const QString kPrefix = QStringLiteral("kvpic:");
// A picture in a letter is never larger than this; bigger claims are refused
// before anything is allocated.
constexpr int kMaxSide = 12000;

// Asks the reader for the size before decoding. When the format gives no size, the size is invalid
// and the picture is refused, just as one of 12001 pixels on a side is.
QImage decode(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide)
        return QImage();
    return reader.read();
}

} // namespace

QString KVPictureStore::add(const QByteArray &data)
{
    // The name depends only on the bytes, so equal bytes give equal names in every store, and
    // copyFrom can keep the name unchanged.
    const QString name = kPrefix + QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
    if (m_pictures.contains(name))
        return name;
    const QImage image = decode(data);
    if (image.isNull())
        return QString();
    m_pictures.insert(name, Picture{data, image});
    return name;
}

QString KVPictureStore::add(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        return QString();
    // The name is that of the PNG bytes, so two equal images encoded to equal PNG bytes share one
    // entry.
    return add(png);
}

void KVPictureStore::copyFrom(const KVPictureStore &other, const QString &name)
{
    const auto it = other.m_pictures.constFind(name);
    if (it != other.m_pictures.constEnd())
        m_pictures.insert(name, *it);
}

QImage KVPictureStore::image(const QString &name) const
{
    return m_pictures.value(name).image;
}

QByteArray KVPictureStore::data(const QString &name) const
{
    return m_pictures.value(name).data;
}

QStringList KVPictureStore::names() const
{
    // Sorted because QHash keys come in no fixed order.
    QStringList list = m_pictures.keys();
    std::sort(list.begin(), list.end());
    return list;
}

bool KVPictureStore::isPictureName(const QString &name)
{
    return name.startsWith(kPrefix);
}
