/*
 * Paints editing aids over a laid-out text: dotted grid lines around table cells, marks for
 * blanks, tabs, line breaks and paragraph ends, and choice texts drawn again in their colour and
 * underlined. paint() draws the grids first, then the formatting marks, then the choice texts,
 * each limited to the clip rectangle. All positions come from the text's document layout and its
 * block layouts, so the text must be laid out before it is painted. A choice text that overlaps
 * the selection is left as it is. The hovered one is drawn red with one underline instead of teal
 * with two.
 */
#include "document/widgets/KVEditingMarks.h"

#include "document/KVFields.h"
#include "document/KVTwips.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

namespace {

const QColor kChoice(0x00, 0x80, 0x80); // teal
const QColor kMarks(0x60, 0x80, 0xc0);
const QColor kGrid(0xa0, 0xa0, 0xa0);

// Positions inside a block's layout are relative to this point.
QPointF originOf(const QTextBlock &block)
{
    return block.document()->documentLayout()->blockBoundingRect(block).topLeft();
}

// Each piece of [from, to) (positions of the text) on one line, with its line.
template<typename Visit>
void forEachLinePiece(const QTextDocument &text, int from, int to, Visit visit)
{
    // The end is clipped to block.length() - 1 so that the paragraph separator is never part of a
    // piece. Example: a block at 10 of length 6 with [12, 30) gives start 2 and end 5, which is
    // then cut to each line's own range.
    for (QTextBlock block = text.findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        const QTextLayout *layout = block.layout();
        const int start = qMax(from, block.position()) - block.position();
        const int end = qMin(to, block.position() + block.length() - 1) - block.position();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int pieceFrom = qMax(start, line.textStart());
            const int pieceTo = qMin(end, line.textStart() + line.textLength());
            if (pieceFrom < pieceTo)
                visit(block, line, pieceFrom, pieceTo);
        }
    }
}

void paintChoice(QPainter &painter, const QTextDocument &text, const KVFieldRange &choice, bool hovered, const QRectF &clip)
{
    // The piece drawn starts after the character at choice.begin and stops before choice.end.
    forEachLinePiece(text, choice.begin + 1, choice.end, [&](const QTextBlock &block, const QTextLine &line, int from, int to) {
        const QPointF origin = originOf(block);
        // min and max because in right-to-left text cursorToX(from) can lie right of
        // cursorToX(to).
        const qreal left = origin.x() + qMin(line.cursorToX(from), line.cursorToX(to));
        const qreal right = origin.x() + qMax(line.cursorToX(from), line.cursorToX(to));
        const QRectF area(left, origin.y() + line.y(), right - left, line.height());
        if (!area.intersects(clip))
            return;
        // The characters again in the choice's colour, over the paper.
        QTextLayout::FormatRange shown;
        shown.start = from;
        shown.length = to - from;
        shown.format.setForeground(hovered ? Qt::red : kChoice);
        shown.format.setBackground(Qt::white);
        painter.save();
        painter.setClipRect(area, Qt::IntersectClip);
        // The white background covers the glyphs already painted. The clip keeps the redraw to
        // this piece, even though the whole block layout is drawn.
        block.layout()->draw(&painter, origin, {shown}, area);
        painter.restore();
        // The pen is a quarter of the descent and at least 1. For a descent of 8 the gap is 2,
        // giving underlines at baseline + 3 and baseline + 6.
        const qreal gap = qMax<qreal>(line.descent() / 4, 1);
        const qreal baseline = origin.y() + line.y() + line.ascent();
        painter.save();
        painter.setPen(QPen(hovered ? Qt::red : kChoice, gap));
        painter.drawLine(QPointF(left, baseline + 1.5 * gap), QPointF(right, baseline + 1.5 * gap));
        if (!hovered)
            painter.drawLine(QPointF(left, baseline + 3 * gap), QPointF(right, baseline + 3 * gap));
        painter.restore();
    });
}

// A mark centred in the room of one character, or at the end of a paragraph.
void paintMark(QPainter &painter, const QTextLine &line, const QPointF &origin, qreal left, qreal right, const QString &mark)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(qMax(1, qRound(line.height() * 0.6)));
    painter.setFont(font);
    // The room is at least half the line height so that zero-width positions still have space.
    // When left equals right, the mark sits just after the position: a paragraph end at x = 100 on
    // a 20-high line gets the room 100 to 110.
    const qreal width = qMax<qreal>(right - left, line.height() / 2);
    const qreal centre = left == right ? left + width / 2 : (left + right) / 2;
    const QRectF room(origin.x() + centre - width / 2, origin.y() + line.y(), width, line.height());
    painter.drawText(room, Qt::AlignCenter, mark);
}

