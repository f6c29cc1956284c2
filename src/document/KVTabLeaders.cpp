#include "document/KVTabLeaders.h"

#include "document/KVTabStop.h"
#include "document/KVTextProperty.h"
#include "document/KVTwips.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// Room left free beside the text on either side of the fill, in layout units (twips).
constexpr qreal kPadding = 30;

bool hasLeaders(const QTextBlockFormat &format)
{
    const QString leaders = format.stringProperty(KVTextProperty::TabLeaders);
    return leaders.size() > 0 && leaders.count(QLatin1Char('0')) < leaders.size();
}

// The font of the text as it is laid out (what the format leaves open comes
// from the text's default font): points become twips-sized pixels, which
// keeps its size on any device the painter draws on.
QFont layoutFont(const QTextCharFormat &format, const QFont &textFont)
{
    QFont font = format.font().resolve(textFont);
    if (font.pointSizeF() > 0)
        font.setPixelSize(qMax(1, qRound(font.pointSizeF() * KVTwips::PerPoint)));
    return font;
}

// The stop a tab starting at x went to: the first one beyond it. Qt measures
// the stops from where the line starts (the left indent, on the first line
// plus its first-line indent).
const KVTabStop *stopAfter(const QList<KVTabStop> &stops, qreal x)
{
    for (const KVTabStop &stop : stops) {
        if (stop.position > x + 0.5)
            return &stop;
    }
    return nullptr;
}

void paintFill(QPainter &painter, KVTabLeader leader, const QFont &font, qreal from, qreal to, qreal baseline)
{
    const QFontMetricsF metrics(font);
    if (leader == KVTabLeader::Underline || leader == KVTabLeader::ThickLine) {
        const qreal width = metrics.lineWidth() * (leader == KVTabLeader::ThickLine ? 2.5 : 1);
        const qreal y = baseline + metrics.underlinePos();
        painter.fillRect(QRectF(from, y - width / 2, to - from, width), Qt::black);
        return;
    }
    const QChar character = leader == KVTabLeader::Dots ? QLatin1Char('.')
                            : leader == KVTabLeader::Hyphens ? QLatin1Char('-')
                                                              : QLatin1Char('=');
    // Glyphs placed one by one: the fill then ends exactly beside the text after
    // the tab, whatever advances the device would give a run of text.
    const QRawFont raw = QRawFont::fromFont(font);
    const QList<quint32> glyph = raw.glyphIndexesForString(QString(character));
    const QList<QPointF> advance = raw.advancesForGlyphIndexes(glyph);
    const qreal step = advance.isEmpty() ? 0 : advance.first().x();
    const int count = step > 0 ? int((to - from) / step) : 0;
    if (count <= 0 || glyph.isEmpty())
        return;
    QList<QPointF> positions;
    for (int i = count; i > 0; --i)
        positions.append(QPointF(to - i * step, baseline));
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(QList<quint32>(count, glyph.first()));
    run.setPositions(positions);
    painter.drawGlyphRun(QPointF(0, 0), run);
}

void paintBlock(QPainter &painter, const QTextBlock &block, const QPointF &origin, const QRectF &clip, const QFont &textFont)
{
    const QList<KVTabStop> stops = KVTabStop::of(block.blockFormat());
    const QTextLayout *layout = block.layout();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QString text = fragment.text();
        for (int offset = text.indexOf(QLatin1Char('\t')); offset >= 0; offset = text.indexOf(QLatin1Char('\t'), offset + 1)) {
            const int position = fragment.position() - block.position() + offset;
            const QTextLine line = layout->lineForTextPosition(position);
            if (!line.isValid() || origin.y() + line.y() > clip.bottom() || origin.y() + line.y() + line.height() < clip.top())
                continue;
            const qreal from = line.cursorToX(position);
            const qreal to = line.cursorToX(position + 1);
            const KVTabStop *stop = stopAfter(stops, from - line.x());
            if (!stop || stop->leader == KVTabLeader::None || to - from <= 2 * kPadding)
                continue;
            const qreal baseline = origin.y() + line.y() + line.ascent();
            paintFill(painter, stop->leader, layoutFont(fragment.charFormat(), textFont), origin.x() + from + kPadding,
                      origin.x() + to - kPadding, baseline);
        }
    }
}

} // namespace

namespace KVTabLeaders {

void paint(QPainter &painter, const QTextDocument &text, const QRectF &clip)
{
    painter.save();
    painter.setPen(Qt::black);
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        if (!hasLeaders(block.blockFormat()) || !block.layout() || block.layout()->lineCount() == 0)
            continue;
        const QRectF bounds = text.documentLayout()->blockBoundingRect(block);
        if (bounds.intersects(clip))
            paintBlock(painter, block, bounds.topLeft(), clip, text.defaultFont());
    }
    painter.restore();
}

} // namespace KVTabLeaders
