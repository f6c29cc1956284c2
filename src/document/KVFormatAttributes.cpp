/*
 * Turns character, paragraph and table-cell formats into XML attributes and back. Each enum-valued
 * property goes through a table of value and name pairs: nameOf looks up the name when writing,
 * and valueOf looks up the value when reading. A value missing from its table writes no attribute,
 * and an unknown name reads as absent. Readers clamp numbers into a range and skip absent or
 * unreadable attributes, so one bad attribute leaves its property unset without failing the read.
 * Lengths are twips in the file, and properties that Qt keeps in its own pixels go through KVTwips
 * on the way out and back in.
 */
#include "document/KVFormatAttributes.h"

#include "document/KVTabStop.h"
#include "document/KVTextProperty.h"
#include "document/KVTwips.h"

#include <QColor>
#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

constexpr qreal kMaxLength = 1440.0 * 100; // 100 inches
constexpr qreal kMaxFontSize = 1638;

// One entry of a lookup table: an enum value and its attribute name. Each table keeps one name per
// value, so a round trip gives back the same value.
struct Name
{
    int value;
    const char *text;
};

const Name kVerticalAlignments[] = {
    {QTextCharFormat::AlignSuperScript, "super"}, {QTextCharFormat::AlignSubScript, "sub"},
    {QTextCharFormat::AlignMiddle, "middle"},     {QTextCharFormat::AlignTop, "top"},
    {QTextCharFormat::AlignBottom, "bottom"},     {QTextCharFormat::AlignBaseline, "baseline"},
    {QTextCharFormat::AlignNormal, "normal"},
};

const Name kAlignments[] = {
    {Qt::AlignLeft, "left"}, {Qt::AlignRight, "right"}, {Qt::AlignHCenter, "center"}, {Qt::AlignJustify, "justify"},
};

const Name kLineHeightTypes[] = {
    {QTextBlockFormat::ProportionalHeight, "percent"}, {QTextBlockFormat::FixedHeight, "exact"},
    {QTextBlockFormat::MinimumHeight, "minimum"},      {QTextBlockFormat::LineDistanceHeight, "distance"},
};

const Name kTabTypes[] = {
    {QTextOption::LeftTab, "l"}, {QTextOption::RightTab, "r"}, {QTextOption::CenterTab, "c"}, {QTextOption::DelimiterTab, "d"},
};

// Returns the name of value in the table, or nullptr when the table lacks it; callers then write
// nothing.
template <size_t N>
const char *nameOf(const Name (&names)[N], int value)
{
    for (const Name &name : names)
        if (name.value == value)
            return name.text;
    return nullptr;
}

// Sets value from the entry whose name equals text exactly, case included. An absent attribute
// gives an empty view, which matches no entry, so value is left untouched and false is returned.
template <size_t N>
bool valueOf(const Name (&names)[N], QStringView text, int &value)
{
    for (const Name &name : names) {
        if (text == QLatin1String(name.text)) {
            value = name.value;
            return true;
        }
    }
    return false;
}

// Returns false when the attribute is absent, is not a number, or is infinite or NaN; otherwise
// value gets the number clamped into low to high. With the font limits, a size of 5000 gives 1638
// and a size of 0 gives 1.
bool readNumber(const QXmlStreamAttributes &attributes, const QString &name, qreal low, qreal high, qreal &value)
{
    if (!attributes.hasAttribute(name))
        return false;
    bool ok = false;
    const qreal number = attributes.value(name).toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return false;
    value = qBound(low, number, high);
    return true;
}

bool readFlag(const QXmlStreamAttributes &attributes, const QString &name, bool &value)
{
    if (!attributes.hasAttribute(name))
        return false;
    // Only the exact text 1 is true, so 0, true and yes all read as false; any present attribute
    // still counts as read.
    value = attributes.value(name) == QLatin1String("1");
    return true;
}

bool readColor(const QXmlStreamAttributes &attributes, const QString &name, QColor &color)
{
    if (!attributes.hasAttribute(name))
        return false;
    // color is overwritten even when the text names no color; only the return value tells callers
    // to ignore it.
    color = QColor::fromString(attributes.value(name));
    return color.isValid();
}

