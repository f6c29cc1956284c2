/*
 * Lays out a banded report on a page canvas. Render steps through the query rows, printing the
 * title once, a group header whenever the group column's text changes, one detail band per row,
 * and the page footer before each page break and once at the end. TKVBandPrinter keeps the
 * vertical position in millimetres and converts every coordinate to centimetres for the canvas.
 */
#include "lists/KVBandReport.h"

#include "core/db/KVStatement.h"
#include "lists/KVListQuery.h"

namespace {

// Paper sizes are in centimetres, bands and margins in millimetres; canvas coordinates are passed
// in centimetres.
constexpr double kMmPerCm = 10.0;

// Prints the bands onto the pages; y runs in millimetres from the paper's top.
class TKVBandPrinter
{
public:
    // Printing starts at the top margin.
    TKVBandPrinter(const TKVBandReport &report, TKVPageCanvas &canvas)
        : m_report(report)
        , m_canvas(canvas)
        , m_y(report.margins.top())
    {
    }

    // Starts a new page when `height` does not fit above the footer.
    void keepRoom(double height, const TKVStatement &row)
    {
        // Breaks only when the band would reach the footer and something is already on the page,
        // so a band taller than the page is printed as it is instead of breaking without end.
        if (m_y + height > footerTop() && m_y > m_report.margins.top()) {
            // The footer is drawn with the row that is current at the break.
            printFooter(row);
            m_canvas.NewPage();
            m_y = m_report.margins.top();
        }
    }

    void print(const TKVBand &band, const TKVStatement &row)
    {
        keepRoom(band.height, row);
        draw(band, m_y, row);
        m_y += band.height;
    }

    void printFooter(const TKVStatement &row) { draw(m_report.pageFooter, footerTop(), row); }

private:
    double footerTop() const
    {
        // Paper height in millimetres minus the bottom margin and the footer's height; with 29.7
        // cm paper, a 20 mm margin and a 4.8 mm footer, 297 − 20 − 4.8 = 272.2 mm.
        return m_report.paper.height() * kMmPerCm - m_report.margins.bottom() - m_report.pageFooter.height;
    }

    void draw(const TKVBand &band, double top, const TKVStatement &row)
    {
        const double left = m_report.margins.left();
        for (const TKVBandElement &element : band.elements) {
            // Left margin plus the element's offset, turned from millimetres into centimetres.
            const double x = (left + element.x) / kMmPerCm;
            const double y = (top + element.y) / kMmPerCm;
            if (element.kind == TKVBandElement::Kind::Box) {
                const double right = x + element.width / kMmPerCm;
                const double bottom = y + element.height / kMmPerCm;
                // An outlined box gets a thin pen around its brush; otherwise only the area is
                // filled.
                if (element.outline)
                    m_canvas.Rect(x, y, right, bottom, TKVPen::Thin, element.brush);
                else
                    m_canvas.Fill(x, y, right, bottom, element.brush);
                continue;
            }
            m_canvas.SetFont(element.font);
            m_canvas.Text(x, y, element.text(row), element.align, element.width / kMmPerCm);
        }
    }

    const TKVBandReport &m_report;
    TKVPageCanvas &m_canvas;
    double m_y; // mm
};

} // namespace

double TKVBandReport::BandWidth() const
{
    // For example 21 cm paper with margins of 15 and 10 mm gives 210 − 25 = 185 mm.
    return paper.width() * kMmPerCm - margins.left() - margins.right();
}

void TKVBandReport::Render(TKVPageCanvas &canvas, TKVStatement &query) const
{
    canvas.SetPaper(paper);
    TKVBandPrinter printer(*this, canvas);
    // The title is printed before the first Step, so its elements should not read row columns.
    printer.print(title, query);
    bool first = true;
    QString group;
    while (query.Step()) {
        if (groupColumn >= 0) {
            const QString key = ColumnText(query, groupColumn);
            // The first row starts a group even when its key equals the still empty group text.
            if (first || key != group) {
                // A group header never stands alone at the end of a page.
                printer.keepRoom(groupHeader.height + detail.height, query);
                printer.print(groupHeader, query);
                group = key;
            }
        }
        first = false;
        printer.print(detail, query);
    }
    // The last page's footer; with no rows only the title and this footer are printed.
    printer.printFooter(query);
}

TKVBandElement TKVBandReport::Label(double x, double y, const QString &text, double size, bool bold)
{
    // The lambda captures the text by value and ignores the row; the width stays 0.
    TKVBandElement element = Field(x, y, [text](const TKVStatement &) { return text; }, size);
    element.font.bold = bold;
    return element;
}

// Width 0 by default; the other members keep their defaults.
TKVBandElement TKVBandReport::Field(double x, double y, std::function<QString(const TKVStatement &)> text, double size,
                                    double width)
{
    TKVBandElement element;
    element.x = x;
    element.y = y;
    element.width = width;
    element.font.size = size;
    element.text = std::move(text);
    return element;
}

// The text function stays empty; draw does not call it for boxes.
TKVBandElement TKVBandReport::Box(double x, double y, double width, double height, TKVBrush brush, bool outline)
{
    TKVBandElement element;
    element.kind = TKVBandElement::Kind::Box;
    element.x = x;
    element.y = y;
    element.width = width;
    element.height = height;
    element.brush = brush;
    element.outline = outline;
    return element;
}
