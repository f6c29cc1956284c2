/*
 * Maps each KVListKind to a name, a Qt list style and a bullet character through one table. It
 * builds, reads and applies Qt list formats that carry the kind and the start number as extra
 * properties, and kinds with a bullet of 0 are numbered. format decides whether Qt paints a list's
 * markers; markerText and numberText give the text KVListMarkers paints otherwise. apply and
 * toggle change the lists of a selection as one edit block.
 */
#include "document/KVListStyle.h"

#include "document/KVTextProperty.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace {

struct KindInfo
{
    KVListKind kind;
    const char *name;
    QTextListFormat::Style style;
    char16_t bullet;
};

// Dash has no Qt style, so its lists are always painted by KVListMarkers; both decimal kinds share
// Qt's decimal style and differ only in their suffix.
constexpr KindInfo kKinds[] = {
    {KVListKind::Bullet, "bullet", QTextListFormat::ListDisc, 0x2022},
    {KVListKind::Circle, "circle", QTextListFormat::ListCircle, 0x25E6},
    {KVListKind::Square, "square", QTextListFormat::ListSquare, 0x25AA},
    {KVListKind::Dash, "dash", QTextListFormat::ListStyleUndefined, 0x2013}, // no Qt style
    {KVListKind::Decimal, "decimal", QTextListFormat::ListDecimal, 0},
    {KVListKind::DecimalParen, "decimal-paren", QTextListFormat::ListDecimal, 0},
    {KVListKind::LowerAlpha, "lower-alpha", QTextListFormat::ListLowerAlpha, 0},
    {KVListKind::UpperAlpha, "upper-alpha", QTextListFormat::ListUpperAlpha, 0},
    {KVListKind::LowerRoman, "lower-roman", QTextListFormat::ListLowerRoman, 0},
    {KVListKind::UpperRoman, "upper-roman", QTextListFormat::ListUpperRoman, 0},
};

// Returns nullptr for a kind with no entry, such as None, which callers treat as no list.
const KindInfo *info(KVListKind kind)
{
    for (const KindInfo &entry : kKinds) {
        if (entry.kind == kind)
            return &entry;
    }
    return nullptr;
}

// Qt scales list indents from its default resolution to the layout device.
constexpr double kQtDefaultDpi = 96;
// levelIndent multiplies by kLayoutDpi / kQtDefaultDpi, which is 15.
constexpr double kLayoutDpi = 1440;

} // namespace

