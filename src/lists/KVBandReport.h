#pragma once
// A small banded report on the page canvas: a title band printed once at the
// start, a group header band whenever the group column changes (not repeated
// on a new page), a detail band per row and a page footer at the bottom of
// every page, the last one included. Bands and their elements are placed in
// millimetres: elements from the band's left edge and top.
//
// An element prints a fixed text or one computed from the row (the report's
// print events); texts are cut where their width ends.

#include "lists/KVPageCanvas.h"

#include <QMarginsF>
#include <QString>

#include <functional>
#include <vector>

class TKVStatement;

struct TKVBandElement
{
    enum class Kind { Text, Box };
    Kind kind = Kind::Text;
    double x = 0, y = 0;          // mm
    double width = 0;             // mm; texts: 0 = as wide as needed
    double height = 0;            // mm; boxes
    TKVCanvasFont font;
    TKVTextAlign align = TKVTextAlign::Left; // right: x is the text's right end
    TKVBrush brush = TKVBrush::Clear;
    bool outline = true;
    // The text; for rows of the query, from the current row.
    std::function<QString(const TKVStatement &row)> text;
};

struct TKVBand
{
    double height = 0; // mm
    std::vector<TKVBandElement> elements;
};

class TKVBandReport
{
public:
    QSizeF paper = TKVPageCanvas::A4; // cm
    QMarginsF margins;                // mm
    TKVBand title;
    TKVBand groupHeader;
    int groupColumn = -1; // the column whose change starts a group; -1: no groups
    TKVBand detail;
    TKVBand pageFooter;

    // The width of the bands, mm.
    double BandWidth() const;
    // Prints the report over the rows of the query; an empty query prints the
    // title and the footer.
    void Render(TKVPageCanvas &canvas, TKVStatement &query) const;

    // Elements built with their text.
    static TKVBandElement Label(double x, double y, const QString &text, double size, bool bold = false);
    static TKVBandElement Field(double x, double y, std::function<QString(const TKVStatement &)> text, double size,
                                double width = 0);
    static TKVBandElement Box(double x, double y, double width, double height, TKVBrush brush = TKVBrush::Clear,
                              bool outline = true);
};
