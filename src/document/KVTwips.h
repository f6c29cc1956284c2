#pragma once
// Lengths of the document layer are twips (1/1440 inch). The body, header and
// footer texts are laid out on a 1440-dpi device, so a twip is also one layout
// pixel and page setup, indents and table widths need no conversion.

namespace KVTwips {

constexpr double PerInch = 1440.0;
constexpr double PerPoint = 20.0;
// The conversion the forms use for centimetres.
constexpr double PerCm = 566.929;

constexpr double fromCm(double cm) { return cm * PerCm; }
constexpr double toCm(double twips) { return twips / PerCm; }
constexpr double fromPoints(double points) { return points * PerPoint; }
constexpr double toPoints(double twips) { return twips / PerPoint; }
// Device pixels at the given resolution in dots per inch.
constexpr double toDevice(double twips, double dpi) { return twips * dpi / PerInch; }

// Qt measures tables (widths, paddings, spacing, borders) and pictures in
// pixels of the screen's logical resolution and scales them to the layout
// device. Formats hold such pixels; files hold twips.
double perQtPixel();
inline double toQtPixels(double twips) { return twips / perQtPixel(); }
inline double fromQtPixels(double pixels) { return pixels * perQtPixel(); }

} // namespace KVTwips
