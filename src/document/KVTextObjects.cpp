/*
 * Sizes and paints the inline objects of a KVTextDocument: field begin and end markers, text
 * fields and check boxes. One instance, owned by the text, is registered with the layout for all
 * three object types. intrinsicSize answers during layout and drawObject during painting. Both
 * read the owner document's render state, so sizes follow that state at the last layout while the
 * drawing follows it at paint time. Fonts are sized in twips by layoutFont, and marker
 * measurements are cached per thread so each font is measured only once.
 */
#include "document/KVTextObjects.h"

#include "document/KVDocument.h"
#include "document/KVTextDocument.h"
#include "document/KVTextFieldValue.h"
#include "document/KVTextProperty.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>

namespace {

// The format's font completed by the text's default font. Fonts of the layout
// are sized in twips; a pixel-sized font keeps that size on any painter,
// whatever the resolution of its device.
QFont layoutFont(const QTextCharFormat &format, const QTextDocument &text)
{
    // resolve fills every attribute the format leaves unset from the text's default font.
    QFont font = format.font().resolve(text.defaultFont());
    // Only a point-sized font has a positive point size. It becomes a pixel size of points × 20,
    // so 12 pt gives 240, and never less than 1. A font already sized in pixels is kept as it is.
    if (font.pointSizeF() > 0)
        font.setPixelSize(qMax(1, qRound(font.pointSizeF() * 20)));
    return font;
}

QFont markerFont(const QTextCharFormat &format, const QTextDocument &text)
{
    QFont font = layoutFont(format, text);
    // Markers always look the same, whatever the field's own style: bold, upright and not
    // underlined.
    font.setBold(true);
    font.setItalic(false);
    font.setUnderline(false);
    return font;
}

QString markerText(const QTextFormat &format)
{
    // Every object type other than FieldBegin gets the closing bracket.
    return format.objectType() == KVTextObjectType::FieldBegin ? QStringLiteral("[") : QStringLiteral("]");
}

// One cache entry: the properties that decide the marker font, together with the measurements
// taken in that font.
struct MarkerMetrics
{
    QFont defaultFont;
    QVariant families;
    qreal points;
    int weight;
    bool italic;
    qreal ascent;
    qreal openWidth;
    qreal closeWidth;
};

// Markers are measured at every layout of their paragraph, in a handful of
// fonts; each font is measured once, found by the properties that size it.
// Every thread that lays out text keeps its own measurements, as it has its own fonts.
MarkerMetrics markerMetrics(const QTextCharFormat &format, const QTextDocument &text)
{
    thread_local QList<MarkerMetrics> cache;
    const QVariant families = format.property(QTextFormat::FontFamilies);
    const qreal points = format.fontPointSize();
    const int weight = format.fontWeight();
    const bool italic = format.fontItalic();
    for (const MarkerMetrics &known : cache) {
        // The default font is part of the key because layoutFont resolves the format against it.
        if (known.points == points && known.weight == weight && known.italic == italic && known.families == families
            && known.defaultFont == text.defaultFont())
            return known;
    }
    // Beyond 64 fonts the whole cache is dropped and refilled, which keeps the linear search
    // short.
    if (cache.size() > 64)
        cache.clear();
    const QFontMetricsF metrics(markerFont(format, text));
    cache.append({text.defaultFont(), families, points, weight, italic, metrics.ascent(), metrics.horizontalAdvance(QLatin1Char('[')),
                  metrics.horizontalAdvance(QLatin1Char(']'))});
    return cache.last();
}

bool isCheckBox(const QTextFormat &format)
{
    return format.stringProperty(KVTextProperty::TextFieldName) == KVCheckBox::fieldName();
}

// Random fields get the room of their widest value, as a new value comes with every painting.
QString widestText(const QString &name, const QString &value)
{
    if (name == QLatin1String("RANDOM10"))
        return QStringLiteral("10");
    if (name == QLatin1String("RANDOM100"))
        return QStringLiteral("100");
    return value;
}

} // namespace

void KVTextObjects::install(KVTextDocument &text)
{
    // The constructor makes the text the QObject parent, so the handler lives exactly as long as
    // the text.
    auto *objects = new KVTextObjects(text);
    QAbstractTextDocumentLayout *layout = text.documentLayout();
    layout->registerHandler(KVTextObjectType::FieldBegin, objects);
    layout->registerHandler(KVTextObjectType::FieldEnd, objects);
    layout->registerHandler(KVTextObjectType::TextField, objects);
}

