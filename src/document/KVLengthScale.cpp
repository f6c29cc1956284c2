#include "document/KVLengthScale.h"

#include "document/KVTextProperty.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

void scaleProperty(QTextFormat &format, int property, double factor)
{
    if (format.hasProperty(property))
        format.setProperty(property, format.doubleProperty(property) * factor);
}

QTextLength scaled(const QTextLength &length, double factor)
{
    return length.type() == QTextLength::FixedLength ? QTextLength(QTextLength::FixedLength, length.rawValue() * factor)
                                                     : length;
}

void scaleBlocks(QTextDocument &text, double factor)
{
    QTextCursor cursor(&text);
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        for (int property : {int(QTextFormat::BlockLeftMargin), int(QTextFormat::BlockRightMargin),
                             int(QTextFormat::BlockTopMargin), int(QTextFormat::BlockBottomMargin),
                             int(QTextFormat::TextIndent), int(KVTextProperty::BorderBottom)})
            scaleProperty(format, property, factor);
        if (format.lineHeightType() != QTextBlockFormat::SingleHeight
            && format.lineHeightType() != QTextBlockFormat::ProportionalHeight)
            format.setLineHeight(format.lineHeight() * factor, format.lineHeightType());
        if (format.hasProperty(QTextFormat::TabPositions)) {
            QList<QTextOption::Tab> tabs = format.tabPositions();
            for (QTextOption::Tab &tab : tabs)
                tab.position *= factor;
            format.setTabPositions(tabs);
        }
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);

        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat charFormat = fragment.charFormat();
            if (!charFormat.isImageFormat() && !charFormat.hasProperty(QTextFormat::FontPixelSize))
                continue;
            scaleProperty(charFormat, QTextFormat::ImageWidth, factor);
            scaleProperty(charFormat, QTextFormat::ImageHeight, factor);
            if (charFormat.hasProperty(QTextFormat::FontPixelSize))
                charFormat.setProperty(QTextFormat::FontPixelSize, qMax(1, qRound(charFormat.intProperty(QTextFormat::FontPixelSize) * factor)));
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(charFormat);
        }
    }
}

void scaleFrame(QTextFrame *frame, double factor)
{
    for (QTextFrame *child : frame->childFrames())
        scaleFrame(child, factor);
    QTextFrameFormat format = frame->frameFormat();
    for (int property : {int(QTextFormat::FrameBorder), int(QTextFormat::FramePadding), int(QTextFormat::FrameTopMargin),
                         int(QTextFormat::FrameBottomMargin), int(QTextFormat::FrameLeftMargin),
                         int(QTextFormat::FrameRightMargin), int(QTextFormat::TableCellPadding),
                         int(QTextFormat::TableCellSpacing)})
        scaleProperty(format, property, factor);
    if (format.hasProperty(QTextFormat::FrameWidth))
        format.setWidth(scaled(format.width(), factor));
    if (format.hasProperty(QTextFormat::FrameHeight))
        format.setHeight(scaled(format.height(), factor));
    auto *table = qobject_cast<QTextTable *>(frame);
    if (table) {
        QTextTableFormat tableFormat = format.toTableFormat();
        QList<QTextLength> widths = tableFormat.columnWidthConstraints();
        for (QTextLength &width : widths)
            width = scaled(width, factor);
        tableFormat.setColumnWidthConstraints(widths);
        format = tableFormat;
    }
    if (frame->parentFrame()) // the root frame's margins are the document margin
        frame->setFrameFormat(format);
    if (!table)
        return;
    for (int row = 0; row < table->rows(); ++row) {
        for (int column = 0; column < table->columns(); ++column) {
            QTextTableCell cell = table->cellAt(row, column);
            if (cell.row() != row || cell.column() != column)
                continue;
            QTextCharFormat cellFormat = cell.format();
            for (int property : {int(QTextFormat::TableCellTopPadding), int(QTextFormat::TableCellBottomPadding),
                                 int(QTextFormat::TableCellLeftPadding), int(QTextFormat::TableCellRightPadding),
                                 int(QTextFormat::TableCellTopBorder), int(QTextFormat::TableCellBottomBorder),
                                 int(QTextFormat::TableCellLeftBorder), int(QTextFormat::TableCellRightBorder),
                                 int(KVTextProperty::RowHeight), int(KVTextProperty::RowHeightExtraTop),
                                 int(KVTextProperty::RowHeightExtraBottom)})
                scaleProperty(cellFormat, property, factor);
            cell.setFormat(cellFormat);
        }
    }
}

} // namespace

namespace KVLengthScale {

void scale(QTextDocument &text, double factor)
{
    scaleBlocks(text, factor);
    scaleFrame(text.rootFrame(), factor);
}

} // namespace KVLengthScale
