#pragma once
// The frame the editor draws on screen around the part of a page the
// printer can reach, so that text is not placed where the printer cannot
// print. It is drawn only where the footer reaches into the printer's
// unprintable strip at the foot (bottom strip + 0.1 cm >= footer distance).

#include "document/KVPageSetup.h"

#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// The unprintable strips of a printer at the paper edges, in cm.
struct KVPrinterMargins
{
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
};

namespace KVPrintArea {

// The frame on a page of that setup, in twips from the paper's top-left
// corner; in landscape the strips turn with the paper. None where the
// footer keeps clear of the strip at the foot.
std::optional<QRectF> frame(const KVPageSetup &setup, const KVPrinterMargins &margins);
// The dotted frame and, at the page's top-left corner, "Druckbereich: " and
// the printer's name; the painter measures in twips.
void paint(QPainter &painter, const QRectF &frame, const QString &printerName);

} // namespace KVPrintArea
