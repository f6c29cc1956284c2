#include "lists/KVPageCanvas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

#include <cmath>
#include <map>
#include <tuple>

namespace {

constexpr double kCmPerPoint = 2.54 / 72.0;
constexpr double kSmallestShrink = 0.8;
// Thin and thick lines, cm.
constexpr double kThinPen = 0.01;
constexpr double kThickPen = 0.035;

double penWidth(TKVPen pen)
{
    return pen == TKVPen::Thick ? kThickPen : kThinPen;
}

QColor brushColor(TKVBrush brush)
{
    return brush == TKVBrush::Silver ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::white);
}

// Where Arial and Times New Roman are missing the metric-compatible
// Liberation fonts stand in, so texts keep their widths and line breaks.
void substituteFonts()
{
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
        return true;
    }();
    Q_UNUSED(done);
}

QPointF units(const QPointF &cm)
{
    return cm * CanvasUnitsPerCm;
}

// Top-left of a text line of `width` units whose anchor is `anchor` (units).
QPointF lineOrigin(const QPointF &anchor, double width, TKVTextAlign align)
{
    switch (align) {
    case TKVTextAlign::Center:
        return {anchor.x() - width / 2, anchor.y()};
    case TKVTextAlign::Right:
        return {anchor.x() - width, anchor.y()};
    case TKVTextAlign::Left:
        break;
    }
    return anchor;
}

// The fonts of one page with their ascent, made once each.
class TKVPageFonts
{
public:
    const std::pair<QFont, double> &operator()(const TKVCanvasFont &font)
    {
        const auto key = std::make_tuple(font.name, font.size, font.bold, font.underline);
        auto found = m_fonts.find(key);
        if (found == m_fonts.end()) {
            const QFont qfont = CanvasQFont(font);
            found = m_fonts.emplace(key, std::make_pair(qfont, QFontMetricsF(qfont).ascent())).first;
        }
        return found->second;
    }

    double width(const TKVCanvasFont &font, const QString &text)
    {
        return QFontMetricsF((*this)(font).first).horizontalAdvance(text);
    }

private:
    std::map<std::tuple<QString, double, bool, bool>, std::pair<QFont, double>> m_fonts;
};

void paintText(QPainter &painter, const TKVCanvasItem &item, TKVPageFonts &fonts)
{
    const auto &[font, ascent] = fonts(item.font);
    painter.setFont(font);
    painter.setPen(item.font.color);
    painter.save();
    painter.translate(units(item.from));
    painter.rotate(-item.angle);
    const double width = item.align == TKVTextAlign::Left ? 0 : fonts.width(item.font, item.text);
    const QPointF origin = lineOrigin(QPointF(0, 0), width, item.align);
    painter.drawText(QPointF(origin.x(), origin.y() + ascent), item.text);
    painter.restore();
}

void paintTextBox(QPainter &painter, const TKVCanvasItem &item)
{
    const QFont font = CanvasQFont(item.font);
    painter.setFont(font);
    painter.setPen(item.font.color);
    const QRectF box(units(item.from), units(item.to));
    painter.save();
    painter.setClipRect(box);
    painter.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, item.text);
    painter.restore();
}

} // namespace

const QSizeF TKVPageCanvas::A4(21.0, 29.7);

