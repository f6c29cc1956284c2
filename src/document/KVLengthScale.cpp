/*
 * Walks each paragraph of a text once, multiplying its block-level lengths and then the pixel font
 * sizes of its fragments by factor. Both kinds of change are written back through one shared
 * cursor. Point sizes are left alone.
 */
#include "document/KVLengthScale.h"

#include "document/KVTextProperty.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

void scaleProperty(QTextFormat &format, int property, double factor)
{
    // An absent property stays absent instead of becoming zero.
    if (format.hasProperty(property))
        format.setProperty(property, format.doubleProperty(property) * factor);
}

} // namespace

namespace KVLengthScale {

void scale(QTextDocument &text, double factor)
{
    QTextCursor cursor(&text);
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        for (int property : {int(QTextFormat::BlockLeftMargin), int(QTextFormat::BlockRightMargin),
                             int(QTextFormat::BlockTopMargin), int(QTextFormat::BlockBottomMargin),
                             int(QTextFormat::TextIndent), int(KVTextProperty::BorderBottom)})
            scaleProperty(format, property, factor);
        // Single heights carry no length and proportional heights are percentages, so only the
        // remaining line-height types are scaled.
        if (format.lineHeightType() != QTextBlockFormat::SingleHeight
            && format.lineHeightType() != QTextBlockFormat::ProportionalHeight)
            format.setLineHeight(format.lineHeight() * factor, format.lineHeightType());
        if (format.hasProperty(QTextFormat::TabPositions)) {
            QList<QTextOption::Tab> tabs = format.tabPositions();
            for (QTextOption::Tab &tab : tabs)
                tab.position *= factor;
            format.setTabPositions(tabs);
        }
        // setBlockFormat replaces the whole block format, which is why format starts from the
        // block's own format, keeping its list membership and other properties.
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);

        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat charFormat = fragment.charFormat();
            if (!charFormat.hasProperty(QTextFormat::FontPixelSize))
                continue;
            // Pixel sizes are rounded to whole pixels and never drop below 1: 16 with factor 15
            // gives 240, and 3 with factor 1/15 gives 1.
            charFormat.setProperty(QTextFormat::FontPixelSize, qMax(1, qRound(charFormat.intProperty(QTextFormat::FontPixelSize) * factor)));
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(charFormat);
        }
    }
}

} // namespace KVLengthScale