void writeFlag(QXmlStreamWriter &xml, const QString &name, bool value)
{
    xml.writeAttribute(name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void writeColor(QXmlStreamWriter &xml, const QString &name, const QBrush &brush)
{
    // A brush with no style writes no attribute; for any other brush only its color is written, as
    // a hex name.
    if (brush.style() != Qt::NoBrush)
        xml.writeAttribute(name, brush.color().name());
}

// Leaders are keyed by the int of KVTabLeader so that they fit the Name tables; None has no entry
// and is written by leaving the field out.
const Name kTabLeaders[] = {
    {int(KVTabLeader::Dots), "dot"},        {int(KVTabLeader::Hyphens), "hyphen"}, {int(KVTabLeader::Underline), "underline"},
    {int(KVTabLeader::ThickLine), "thick"}, {int(KVTabLeader::Equals), "equal"},
};

// "type:position", a decimal stop's delimiter next, a fill character last.
QString tabsText(const QList<KVTabStop> &stops)
{
    // A decimal stop at 720 with a comma delimiter and a dot leader gives d:720:,:dot, and a left
    // stop at 1440 with no leader gives l:1440; stops are joined by single spaces.
    QStringList parts;
    for (const KVTabStop &stop : stops) {
        QString part = QLatin1String(nameOf(kTabTypes, stop.type)) + QLatin1Char(':') + KVFormatAttributes::number(stop.position);
        if (stop.type == QTextOption::DelimiterTab)
            part += QLatin1Char(':') + QString(stop.delimiter);
        if (stop.leader != KVTabLeader::None)
            part += QLatin1Char(':') + QLatin1String(nameOf(kTabLeaders, int(stop.leader)));
        parts.append(part);
    }
    return parts.join(QLatin1Char(' '));
}

QList<KVTabStop> tabsFrom(QStringView text)
{
    // Parses what tabsText writes. A part with an unknown type or an unreadable or infinite
    // position is skipped whole, and positions are clamped to 0 through kMaxLength.
    constexpr int kMaxTabs = 64;
    QList<KVTabStop> stops;
    for (QStringView part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const auto fields = part.split(QLatin1Char(':'));
        int type = 0;
        bool ok = false;
        // split always yields at least one field, so fields[0] exists; with a single field, ok
        // stays false and the part is skipped.
        const qreal position = fields.size() >= 2 ? fields[1].toDouble(&ok) : 0;
        if (!ok || !valueOf(kTabTypes, fields[0], type) || !std::isfinite(position))
            continue;
        KVTabStop stop{qBound(0.0, position, kMaxLength), QTextOption::TabType(type), QChar(), KVTabLeader::None};
        int leaderField = 2;
        // A decimal stop with no delimiter, as in d:720 or d:720::dot, falls back to a comma, and
        // its leader then sits in the fourth field instead of the third.
        if (type == QTextOption::DelimiterTab) {
            stop.delimiter = fields.size() >= 3 && !fields[2].isEmpty() ? fields[2].front() : QLatin1Char(',');
            leaderField = 3;
        }
        int leader = 0;
        // An unknown leader name keeps the stop but gives it no leader.
        if (fields.size() > leaderField && valueOf(kTabLeaders, fields[leaderField], leader))
            stop.leader = KVTabLeader(leader);
        stops.append(stop);
        // At most kMaxTabs stops are kept, and later parts are not read.
        if (stops.size() == kMaxTabs)
            break;
    }
    return stops;
}

// The unit a format holds a length in (see KVTwips).
enum class Unit { Twips, QtPixels };

// Writes nothing when the format lacks the property, so reading back leaves it unset too. With
// Unit::QtPixels the stored value is converted to twips first; twips values are written unchanged.
void writeLength(QXmlStreamWriter &xml, const QTextFormat &format, int property, const QString &name, Unit unit = Unit::Twips)
{
    if (!format.hasProperty(property))
        return;
    const qreal value = format.doubleProperty(property);
    xml.writeAttribute(name, KVFormatAttributes::number(unit == Unit::QtPixels ? KVTwips::fromQtPixels(value) : value));
}

// The reverse of writeLength: readLength clamps the value, which is then converted back to Qt
// pixels when unit says so. An absent or bad attribute leaves the property unset.
void readLengthInto(const QXmlStreamAttributes &attributes, const QString &name, QTextFormat &format, int property,
                    Unit unit = Unit::Twips)
{
    qreal value = 0;
    if (KVFormatAttributes::readLength(attributes, name, value))
        format.setProperty(property, unit == Unit::QtPixels ? KVTwips::toQtPixels(value) : value);
}

// Proportional line heights are percentages and are never converted between twips and pixels.
bool isProportional(int lineHeightType)
{
    return lineHeightType == QTextBlockFormat::ProportionalHeight;
}

// The three cell properties that make up one border side, plus its attribute name; the color
// attribute is that name followed by -color.
struct CellBorder
{
    int width;
    int brush;
    int style;
    const char *name;
};

const CellBorder kCellBorders[] = {
    {QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderBrush, QTextFormat::TableCellTopBorderStyle, "border-top"},
    {QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderBrush, QTextFormat::TableCellBottomBorderStyle, "border-bottom"},
    {QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderBrush, QTextFormat::TableCellLeftBorderStyle, "border-left"},
    {QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderBrush, QTextFormat::TableCellRightBorderStyle, "border-right"},
};

const Name kCellPaddings[] = {
    {QTextFormat::TableCellTopPadding, "padding-top"},
    {QTextFormat::TableCellBottomPadding, "padding-bottom"},
    {QTextFormat::TableCellLeftPadding, "padding-left"},
    {QTextFormat::TableCellRightPadding, "padding-right"},
};

} // namespace

namespace KVFormatAttributes {

// A value within 0.005 of a whole number is written as that whole number; any other value is
// written with two decimals. So 720.004 gives 720, 720.5 gives 720.50, and -0.003 gives 0 because
// the rounded value is cast to an integer.
QString number(qreal value)
{
    const qreal rounded = std::round(value);
    if (std::abs(value - rounded) < 0.005)
        return QString::number(qint64(rounded));
    return QString::number(value, 'f', 2);
}

bool readLength(const QXmlStreamAttributes &attributes, const QString &name, qreal &value)
{
    // Lengths may be negative down to -kMaxLength, unlike paddings and line heights, which are
    // read with a low of 0.
    return readNumber(attributes, name, -kMaxLength, kMaxLength, value);
}

void writeChar(QXmlStreamWriter &xml, const QTextCharFormat &format)
{
    if (format.hasProperty(QTextFormat::FontFamilies)) {
        // Only the first font family is written, and readChar rebuilds a one-item family list from
        // it.
        const QStringList families = format.fontFamilies().toStringList();
        if (!families.isEmpty())
            xml.writeAttribute(QStringLiteral("font"), families.first());
    }
    if (format.hasProperty(QTextFormat::FontPointSize))
        xml.writeAttribute(QStringLiteral("size"), number(format.fontPointSize()));
    if (format.hasProperty(QTextFormat::FontWeight))
        writeFlag(xml, QStringLiteral("bold"), format.fontWeight() >= QFont::DemiBold);
    if (format.hasProperty(QTextFormat::FontItalic))
        writeFlag(xml, QStringLiteral("italic"), format.fontItalic());
    if (format.hasProperty(QTextFormat::TextUnderlineStyle))
        writeFlag(xml, QStringLiteral("underline"), format.underlineStyle() != QTextCharFormat::NoUnderline);
    if (format.hasProperty(QTextFormat::FontStrikeOut))
        writeFlag(xml, QStringLiteral("strike"), format.fontStrikeOut());
    if (format.hasProperty(QTextFormat::TextVerticalAlignment)) {
        if (const char *name = nameOf(kVerticalAlignments, format.verticalAlignment()))
            xml.writeAttribute(QStringLiteral("valign"), QLatin1String(name));
    }
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        writeColor(xml, QStringLiteral("color"), format.foreground());
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        writeColor(xml, QStringLiteral("background"), format.background());
    if (format.hasProperty(KVTextProperty::CharacterStyle))
        xml.writeAttribute(QStringLiteral("character-style"), format.stringProperty(KVTextProperty::CharacterStyle));
}

QTextCharFormat readChar(const QXmlStreamAttributes &attributes)
{
    // Builds a fresh format that holds only the attributes that are present and readable, so
    // properties with no attribute stay absent from the format.
    QTextCharFormat format;
    if (attributes.hasAttribute(QStringLiteral("font")))
        format.setFontFamilies(QStringList{attributes.value(QStringLiteral("font")).toString()});
    qreal size = 0;
    if (readNumber(attributes, QStringLiteral("size"), 1, kMaxFontSize, size))
        format.setFontPointSize(size);
    bool flag = false;
    if (readFlag(attributes, QStringLiteral("bold"), flag))
        format.setFontWeight(flag ? QFont::Bold : QFont::Normal);
    if (readFlag(attributes, QStringLiteral("italic"), flag))
        format.setFontItalic(flag);
    if (readFlag(attributes, QStringLiteral("underline"), flag))
        format.setUnderlineStyle(flag ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline);
    if (readFlag(attributes, QStringLiteral("strike"), flag))
        format.setFontStrikeOut(flag);
    int alignment = 0;
    // When valign is absent or unknown, valueOf leaves alignment at 0 and nothing is set.
    if (valueOf(kVerticalAlignments, attributes.value(QStringLiteral("valign")), alignment))
        format.setVerticalAlignment(QTextCharFormat::VerticalAlignment(alignment));
    QColor color;
    if (readColor(attributes, QStringLiteral("color"), color))
        format.setForeground(color);
    if (readColor(attributes, QStringLiteral("background"), color))
        format.setBackground(color);
    if (attributes.hasAttribute(QStringLiteral("character-style")))
        format.setProperty(KVTextProperty::CharacterStyle, attributes.value(QStringLiteral("character-style")).toString());
    return format;
}

void writeBlock(QXmlStreamWriter &xml, const QTextBlockFormat &format)
{
    if (format.hasProperty(QTextFormat::BlockAlignment)) {
        // Only the horizontal part of the alignment is kept; a combination that is not in
        // kAlignments, such as one that includes Qt::AlignAbsolute, writes no attribute.
        if (const char *name = nameOf(kAlignments, int(format.alignment() & Qt::AlignHorizontal_Mask)))
            xml.writeAttribute(QStringLiteral("align"), QLatin1String(name));
    }
    writeLength(xml, format, QTextFormat::BlockLeftMargin, QStringLiteral("indent-left"));
    writeLength(xml, format, QTextFormat::BlockRightMargin, QStringLiteral("indent-right"));
    writeLength(xml, format, QTextFormat::TextIndent, QStringLiteral("indent-first"));
    // The format holds paragraph spacing in Qt pixels but indents in twips, so only these two
    // lengths go through KVTwips.
    writeLength(xml, format, QTextFormat::BlockTopMargin, QStringLiteral("space-before"), Unit::QtPixels);
    writeLength(xml, format, QTextFormat::BlockBottomMargin, QStringLiteral("space-after"), Unit::QtPixels);
    // Single height is the default and writes nothing. A type missing from kLineHeightTypes writes
    // neither attribute, which keeps the pair together for readBlock.
    if (format.hasProperty(QTextFormat::LineHeightType) && format.lineHeightType() != QTextBlockFormat::SingleHeight) {
        if (const char *name = nameOf(kLineHeightTypes, format.lineHeightType())) {
            const qreal height = format.lineHeight();
            xml.writeAttribute(QStringLiteral("line-height"),
                               number(isProportional(format.lineHeightType()) ? height : KVTwips::fromQtPixels(height)));
            xml.writeAttribute(QStringLiteral("line-height-type"), QLatin1String(name));
        }
    }
    if (format.hasProperty(QTextFormat::TabPositions))
        xml.writeAttribute(QStringLiteral("tabs"), tabsText(KVTabStop::of(format)));
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        writeColor(xml, QStringLiteral("shading"), format.background());
    // Only the presence of a trailing ruler is kept; readBlock restores it at 100 percent width.
    if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
        writeFlag(xml, QStringLiteral("rule"), true);
    writeLength(xml, format, KVTextProperty::BorderBottom, QStringLiteral("border-bottom"));
    // The keep and page-break flags are written only when true, so an absent attribute means
    // false.
    if (format.boolProperty(KVTextProperty::KeepWithNext))
        writeFlag(xml, QStringLiteral("keep-with-next"), true);
    if (format.boolProperty(KVTextProperty::KeepTogether))
        writeFlag(xml, QStringLiteral("keep-together"), true);
    if (format.boolProperty(KVTextProperty::PageBreakBefore))
        writeFlag(xml, QStringLiteral("page-break-before"), true);
    if (format.hasProperty(KVTextProperty::ParagraphStyle))
        xml.writeAttribute(QStringLiteral("style"), format.stringProperty(KVTextProperty::ParagraphStyle));
}

QTextBlockFormat readBlock(const QXmlStreamAttributes &attributes)
{
    // The reverse of writeBlock into a fresh format. Each attribute is read on its own, so one bad
    // value does not stop the others.
    QTextBlockFormat format;
    int alignment = 0;
    if (valueOf(kAlignments, attributes.value(QStringLiteral("align")), alignment))
        format.setAlignment(Qt::Alignment(alignment));
    readLengthInto(attributes, QStringLiteral("indent-left"), format, QTextFormat::BlockLeftMargin);
    readLengthInto(attributes, QStringLiteral("indent-right"), format, QTextFormat::BlockRightMargin);
    readLengthInto(attributes, QStringLiteral("indent-first"), format, QTextFormat::TextIndent);
    readLengthInto(attributes, QStringLiteral("space-before"), format, QTextFormat::BlockTopMargin, Unit::QtPixels);
    readLengthInto(attributes, QStringLiteral("space-after"), format, QTextFormat::BlockBottomMargin, Unit::QtPixels);
    int type = 0;
    qreal height = 0;
    // A line height needs both attributes and a known type. The height is clamped to 0 through
    // kMaxLength and converted to Qt pixels unless it is a percentage, so line-height 150 of type
    // percent stays 150.
    if (valueOf(kLineHeightTypes, attributes.value(QStringLiteral("line-height-type")), type)
        && readNumber(attributes, QStringLiteral("line-height"), 0, kMaxLength, height))
        format.setLineHeight(isProportional(type) ? height : KVTwips::toQtPixels(height), type);
    if (attributes.hasAttribute(QStringLiteral("tabs")))
        KVTabStop::set(format, tabsFrom(attributes.value(QStringLiteral("tabs"))));
    QColor color;
    if (readColor(attributes, QStringLiteral("shading"), color))
        format.setBackground(color);
    bool flag = false;
    // A value of 0 sets nothing, here and in the keep flags below, matching writeBlock, which
    // writes only true flags.
    if (readFlag(attributes, QStringLiteral("rule"), flag) && flag)
        format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    qreal border = 0;
    // The bottom border width is clamped to 0 through 1440 and stored without conversion.
    if (readNumber(attributes, QStringLiteral("border-bottom"), 0, 1440, border))
        format.setProperty(KVTextProperty::BorderBottom, border);
    if (readFlag(attributes, QStringLiteral("keep-with-next"), flag) && flag)
        format.setProperty(KVTextProperty::KeepWithNext, true);
    if (readFlag(attributes, QStringLiteral("keep-together"), flag) && flag)
        format.setProperty(KVTextProperty::KeepTogether, true);
    if (readFlag(attributes, QStringLiteral("page-break-before"), flag) && flag)
        format.setProperty(KVTextProperty::PageBreakBefore, true);
    if (attributes.hasAttribute(QStringLiteral("style")))
        format.setProperty(KVTextProperty::ParagraphStyle, attributes.value(QStringLiteral("style")).toString());
    return format;
}

void writeCell(QXmlStreamWriter &xml, const QTextTableCellFormat &format)
{
    // Padding and border widths are Qt pixels in the format and twips in the file. A border side
    // is written only when its width is set, and its color only together with it.
    for (const Name &padding : kCellPaddings) {
        if (format.hasProperty(padding.value))
            xml.writeAttribute(QLatin1String(padding.text), number(KVTwips::fromQtPixels(format.doubleProperty(padding.value))));
    }
    for (const CellBorder &border : kCellBorders) {
        if (!format.hasProperty(border.width))
            continue;
        xml.writeAttribute(QLatin1String(border.name), number(KVTwips::fromQtPixels(format.doubleProperty(border.width))));
        if (format.hasProperty(border.brush))
            writeColor(xml, QLatin1String(border.name) + QLatin1String("-color"), format.brushProperty(border.brush));
    }
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        writeColor(xml, QStringLiteral("shading"), format.background());
}

void readCell(const QXmlStreamAttributes &attributes, QTextTableCellFormat &format)
{
    // Adds to the caller's format instead of building a fresh one, so properties set elsewhere on
    // the cell survive.
    for (const Name &padding : kCellPaddings) {
        qreal value = 0;
        if (readNumber(attributes, QLatin1String(padding.text), 0, kMaxLength, value))
            format.setProperty(padding.value, KVTwips::toQtPixels(value));
    }
    for (const CellBorder &border : kCellBorders) {
        qreal width = 0;
        if (!readNumber(attributes, QLatin1String(border.name), 0, 1440, width))
            continue;
        format.setProperty(border.width, KVTwips::toQtPixels(width));
        // Every border read back is drawn solid, because writeCell stores no border style.
        format.setProperty(border.style, QTextFrameFormat::BorderStyle_Solid);
        QColor color;
        if (readColor(attributes, QLatin1String(border.name) + QLatin1String("-color"), color))
            format.setProperty(border.brush, QBrush(color));
    }
    QColor color;
    if (readColor(attributes, QStringLiteral("shading"), color))
        format.setBackground(color);
}

} // namespace KVFormatAttributes
