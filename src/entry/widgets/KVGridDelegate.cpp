/*
 * Paints every grid cell itself from the model's roles, and supplies a frameless, centred line
 * edit that passes each keystroke to the model. paint chooses the fill in the order selection,
 * heading, invalid, plain. The bar role is read both by paint and by updateEditorGeometry, so an
 * editor stops where the bar starts. createEditor connects each editor to commitTypedText.
 */
#include "entry/widgets/KVGridDelegate.h"

#include "entry/KVStringGrid.h"

#include <QLineEdit>
#include <QPainter>

namespace {

// Pixels between the first column's left edge and its text.
constexpr int kIndent = 6;
// Height in pixels, shared by the painted bar and the shortened editor so the two meet exactly.
constexpr int kBarHeight = 3;
// A value that does not belong in its row stands out without hiding it.
const QColor kInvalidFill(0xFF, 0xD6, 0xD6);
const QColor kInvalidText(0xB0, 0x00, 0x00);

QFont cellFont(bool heading)
{
    return QFont(QStringLiteral("Arial"), heading ? 9 : 10);
}

} // namespace

void TKVGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Row 0 and column 0 are both headings: a cell at row 0, column 3 is one, and so is a cell at
    // row 2, column 0.
    const bool heading = index.row() == 0 || index.column() == 0;
    const bool chosen = option.state.testFlag(QStyle::State_Selected);
    const QRect cell = option.rect;

    // The font and pen change per cell; restore keeps them from leaking into the next cell the
    // view paints.
    painter->save();
    const bool invalid = index.data(TKVStringGrid::InvalidRole).toBool();
    // Selection wins over heading, and heading over invalid, so an invalid value in a selected
    // cell shows in highlight colours.
    painter->fillRect(cell, chosen ? option.palette.color(QPalette::Highlight)
                           : heading ? option.palette.color(QPalette::Button)
                           : invalid ? kInvalidFill
                                     : QColor(Qt::white));
    QFont font = cellFont(heading);
    font.setBold(index.data(TKVStringGrid::BoldRole).toBool());
    painter->setFont(font);
    painter->setPen(chosen ? option.palette.color(QPalette::HighlightedText) : invalid ? kInvalidText : QColor(Qt::black));
    const QString text = index.data(Qt::DisplayRole).toString();
    if (index.column() == 0)
        painter->drawText(cell.adjusted(kIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    else
        painter->drawText(cell, Qt::AlignCenter, text);

    if (index.data(TKVStringGrid::BarBelowRole).toBool())
        painter->fillRect(QRect(cell.left(), cell.bottom() - kBarHeight + 1, cell.width(), kBarHeight), Qt::black);
    if (index.row() == 0 && index.column() == 0) {
        painter->setPen(Qt::black);
        // The corner diagonal is drawn in black over any fill, including the selection.
        painter->drawLine(cell.topLeft(), cell.bottomRight());
    }
    painter->restore();
}

QWidget *TKVGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setAlignment(Qt::AlignCenter);
    editor->setFont(cellFont(false));
    // textEdited fires only for user typing, not for setText, so every typed character is
    // committed.
    connect(editor, &QLineEdit::textEdited, this, &TKVGridDelegate::commitTypedText);
    return editor;
}

void TKVGridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool bar = index.data(TKVStringGrid::BarBelowRole).toBool();
    // A cell with a bar gives its editor kBarHeight fewer pixels at the bottom.
    editor->setGeometry(option.rect.adjusted(0, 0, 0, bar ? -kBarHeight : 0));
}

void TKVGridDelegate::commitTypedText()
{
    auto *editor = qobject_cast<QLineEdit *>(sender());
    // "2.5" becomes "2,5"; the replacement keeps the length, so the saved cursor position stays
    // valid after setText moves the cursor to the end.
    if (editor->text().contains(QLatin1Char('.'))) {
        const int cursor = editor->cursorPosition();
        editor->setText(editor->text().replace(QLatin1Char('.'), QLatin1Char(',')));
        editor->setCursorPosition(cursor);
    }
    // commitData makes the view write the editor's text into the model through setModelData.
    emit commitData(editor);
}
