#pragma once
// The pictures of one document, each stored once with its original bytes and
// named by its content ("kvpic:" + SHA-1), so copies between documents never
// clash and the same logo used twice is kept once.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

class KVPictureStore
{
public:
    // Returns the picture's name, or empty text when the bytes are no readable image.
    QString add(const QByteArray &data);
    QString add(const QImage &image);
    // Takes the picture of that name from another store.
    void copyFrom(const KVPictureStore &other, const QString &name);

    bool contains(const QString &name) const { return m_pictures.contains(name); }
    QImage image(const QString &name) const;
    QByteArray data(const QString &name) const;
    QStringList names() const;
    void clear() { m_pictures.clear(); }

    static bool isPictureName(const QString &name);

private:
    struct Picture
    {
        QByteArray data;
        QImage image;
    };
    QHash<QString, Picture> m_pictures;
};
