/*
 * Translates between the program's list kinds and Word's RTF number formats, in both directions.
 * numberFormat() writes a format. kindFor() reads one back and uses the marker text to split kinds
 * that share a format. levelMarker() takes the marker out of a \leveltext for kindFor().
 */
#include "document/KVRtfLists.h"

namespace KVRtfLists {

int numberFormat(KVListKind kind)
{
    switch (kind) {
    case KVListKind::UpperRoman:
        return 1;
    case KVListKind::LowerRoman:
        return 2;
    case KVListKind::UpperAlpha:
        return 3;
    case KVListKind::LowerAlpha:
        return 4;
    case KVListKind::Decimal:
    case KVListKind::DecimalParen:
        // Both decimal kinds write format 0. kindFor tells them apart again by the marker that
        // follows the number.
        return 0;
    case KVListKind::None:
        return NoNumberFormat;
    default:
        // Every kind not named above counts as a bullet, whatever its marker.
        return BulletFormat;
    }
}

KVListKind kindFor(int numberFormat, const QString &marker)
{
    switch (numberFormat) {
    case 1:
        return KVListKind::UpperRoman;
    case 2:
        return KVListKind::LowerRoman;
    case 3:
        return KVListKind::UpperAlpha;
    case 4:
        return KVListKind::LowerAlpha;
    case NoNumberFormat:
        return KVListKind::None;
    case BulletFormat:
        break;
    default:
        // Format 0 and any format not listed above, such as 22, arrive here. A marker beginning
        // with ')' after the number gives DecimalParen, and any other marker gives Decimal.
        return marker.trimmed().startsWith(QLatin1Char(')')) ? KVListKind::DecimalParen : KVListKind::Decimal;
    }
    // Word writes its bullets in Symbol and Wingdings (private-use code points
    // or their byte in the symbol font) as often as in Unicode.
    const char16_t bullet = marker.trimmed().isEmpty() ? 0 : marker.trimmed().at(0).unicode();
    // An empty marker gives 0 and so a plain Bullet.
    switch (bullet) {
    case u'o':
    case 0x25E6: // ◦
    case 0x25CB: // ○
        return KVListKind::Circle;
    case 0x25AA: // ▪
    case 0x25A0: // ■
    case 0xF0A7: // Wingdings square
    case u'§':
        return KVListKind::Square;
    case u'-':
    case 0x2013: // –
    case 0xF02D:
        return KVListKind::Dash;
    default:
        return KVListKind::Bullet;
    }
}

QString levelMarker(const QString &levelText, bool bullet)
{
    if (levelText.isEmpty())
        return QString();
    // The first character holds the length of the text, capped at what is actually there. A length
    // of 2 followed by level placeholder 0 and '.' gives the body "\0.", and for a number the
    // marker is ".".
    const QString body = levelText.mid(1, qMin<qsizetype>(levelText.at(0).unicode(), levelText.size() - 1));
    if (bullet)
        return body;
    // Level placeholders are the characters 0 to 8. The marker is what follows the last one, and
    // it is the whole body when there is none.
    for (qsizetype i = body.size() - 1; i >= 0; --i) {
        if (body.at(i).unicode() < 9)
            return body.mid(i + 1);
    }
    return body;
}

} // namespace KVRtfLists
