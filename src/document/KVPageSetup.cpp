#include "document/KVPageSetup.h"

#include <QtGlobal>

namespace {

constexpr int kMinPaper = 1440;        // 1 inch
constexpr int kMaxPaper = 1440 * 50;   // 50 inches
constexpr int kMinText = 567;          // 1 cm left for text in each direction

// Shrinks two margins proportionally so that at least kMinText remains between them.
void fitMargins(int paper, int &first, int &second)
{
    first = qBound(0, first, paper);
    second = qBound(0, second, paper);
    const int room = paper - kMinText;
    if (first + second > room) {
        const double factor = double(room) / double(first + second);
        first = int(first * factor);
        second = int(second * factor);
    }
}

} // namespace

KVPageSetup KVPageSetup::sanitized() const
{
    KVPageSetup s = *this;
    s.paperWidth = qBound(kMinPaper, s.paperWidth, kMaxPaper);
    s.paperHeight = qBound(kMinPaper, s.paperHeight, kMaxPaper);
    fitMargins(s.paperWidth, s.marginLeft, s.marginRight);
    fitMargins(s.paperHeight, s.marginTop, s.marginBottom);
    s.headerDistance = qBound(0, s.headerDistance, s.paperHeight / 2);
    s.footerDistance = qBound(0, s.footerDistance, s.paperHeight / 2);
    return s;
}