QFont CanvasQFont(const TKVCanvasFont &font)
{
    substituteFonts();
    QFont result(font.name);
    result.setPixelSize(std::max(1, int(std::lround(font.size * kCmPerPoint * CanvasUnitsPerCm))));
    result.setBold(font.bold);
    result.setUnderline(font.underline);
    // Metrics without hinting are the same at every resolution.
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

QStringList TKVCanvasPage::Texts() const
{
    QStringList texts;
    for (const TKVCanvasItem &item : items)
        if (item.kind == TKVCanvasItem::Kind::Text || item.kind == TKVCanvasItem::Kind::TextBox)
            texts << item.text;
    return texts;
}

TKVPageCanvas::TKVPageCanvas()
    : m_paper(A4)
{
}

void TKVPageCanvas::SetPaper(const QSizeF &paperCm, bool landscape)
{
    const bool wide = paperCm.width() > paperCm.height();
    m_paper = wide == landscape ? paperCm : paperCm.transposed();
    if (!m_pages.empty() && m_pages.back().items.empty())
        m_pages.back().paper = m_paper;
}

void TKVPageCanvas::SetPageSink(PageSink sink)
{
    m_sink = std::move(sink);
}

bool TKVPageCanvas::Finish()
{
    if (m_sink && !m_sinkFailed) {
        for (const TKVCanvasPage &page : m_pages) {
            if (!m_sink(page)) {
                m_sinkFailed = true;
                break;
            }
            ++m_handedOn;
        }
        m_pages.clear();
    }
    return !m_sinkFailed;
}

void TKVPageCanvas::Clear()
{
    m_pages.clear();
    m_handedOn = 0;
    m_sinkFailed = false;
}

void TKVPageCanvas::NewPage()
{
    if (m_sink)
        Finish();
    m_pages.push_back({m_paper, {}});
}

void TKVPageCanvas::DeleteLastPage()
{
    if (!m_pages.empty())
        m_pages.pop_back();
}

TKVCanvasPage &TKVPageCanvas::page()
{
    if (m_pages.empty())
        m_pages.push_back({m_paper, {}});
    return m_pages.back();
}

void TKVPageCanvas::add(TKVCanvasItem item)
{
    page().items.push_back(std::move(item));
}

void TKVPageCanvas::SetFont(double size, bool bold, const QString &name)
{
    m_font.name = name;
    m_font.size = size;
    m_font.bold = bold;
    m_font.underline = false;
}

void TKVPageCanvas::Line(double x1, double y1, double x2, double y2, TKVPen pen)
{
    TKVCanvasItem item;
    item.kind = TKVCanvasItem::Kind::Line;
    item.from = {x1, y1};
    item.to = {x2, y2};
    item.pen = pen;
    add(std::move(item));
}

void TKVPageCanvas::Rect(double x1, double y1, double x2, double y2, TKVPen pen, TKVBrush brush)
{
    TKVCanvasItem item;
    item.kind = TKVCanvasItem::Kind::Rect;
    item.from = {x1, y1};
    item.to = {x2, y2};
    item.pen = pen;
    item.brush = brush;
    add(std::move(item));
}

void TKVPageCanvas::Fill(double x1, double y1, double x2, double y2, TKVBrush brush)
{
    TKVCanvasItem item;
    item.kind = TKVCanvasItem::Kind::Rect;
    item.from = {x1, y1};
    item.to = {x2, y2};
    item.brush = brush;
    item.outline = false;
    add(std::move(item));
}

const QFontMetricsF &TKVPageCanvas::metrics(const TKVCanvasFont &font) const
{
    const auto key = std::make_tuple(font.name, font.size, font.bold, font.underline);
    auto found = m_metrics.find(key);
    if (found == m_metrics.end())
        found = m_metrics.emplace(key, QFontMetricsF(CanvasQFont(font))).first;
    return found->second;
}

double TKVPageCanvas::TextWidth(const QString &text) const
{
    return metrics(m_font).horizontalAdvance(text) / CanvasUnitsPerCm;
}

void TKVPageCanvas::fit(TKVCanvasItem &item, double maxWidth) const
{
    if (maxWidth <= 0 || item.text.isEmpty())
        return;
    const double width = metrics(item.font).horizontalAdvance(item.text) / CanvasUnitsPerCm;
    if (width <= maxWidth)
        return;
    // In tenths of a point, so that the few sizes that occur keep their metrics.
    item.font.size = std::floor(item.font.size * std::max(kSmallestShrink, maxWidth / width) * 10) / 10;
    item.text = metrics(item.font).elidedText(item.text, Qt::ElideRight, maxWidth * CanvasUnitsPerCm);
}

void TKVPageCanvas::Text(double x, double y, const QString &text, TKVTextAlign align, double maxWidth)
{
    addText(x, y, text, align, 0, maxWidth);
}

void TKVPageCanvas::RotatedText(double x, double y, double angle, const QString &text, double maxLength)
{
    addText(x, y, text, TKVTextAlign::Left, angle, maxLength);
}

void TKVPageCanvas::addText(double x, double y, const QString &text, TKVTextAlign align, double angle, double maxWidth)
{
    if (text.isEmpty())
        return;
    TKVCanvasItem item;
    item.kind = TKVCanvasItem::Kind::Text;
    item.from = {x, y};
    item.text = text;
    item.font = m_font;
    item.align = align;
    item.angle = angle;
    fit(item, maxWidth);
    add(std::move(item));
}

void TKVPageCanvas::TextBox(const QRectF &box, const QString &text)
{
    TKVCanvasItem item;
    item.kind = TKVCanvasItem::Kind::TextBox;
    item.from = box.topLeft();
    item.to = box.bottomRight();
    item.text = text;
    item.font = m_font;
    add(std::move(item));
}

void TKVPageCanvas::Drawing(const QRectF &box, TKVCanvasDrawing paint)
{
    TKVCanvasItem item;
    item.kind = TKVCanvasItem::Kind::Drawing;
    item.from = box.topLeft();
    item.to = box.bottomRight();
    item.drawing = std::move(paint);
    add(std::move(item));
}

void PaintCanvasPage(QPainter &painter, const TKVCanvasPage &page, double pixelsPerCm)
{
    painter.save();
    const double scale = pixelsPerCm / CanvasUnitsPerCm;
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRectF(QPointF(0, 0), page.paper * CanvasUnitsPerCm), Qt::white);
    TKVPageFonts fonts;
    for (const TKVCanvasItem &item : page.items) {
        switch (item.kind) {
        case TKVCanvasItem::Kind::Line:
            painter.setPen(QPen(Qt::black, penWidth(item.pen) * CanvasUnitsPerCm, Qt::SolidLine, Qt::SquareCap));
            painter.drawLine(units(item.from), units(item.to));
            break;
        case TKVCanvasItem::Kind::Rect: {
            const QRectF rect = QRectF(units(item.from), units(item.to)).normalized();
            if (item.brush != TKVBrush::Clear)
                painter.fillRect(rect, brushColor(item.brush));
            if (item.outline) {
                painter.setPen(QPen(Qt::black, penWidth(item.pen) * CanvasUnitsPerCm, Qt::SolidLine, Qt::SquareCap,
                                    Qt::MiterJoin));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(rect);
            }
            break;
        }
        case TKVCanvasItem::Kind::Text:
            paintText(painter, item, fonts);
            break;
        case TKVCanvasItem::Kind::TextBox:
            paintTextBox(painter, item);
            break;
        case TKVCanvasItem::Kind::Drawing:
            painter.save();
            item.drawing(painter, QRectF(units(item.from), units(item.to)));
            painter.restore();
            break;
        }
    }
    painter.restore();
}
