#pragma once
// The stored placement of a window: a 44-byte record in the layout of the
// Windows placement record (length, flags, show state, minimised and maximised
// positions, normal rectangle), so the values stay readable on both platforms.

#include <QByteArray>
#include <QRect>

struct TKVWindowPlacement
{
    bool maximized = false;
    QRect normal;

    QByteArray toBytes() const;
    // False when the bytes are no placement record.
    bool fromBytes(const QByteArray &bytes);
};

// Pulls a window back onto a screen of the given size: a left edge below 0 or
// beyond the width becomes 0, the same for the top edge; a width below 0 or
// above the screen width puts the window at 0, 0 as wide as the screen.
QRect PullOntoScreen(const QRect &window, const QSize &screen);