void paintFormattingMarks(QPainter &painter, const QTextDocument &text, const QRectF &clip)
{
    painter.save();
    painter.setPen(kMarks);
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        const QRectF bounds = text.documentLayout()->blockBoundingRect(block);
        if (!bounds.intersects(clip) || !block.layout())
            continue;
        const QPointF origin = bounds.topLeft();
        const QString characters = block.text();
        const QTextLayout *layout = block.layout();
        // i reaches characters.size() so that the paragraph end gets its mark.
        for (int i = 0; i <= characters.size(); ++i) {
            const QTextLine line = layout->lineForTextPosition(i);
            if (!line.isValid())
                continue;
            const qreal x = line.cursorToX(i);
            if (i == characters.size()) {
                paintMark(painter, line, origin, x, x, QStringLiteral("¶"));
                break;
            }
            const QChar c = characters.at(i);
            if (c == u' ')
                paintMark(painter, line, origin, x, line.cursorToX(i + 1), QStringLiteral("·"));
            else if (c == u'\t')
                paintMark(painter, line, origin, x, line.cursorToX(i + 1), QStringLiteral("→"));
            else if (c == QChar::LineSeparator)
                paintMark(painter, line, origin, x, x, QStringLiteral("↵"));
        }
    }
    painter.restore();
}

void paintGrid(QPainter &painter, const QTextDocument &text, const QTextTable &table, const QRectF &clip)
{
    // Cell padding is converted to twips to match the layout's rectangles.
    const qreal padding = KVTwips::fromQtPixels(table.format().cellPadding());
    painter.save();
    QPen pen(kGrid, 0, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (int row = 0; row < table.rows(); ++row) {
        qreal top = std::numeric_limits<qreal>::max();
        qreal bottom = std::numeric_limits<qreal>::lowest();
        QList<std::pair<qreal, qreal>> columns;
        for (int column = 0; column < table.columns(); ++column) {
            const QTextTableCell cell = table.cellAt(row, column);
            // cellAt returns a spanning cell for every position it covers, so only the cell's own
            // top-left position is counted.
            if (cell.row() != row || cell.column() != column)
                continue;
            QRectF content;
            // The cell's content is the union of its blocks, from its first cursor position's
            // block up to its last.
            for (QTextBlock block = cell.firstCursorPosition().block(); block.isValid(); block = block.next()) {
                content |= text.documentLayout()->blockBoundingRect(block);
                if (block == cell.lastCursorPosition().block())
                    break;
            }
            // top and bottom are shared across the row, so every box in a row gets the same
            // height; a cell spanning rows is boxed only with its first row's height.
            top = qMin(top, content.top() - padding);
            bottom = qMax(bottom, content.bottom() + padding);
            columns.append({content.left() - padding, content.right() + padding});
        }
        for (const auto &[left, right] : std::as_const(columns)) {
            const QRectF cell(QPointF(left, top), QPointF(right, bottom));
            if (cell.intersects(clip))
                painter.drawRect(cell);
        }
    }
    painter.restore();
}

void paintGrids(QPainter &painter, const QTextDocument &text, QTextFrame *frame, const QRectF &clip)
{
    // The recursion reaches tables nested inside cells and other frames.
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child))
            paintGrid(painter, text, *table, clip);
        paintGrids(painter, text, child, clip);
    }
}

} // namespace

void KVEditingMarks::paint(QPainter &painter, const QTextDocument &text, const QRectF &clip) const
{
    if (gridLines)
        paintGrids(painter, text, text.rootFrame(), clip);
    if (formattingMarks)
        paintFormattingMarks(painter, text, clip);
    // collect() takes a non-const pointer; the text is only read here.
    for (const KVFieldRange &range : KVFields::collect(const_cast<QTextDocument *>(&text))) {
        // This is a half-open overlap test: a choice ending exactly at selectionStart does not
        // count as selected.
        const bool selected = range.begin < selectionEnd && range.end > selectionStart;
        if (range.kind == KVFieldKind::Choice && !selected)
            paintChoice(painter, text, range, range.begin == hoveredChoice, clip);
    }
}
