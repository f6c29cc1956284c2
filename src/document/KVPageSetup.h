#pragma once
// Paper size and margins of one section, in twips. Header and footer distances
// are measured from the top and bottom paper edges.

#include <QSizeF>

struct KVPageSetup
{
    int paperWidth = 11906; // A4 portrait
    int paperHeight = 16838;
    int marginLeft = 1440;
    int marginRight = 1440;
    int marginTop = 1440;
    int marginBottom = 1440;
    int headerDistance = 720;
    int footerDistance = 720;

    int bodyWidth() const { return paperWidth - marginLeft - marginRight; }
    bool isLandscape() const { return paperWidth > paperHeight; }
    QSizeF paperSize() const { return QSizeF(paperWidth, paperHeight); }

    // Values read from a file are brought into a range that can be laid out:
    // a sensible paper size and margins that leave room for text.
    KVPageSetup sanitized() const;

    bool operator==(const KVPageSetup &) const = default;
};
