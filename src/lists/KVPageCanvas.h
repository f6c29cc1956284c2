#pragma once
// The page canvas the lists draw on: pages of a paper size in centimetres,
// measured from the paper's top-left corner (x to the right, y down, no
// margins). What is drawn is recorded per page as a list of items and painted
// later onto any device (preview, printer, PDF) at that device's resolution,
// so one recording serves all of them.
//
// Text is placed by the top of its line: left-aligned by its top-left corner,
// centred by its top centre, right-aligned by its top-right corner. Rotated
// text turns about that point (90 = reading upwards).
//
// With a page sink set, every finished page is handed on and dropped, so a
// list of thousands of pages never holds more than the page being drawn.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <map>
#include <tuple>
#include <vector>

class QPainter;

enum class TKVTextAlign { Left, Center, Right };
// Thin and thick lines (the pen widths 1 and 4 of the lists).
enum class TKVPen { Thin = 1, Thick = 4 };
enum class TKVBrush { Clear, Silver, White };

struct TKVCanvasFont
{
    QString name = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false;
    bool underline = false;
    QColor color = Qt::black;
};

// Paints into `box` (canvas units) when the page is painted, at the device's
// resolution: for pictures the canvas does not draw itself, such as charts.
using TKVCanvasDrawing = std::function<void(QPainter &painter, const QRectF &box)>;

struct TKVCanvasItem
{
    enum class Kind { Line, Rect, Text, TextBox, Drawing };
    Kind kind = Kind::Line;
    QPointF from;  // line start, rectangle corner, text anchor; cm
    QPointF to;    // line end, opposite rectangle corner, text box corner; cm
    TKVPen pen = TKVPen::Thin;
    TKVBrush brush = TKVBrush::Clear;
    bool outline = true; // rectangles
    QString text;  // as printed: already cut to its room
    TKVCanvasFont font;
    TKVTextAlign align = TKVTextAlign::Left;
    double angle = 0; // degrees, counter-clockwise
    TKVCanvasDrawing drawing;
};

struct TKVCanvasPage
{
    QSizeF paper; // cm
    std::vector<TKVCanvasItem> items;

    // The texts of the page in drawing order (for tests and searches).
    QStringList Texts() const;
};

class TKVPageCanvas
{
public:
    // Returns false when the page could not be taken (a write failed); the
    // canvas then stops handing on pages.
    using PageSink = std::function<bool(const TKVCanvasPage &)>;

    static const QSizeF A4; // portrait, cm

    TKVPageCanvas();

    // Paper of the pages started from now on; the current page too while it is empty.
    void SetPaper(const QSizeF &paperCm, bool landscape = false);
    QSizeF Paper() const { return m_paper; }

    void SetPageSink(PageSink sink);
    // Hands the last page to the sink; false when the sink refused a page.
    bool Finish();
    void Clear();

    void NewPage();
    // Removes the page being drawn (with a sink: only that one is still held).
    void DeleteLastPage();
    int PageCount() const { return m_handedOn + int(m_pages.size()); }
    // The pages still held: all of them without a sink.
    const std::vector<TKVCanvasPage> &Pages() const { return m_pages; }
    bool SinkFailed() const { return m_sinkFailed; }

    void SetFont(const TKVCanvasFont &font) { m_font = font; }
    void SetFont(double size, bool bold = false, const QString &name = QStringLiteral("Arial"));
    const TKVCanvasFont &Font() const { return m_font; }

    void Line(double x1, double y1, double x2, double y2, TKVPen pen = TKVPen::Thin);
    void Rect(double x1, double y1, double x2, double y2, TKVPen pen = TKVPen::Thin, TKVBrush brush = TKVBrush::Clear);
    // A fill without outline.
    void Fill(double x1, double y1, double x2, double y2, TKVBrush brush);
    // maxWidth > 0: a text wider than that is set smaller, down to four fifths
    // of its size, and what still does not fit is cut with "…".
    void Text(double x, double y, const QString &text, TKVTextAlign align = TKVTextAlign::Left, double maxWidth = 0);
    void RotatedText(double x, double y, double angle, const QString &text, double maxLength = 0);
    // Word-wrapped into the box; lines beyond its height are left out.
    void TextBox(const QRectF &box, const QString &text);
    // The box in cm.
    void Drawing(const QRectF &box, TKVCanvasDrawing paint);

    // Width of a text in the current font, cm.
    double TextWidth(const QString &text) const;

private:
    TKVCanvasPage &page();
    void add(TKVCanvasItem item);
    void addText(double x, double y, const QString &text, TKVTextAlign align, double angle, double maxWidth);
    // The text and font size with which `text` fits into maxWidth.
    void fit(TKVCanvasItem &item, double maxWidth) const;
    // Metrics are kept per font: lists measure thousands of texts in a few fonts.
    const QFontMetricsF &metrics(const TKVCanvasFont &font) const;

    QSizeF m_paper;
    TKVCanvasFont m_font;
    std::vector<TKVCanvasPage> m_pages;
    mutable std::map<std::tuple<QString, double, bool, bool>, QFontMetricsF> m_metrics;
    PageSink m_sink;
    int m_handedOn = 0;
    bool m_sinkFailed = false;
};

// Fonts of the canvas are sized in these units (1/1000 cm), so that their
// metrics do not depend on the device: the painter is scaled to them.
inline constexpr double CanvasUnitsPerCm = 1000.0;
QFont CanvasQFont(const TKVCanvasFont &font);

// Paints the page with `pixelsPerCm` device pixels per centimetre from the
// painter's current origin; the paper is filled white first.
void PaintCanvasPage(QPainter &painter, const TKVCanvasPage &page, double pixelsPerCm);
