#pragma once
// Word's vocabulary for lists in RTF, shared by the RTF reader and writer:
// the number formats of \levelnfc and \pn..., and the marker a level's
// \leveltext or a \pntxtb/\pntxta gives.

#include "document/KVListStyle.h"

namespace KVRtfLists {

constexpr int BulletFormat = 23; // \levelnfc23, \pnlvlblt
constexpr int NoNumberFormat = 255;

// \levelnfc of a kind: 0 decimal, 1 upper roman, 2 lower roman, 3 upper
// letter, 4 lower letter, 23 bullet.
int numberFormat(KVListKind kind);
// The kind for a number format and the marker text (bullet character, or what
// follows the number). Formats this program has no kind for count as decimal.
KVListKind kindFor(int numberFormat, const QString &marker);
// The marker part of a \leveltext: its first character is the length, level
// numbers are the characters 0 to 8. For numbers, what follows the last one.
QString levelMarker(const QString &levelText, bool bullet);

} // namespace KVRtfLists
