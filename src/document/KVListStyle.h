#pragma once
// Numbering and bullets: the kinds of list this program offers and how they
// map onto Qt's list formats. A paragraph belongs to a list when its block is
// in a QTextList; the list's indent is its level (1 to 9).

#include <QString>
#include <QTextListFormat>

class QTextBlock;
class QTextDocument;
class QTextCursor;

enum class KVListKind {
    None,
    Bullet,       // •
    Circle,       // ◦
    Square,       // ▪
    Dash,         // –
    Decimal,      // 1.
    DecimalParen, // 1)
    LowerAlpha,   // a.
    UpperAlpha,   // A.
    LowerRoman,   // i.
    UpperRoman,   // I.
};

namespace KVListStyle {

constexpr int MaxLevel = 9;

bool isNumbered(KVListKind kind);
QTextListFormat format(KVListKind kind, int level = 1, int start = 1);
KVListKind kindOf(const QTextListFormat &format);
int levelOf(const QTextListFormat &format);
int startOf(const QTextListFormat &format);
// False for the lists whose markers Qt cannot paint (see KVListMarkers).
bool paintedByQt(const QTextListFormat &format);

// The names the native format writes ("decimal", "lower-roman", ...).
QString name(KVListKind kind);
KVListKind fromName(QStringView name);

// The bullet character of a bulleted kind.
QChar bullet(KVListKind kind);
// A number as the kind writes it: 3, c, C, iii, III.
QString numberText(KVListKind kind, int number);
// What the paragraph's marker shows: "3.", "b)" or the bullet; empty outside a list.
QString markerText(const QTextBlock &block);
// Twips a list of the level indents its paragraphs in addition to their own
// indent (Qt's layout: level × the text's indent width, at 1440 dpi).
double levelIndent(int level, const QTextDocument *text);

// Puts the paragraphs of the cursor's selection (or its paragraph) into one new
// list of the kind, or takes them out of their lists for KVListKind::None.
// The cursor's document gets one undo step.
void apply(QTextCursor cursor, KVListKind kind, int level = 1, int start = 1);
// The tool-bar buttons: a paragraph with bullets (or numbers) loses them,
// any other gets a new bulleted (or "1." numbered) list.
void toggle(const QTextCursor &cursor, bool numbered);

} // namespace KVListStyle
