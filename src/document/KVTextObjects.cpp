#include "document/KVTextObjects.h"

#include "document/KVDocument.h"
#include "document/KVTextDocument.h"
#include "document/KVTextFieldValue.h"
#include "document/KVTextProperty.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>

namespace {

// The format's font completed by the text's default font. Fonts of the layout
// are sized in twips; a pixel-sized font keeps that size on any painter,
// whatever the resolution of its device.
QFont layoutFont(const QTextCharFormat &format, const QTextDocument &text)
{
    QFont font = format.font().resolve(text.defaultFont());
    if (font.pointSizeF() > 0)
        font.setPixelSize(qMax(1, qRound(font.pointSizeF() * 20)));
    return font;
}

QFont markerFont(const QTextCharFormat &format, const QTextDocument &text)
{
    QFont font = layoutFont(format, text);
    font.setBold(true);
    font.setItalic(false);
    font.setUnderline(false);
    return font;
}

QString markerText(const QTextFormat &format)
{
    return format.objectType() == KVTextObjectType::FieldBegin ? QStringLiteral("[") : QStringLiteral("]");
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
    const KVRenderState &s = state();
    KVTextFieldContext context;
    context.now = QDateTime::currentDateTime();
    context.page = s.page;
    context.pageCount = s.pageCount;
    context.wordCount = s.wordCount;
    context.fileName = s.fileName;
    return TextFieldValue(format.stringProperty(KVTextProperty::TextFieldName), context);
}

QSizeF KVTextObjects::intrinsicSize(QTextDocument *, int, const QTextFormat &format)
{
    const QTextCharFormat charFormat = format.toCharFormat();
    if (format.objectType() == KVTextObjectType::TextField) {
        const QFontMetricsF metrics(layoutFont(charFormat, m_text));
        if (isCheckBox(format))
            return QSizeF(metrics.ascent(), metrics.ascent());
        const QString name = format.stringProperty(KVTextProperty::TextFieldName);
        return QSizeF(metrics.horizontalAdvance(widestText(name, fieldText(format))), metrics.ascent());
    }
    const QFontMetricsF metrics(markerFont(charFormat, m_text));
    const qreal width = markerShown(format) ? metrics.horizontalAdvance(markerText(format)) : 0;
    // Without width the marker still has the height of its text, so an empty
    // field keeps its line.
    return QSizeF(width, metrics.ascent());
}

void KVTextObjects::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int, const QTextFormat &format)
{
    const QTextCharFormat charFormat = format.toCharFormat();
    const QColor textColor = charFormat.foreground().style() == Qt::NoBrush ? QColor(Qt::black)
                                                                            : charFormat.foreground().color();
    painter->save();
    if (format.objectType() == KVTextObjectType::TextField) {
        if (isCheckBox(format)) {
            const qreal side = rect.height() * 0.8;
            const QRectF box(rect.left() + (rect.width() - side) / 2, rect.bottom() - side, side, side);
            painter->setPen(QPen(textColor, side / 12));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(box);
            if (KVCheckBox::isChecked(format.stringProperty(KVTextProperty::CheckBoxState))) {
                const QRectF inner = box.adjusted(side / 5, side / 5, -side / 5, -side / 5);
                painter->drawLine(inner.topLeft(), inner.bottomRight());
                painter->drawLine(inner.bottomLeft(), inner.topRight());
            }
        } else {
            painter->setFont(layoutFont(charFormat, m_text));
            painter->setPen(textColor);
            painter->drawText(QPointF(rect.left(), rect.bottom()), fieldText(format));
        }
    } else if (rect.width() > 0 && state().target == KVPaintTarget::Screen) {
        painter->fillRect(rect, QColor(0xC0, 0xC0, 0xC0));
        painter->setFont(markerFont(charFormat, m_text));
        painter->setPen(Qt::red);
        painter->drawText(QPointF(rect.left(), rect.bottom()), markerText(format));
    }
    painter->restore();
}