namespace KVListStyle {

bool isNumbered(KVListKind kind)
{
    const KindInfo *entry = info(kind);
    return entry && entry->bullet == 0;
}

QTextListFormat format(KVListKind kind, int level, int start)
{
    QTextListFormat format;
    const KindInfo *entry = info(kind);
    if (!entry)
        return format;
    // Bullets always start at 1, and a numbered start below 1 becomes 1.
    start = isNumbered(kind) ? qMax(1, start) : 1;
    // Qt numbers every list from 1: other starts are painted by KVListMarkers.
    format.setStyle(start == 1 ? entry->style : QTextListFormat::ListStyleUndefined);
    // Levels outside 1 through MaxLevel are clamped, and Qt's indent doubles as the level.
    format.setIndent(qBound(1, level, MaxLevel));
    format.setProperty(KVTextProperty::ListKind, int(kind));
    format.setProperty(KVTextProperty::ListStart, start);
    if (isNumbered(kind))
        format.setNumberSuffix(kind == KVListKind::DecimalParen ? QStringLiteral(")") : QStringLiteral("."));
    return format;
}

KVListKind kindOf(const QTextListFormat &format)
{
    // A stored kind that the table knows wins; an unknown stored value gives None instead of
    // falling back to Qt's style.
    if (format.hasProperty(KVTextProperty::ListKind))
        return info(KVListKind(format.intProperty(KVTextProperty::ListKind))) ? KVListKind(format.intProperty(KVTextProperty::ListKind))
                                                                              : KVListKind::None;
    // Lists that came from elsewhere (pasted HTML) have only Qt's style.
    for (const KindInfo &entry : kKinds) {
        // Qt's decimal style matches Decimal first, so a decimal list found this way is never
        // DecimalParen; undefined styles match nothing.
        if (entry.style == format.style() && entry.style != QTextListFormat::ListStyleUndefined)
            return entry.kind;
    }
    return KVListKind::None;
}

int startOf(const QTextListFormat &format)
{
    return qMax(1, format.hasProperty(KVTextProperty::ListStart) ? format.intProperty(KVTextProperty::ListStart) : 1);
}

bool paintedByQt(const QTextListFormat &format)
{
    return format.style() != QTextListFormat::ListStyleUndefined;
}

int levelOf(const QTextListFormat &format)
{
    return qBound(1, format.indent(), MaxLevel);
}

QString name(KVListKind kind)
{
    const KindInfo *entry = info(kind);
    return entry ? QLatin1String(entry->name) : QString();
}

KVListKind fromName(QStringView name)
{
    for (const KindInfo &entry : kKinds) {
        if (name == QLatin1String(entry.name))
            return entry.kind;
    }
    return KVListKind::None;
}

QChar bullet(KVListKind kind)
{
    const KindInfo *entry = info(kind);
    return entry ? QChar(entry->bullet) : QChar();
}

QString numberText(KVListKind kind, int number)
{
    switch (kind) {
    case KVListKind::LowerAlpha:
    case KVListKind::UpperAlpha: {
        // a … z, aa … az, ba …
        QString letters;
        // Letters count in bijective base 26: 27 gives aa, 52 gives az and 53 gives ba. Zero or a
        // negative number gives an empty string.
        for (int n = number; n > 0; n = (n - 1) / 26)
            letters.prepend(QChar(u'a' + (n - 1) % 26));
        return kind == KVListKind::UpperAlpha ? letters.toUpper() : letters;
    }
    case KVListKind::LowerRoman:
    case KVListKind::UpperRoman: {
        // From 4000 up, the number is written in digits. Below that, greedy subtraction over the
        // table turns 1994 into mcmxciv, and 0 gives an empty string.
        if (number >= 4000)
            return QString::number(number);
        static const struct { int value; const char *digits; } romans[] = {
            {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
            {40, "xl"}, {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"},
        };
        QString text;
        for (const auto &roman : romans) {
            for (; number >= roman.value; number -= roman.value)
                text += QLatin1String(roman.digits);
        }
        return kind == KVListKind::UpperRoman ? text.toUpper() : text;
    }
    default:
        return QString::number(number);
    }
}

QString markerText(const QTextBlock &block)
{
    QTextList *list = block.textList();
    if (!list)
        return QString();
    const KVListKind kind = kindOf(list->format());
    if (kind == KVListKind::None)
        return QString();
    if (!isNumbered(kind))
        return QString(bullet(kind));
    // itemNumber counts from 0, so with a start of 3 the second item is numbered 4.
    const int number = startOf(list->format()) + list->itemNumber(block);
    // The suffix matches the one format sets for Qt: a parenthesis for DecimalParen and a period
    // otherwise.
    return numberText(kind, number) + (kind == KVListKind::DecimalParen ? QLatin1Char(')') : QLatin1Char('.'));
}

double levelIndent(int level, const QTextDocument *text)
{
    // Level 2 with an indent width of 40 gives 2 × 40 × 1440 / 96 = 1200.
    return level * text->indentWidth() * kLayoutDpi / kQtDefaultDpi;
}

void apply(QTextCursor cursor, KVListKind kind, int level, int start)
{
    QTextDocument *text = cursor.document();
    if (!text)
        return;
    // The last block is found before any edit, and the loop stops there, so only paragraphs
    // touched by the selection change.
    const QTextBlock last = text->findBlock(cursor.selectionEnd());
    QTextList *list = nullptr;
    // One edit block makes the whole change a single undo step.
    cursor.beginEditBlock();
    for (QTextBlock block = text->findBlock(cursor.selectionStart()); block.isValid(); block = block.next()) {
        QTextCursor paragraph(block);
        if (kind == KVListKind::None) {
            QTextBlockFormat plain = block.blockFormat();
            // Clearing the object index takes the paragraph out of its list while keeping its
            // other formatting.
            plain.clearProperty(QTextFormat::ObjectIndex);
            paragraph.setBlockFormat(plain);
        } else if (!list) {
            // The first paragraph creates one new list and every later paragraph joins it by
            // object index, so the selection becomes a single list even when it spanned several
            // lists.
            list = paragraph.createList(format(kind, level, start));
        } else {
            QTextBlockFormat member;
            member.setObjectIndex(list->objectIndex());
            paragraph.mergeBlockFormat(member);
        }
        if (block == last)
            break;
    }
    cursor.endEditBlock();
}

void toggle(const QTextCursor &cursor, bool numbered)
{
    const QTextList *list = cursor.block().textList();
    const KVListKind current = list ? kindOf(list->format()) : KVListKind::None;
    // Toggling the same family, numbered or bulleted, removes the list. Any other state, no list
    // included, applies Decimal or Bullet with apply's default level and start.
    const bool same = current != KVListKind::None && isNumbered(current) == numbered;
    apply(cursor, same ? KVListKind::None : numbered ? KVListKind::Decimal : KVListKind::Bullet);
}

} // namespace KVListStyle
