#include "document/KVTextOverlay.h"

#include "document/KVListMarkers.h"
#include "document/KVTabLeaders.h"

namespace KVTextOverlay {

void paint(QPainter &painter, const QTextDocument &text, const QRectF &clip)
{
    KVListMarkers::paint(painter, &text, clip);
    KVTabLeaders::paint(painter, text, clip);
}

} // namespace KVTextOverlay