KVTextObjects::KVTextObjects(KVTextDocument &text)
    : QObject(&text)
    , m_text(text)
{
}

const KVRenderState &KVTextObjects::state() const
{
    return m_text.owner().renderState();
}

bool KVTextObjects::markerShown(const QTextFormat &format) const
{
    // Choice texts have invisible markers; their text is the visible part.
    return state().fieldMarkersVisible
           && KVFieldKind(format.intProperty(KVTextProperty::FieldKind)) != KVFieldKind::Choice;
}

QString KVTextObjects::fieldText(const QTextFormat &format) const
{
    const QString name = format.stringProperty(KVTextProperty::TextFieldName);
    const KVRenderState &s = state();
    // Each call builds a new context with the current time, page and page count, so the value can
    // differ between calls.
    KVTextFieldContext context;
    context.now = QDateTime::currentDateTime();
    context.page = s.page;
    context.pageCount = s.pageCount;
    // Only the WORTZAHL field gets the owner's word count filled in.
    if (name == QLatin1String("WORTZAHL"))
        context.wordCount = m_text.owner().wordCount();
    // Only the file's name is passed on, without its folder.
    context.fileName = QFileInfo(m_text.owner().fileName()).fileName();
    return TextFieldValue(name, context);
}

QSizeF KVTextObjects::intrinsicSize(QTextDocument *, int, const QTextFormat &format)
{
    const QTextCharFormat charFormat = format.toCharFormat();
    if (format.objectType() == KVTextObjectType::TextField) {
        const QFontMetricsF metrics(layoutFont(charFormat, m_text));
        // A check box is a square as wide as the font's ascent.
        if (isCheckBox(format))
            return QSizeF(metrics.ascent(), metrics.ascent());
        const QString name = format.stringProperty(KVTextProperty::TextFieldName);
        // The width comes from the widest possible text, while the value itself is computed again
        // at drawing.
        return QSizeF(metrics.horizontalAdvance(widestText(name, fieldText(format))), metrics.ascent());
    }
    const MarkerMetrics metrics = markerMetrics(charFormat, m_text);
    qreal width = 0;
    if (markerShown(format))
        width = format.objectType() == KVTextObjectType::FieldBegin ? metrics.openWidth : metrics.closeWidth;
    // Without width the marker still has the height of its text, so an empty
    // field keeps its line.
    return QSizeF(width, metrics.ascent);
}

void KVTextObjects::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int, const QTextFormat &format)
{
    const bool marker = format.objectType() != KVTextObjectType::TextField;
    // Hidden markers have zero width, and markers are never drawn on the printer or in a PDF. Text
    // fields are drawn on every target.
    if (marker && (rect.width() <= 0 || state().target != KVPaintTarget::Screen))
        return;
    const QTextCharFormat charFormat = format.toCharFormat();
    // A format without a foreground brush is drawn in black.
    const QColor textColor = charFormat.foreground().style() == Qt::NoBrush ? QColor(Qt::black)
                                                                            : charFormat.foreground().color();
    painter->save();
    if (!marker) {
        if (isCheckBox(format)) {
            // The box is 80% of the object's height, centred across its width and standing on its
            // bottom. For example, a height of 240 gives a side of 192 and a pen of 16.
            const qreal side = rect.height() * 0.8;
            const QRectF box(rect.left() + (rect.width() - side) / 2, rect.bottom() - side, side, side);
            painter->setPen(QPen(textColor, side / 12));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(box);
            if (KVCheckBox::isChecked(format.stringProperty(KVTextProperty::CheckBoxState))) {
                // The cross is inset by a fifth of the side on every edge.
                const QRectF inner = box.adjusted(side / 5, side / 5, -side / 5, -side / 5);
                painter->drawLine(inner.topLeft(), inner.bottomRight());
                painter->drawLine(inner.bottomLeft(), inner.topRight());
            }
        } else {
            painter->setFont(layoutFont(charFormat, m_text));
            painter->setPen(textColor);
            // The rectangle's bottom is used as the baseline.
            painter->drawText(QPointF(rect.left(), rect.bottom()), fieldText(format));
        }
    } else {
        // Markers are drawn in bold red on a silver fill.
        painter->fillRect(rect, QColor(0xC0, 0xC0, 0xC0));
        painter->setFont(markerFont(charFormat, m_text));
        painter->setPen(Qt::red);
        painter->drawText(QPointF(rect.left(), rect.bottom()), markerText(format));
    }
    painter->restore();
}
