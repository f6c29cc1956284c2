#include "core/KVWindowPlacement.h"

#include <QDataStream>
#include <QIODevice>

namespace {
constexpr qint32 kRecordLength = 44;
constexpr qint32 kShowNormal = 1;
constexpr qint32 kShowMaximized = 3;
} // namespace

QByteArray TKVWindowPlacement::toBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << kRecordLength << qint32(0) << (maximized ? kShowMaximized : kShowNormal)
        << qint32(-1) << qint32(-1) << qint32(-1) << qint32(-1)
        << qint32(normal.left()) << qint32(normal.top())
        << qint32(normal.left() + normal.width()) << qint32(normal.top() + normal.height());
    return bytes;
}

bool TKVWindowPlacement::fromBytes(const QByteArray &bytes)
{
    if (bytes.size() != kRecordLength)
        return false;
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    qint32 length = 0, flags = 0, show = 0, minX = 0, minY = 0, maxX = 0, maxY = 0, left = 0, top = 0, right = 0, bottom = 0;
    in >> length >> flags >> show >> minX >> minY >> maxX >> maxY >> left >> top >> right >> bottom;
    if (length != kRecordLength)
        return false;
    maximized = show == kShowMaximized;
    normal = QRect(left, top, right - left, bottom - top);
    return true;
}

QRect PullOntoScreen(const QRect &window, const QSize &screen)
{
    QRect result = window;
    if (result.left() < 0 || result.left() > screen.width())
        result.moveLeft(0);
    if (result.top() < 0 || result.top() > screen.height())
        result.moveTop(0);
    if (result.width() < 0 || result.width() > screen.width())
        result = QRect(0, 0, screen.width(), result.height());
    return result;
}
