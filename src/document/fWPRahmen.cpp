/*
 * Reads the border width and shading at the cursor, shows them in a small form, and writes the
 * chosen values back in one edit block. In a table, the values come from the cell at the cursor
 * and go to each cell that KVTableCommands::selectedCells returns. Outside a table, they come from
 * the current block's BorderBottom property and background, and they are merged into the selected
 * blocks. Widths pass in twips between Execute and the dialog, while the spin box shows points. An
 * invalid QColor means no shading throughout.
 */
#include "document/fWPRahmen.h"

#include "document/KVTableCommands.h"
#include "document/KVTextProperty.h"
#include "document/KVTwips.h"
#include "document/widgets/KVDocumentEditor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

namespace {

// Preset shadings offered after "keine". Each name becomes the item text and its colour becomes
// the item data, which Shading() reads back.
const struct { const char *name; QRgb rgb; } kShades[] = {
    {"Hellgrau", 0xE0E0E0}, {"Grau", 0xC0C0C0}, {"Hellgelb", 0xFFFFC0}, {"Hellblau", 0xDDEEFF}, {"Hellgrün", 0xE0F0D0},
};

} // namespace

TfrmWPRahmen::TfrmWPRahmen(bool inTable, qreal lineTwips, const QColor &shading, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWPRahmen"));
    setWindowTitle(QStringLiteral("Rahmen und Schattierung"));
    seLinie = new QDoubleSpinBox(this);
    seLinie->setObjectName(QStringLiteral("seLinie"));
    // The range is 0 to 6 pt in quarter steps. A value of 0 makes Execute switch the border style
    // off.
    seLinie->setRange(0, 6);
    seLinie->setDecimals(2);
    seLinie->setSingleStep(0.25);
    seLinie->setSuffix(QStringLiteral(" pt"));
    seLinie->setValue(KVTwips::toPoints(lineTwips));
    cbSchattierung = new QComboBox(this);
    cbSchattierung->setObjectName(QStringLiteral("cbSchattierung"));
    cbSchattierung->addItem(QStringLiteral("keine"), QColor());
    for (const auto &shade : kShades) {
        cbSchattierung->addItem(QString::fromUtf8(shade.name), QColor(shade.rgb));
        // A shading equal to a preset selects that preset. Otherwise the combo stays on "keine"
        // unless the next step adds the colour.
        if (shading == QColor(shade.rgb))
            cbSchattierung->setCurrentIndex(cbSchattierung->count() - 1);
    }
    // A valid colour that no item carries is appended under QColor::name and selected. Accepting
    // the dialog unchanged therefore keeps that colour instead of dropping it to "keine".
    if (shading.isValid() && cbSchattierung->findData(shading) < 0) {
        cbSchattierung->addItem(shading.name(), shading);
        cbSchattierung->setCurrentIndex(cbSchattierung->count() - 1);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QFormLayout(this);
    layout->addRow(inTable ? QStringLiteral("Zellrahmen") : QStringLiteral("Linie unter dem Absatz"), seLinie);
    layout->addRow(QStringLiteral("Schattierung"), cbSchattierung);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

qreal TfrmWPRahmen::LineTwips() const
{
    return KVTwips::fromPoints(seLinie->value());
}

QColor TfrmWPRahmen::Shading() const
{
    return cbSchattierung->currentData().value<QColor>();
}

bool TfrmWPRahmen::Execute(KVDocumentEditor &editor, QWidget *parent)
{
    if (!editor.document() || editor.isReadOnly())
        return false;
    QTextCursor cursor = editor.textCursor();
    QTextTable *table = cursor.currentTable();
    qreal line = 0;
    QColor shading;
    if (table) {
        const QTextTableCellFormat cell = table->cellAt(cursor).format().toTableCellFormat();
        // Only the cell's top border is read. Applying sets all sides with setBorder, so the top
        // border stands for the whole cell.
        line = KVTwips::fromQtPixels(cell.topBorder());
        // A background with Qt::NoBrush becomes an invalid colour, which the dialog shows as
        // "keine".
        shading = cell.background().style() == Qt::NoBrush ? QColor() : cell.background().color();
    } else {
        const QTextBlockFormat block = cursor.blockFormat();
        // doubleProperty returns 0 when the block lacks the property, so an unbordered paragraph
        // opens at 0 pt.
        line = block.doubleProperty(KVTextProperty::BorderBottom);
        shading = block.background().style() == Qt::NoBrush ? QColor() : block.background().color();
    }
    // The table pointer converts to bool and chooses between the cell caption and the paragraph
    // caption.
    TfrmWPRahmen dialog(table, line, shading, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Everything up to endEditBlock is one undo step, however many cells change.
    cursor.beginEditBlock();
    if (table) {
        for (QTextTableCell cell : KVTableCommands::selectedCells(cursor)) {
            QTextTableCellFormat format = cell.format().toTableCellFormat();
            format.setBorder(KVTwips::toQtPixels(dialog.LineTwips()));
            // A width of 0 also sets BorderStyle_None, so a zero border draws nothing.
            format.setBorderStyle(dialog.LineTwips() > 0 ? QTextFrameFormat::BorderStyle_Solid
                                                         : QTextFrameFormat::BorderStyle_None);
            format.setBorderBrush(Qt::black);
            if (dialog.Shading().isValid())
                format.setBackground(dialog.Shading());
            else
                format.clearBackground();
            cell.setFormat(format);
        }
    } else {
        // This starts from an empty format, so mergeBlockFormat changes only the border property
        // and the background and keeps every other paragraph setting.
        QTextBlockFormat format;
        format.setProperty(KVTextProperty::BorderBottom, dialog.LineTwips());
        if (dialog.Shading().isValid())
            format.setBackground(dialog.Shading());
        else
            format.setBackground(Qt::NoBrush);
        cursor.mergeBlockFormat(format);
    }
    cursor.endEditBlock();
    editor.setTextCursor(cursor);
    return true;
}
