/*
 * Shows the characters from kFirst to kLast of the chosen font in a 16-column grid, and inserts
 * the chosen one at the cursor in that font. fill rebuilds every cell whenever the font changes.
 * Character and Family read the choice back, and Execute connects them to the editor.
 */
#include "document/fWPSymbol.h"

#include "document/widgets/KVDocumentEditor.h"
#include "document/KVFields.h"

#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

constexpr int kColumns = 16;
constexpr char16_t kFirst = 0x21;
constexpr char16_t kLast = 0x2FF; // Latin letters with their accents, and the signs between them

} // namespace

TfrmWPSymbol::TfrmWPSymbol(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWPSymbol"));
    setWindowTitle(QStringLiteral("Symbol"));
    cbSchrift = new QFontComboBox(this);
    cbSchrift->setObjectName(QStringLiteral("cbSchrift"));
    // The row count is (0x2FF − 0x21) / 16 + 1 = 734 / 16 + 1 = 46 rows. That gives 736 cells for
    // 735 characters, so the last cell stays empty.
    tbZeichen = new QTableWidget((kLast - kFirst) / kColumns + 1, kColumns, this);
    tbZeichen->setObjectName(QStringLiteral("tbZeichen"));
    tbZeichen->horizontalHeader()->hide();
    tbZeichen->verticalHeader()->hide();
    tbZeichen->horizontalHeader()->setDefaultSectionSize(28);
    tbZeichen->verticalHeader()->setDefaultSectionSize(28);
    tbZeichen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbZeichen->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cbSchrift);
    layout->addWidget(tbZeichen, 1);
    layout->addWidget(buttons);
    resize(520, 420);
    connect(cbSchrift, &QFontComboBox::currentFontChanged, this, &TfrmWPSymbol::fill);
    // A double-click on a cell accepts at once, with that cell current.
    connect(tbZeichen, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    fill();
}

void TfrmWPSymbol::fill()
{
    QFont font = cbSchrift->currentFont();
    // Every font is shown at the same 13 pt.
    font.setPointSize(13);
    for (char16_t code = kFirst; code <= kLast; ++code) {
        auto *item = new QTableWidgetItem(QString(QChar(code)));
        item->setFont(font);
        item->setTextAlignment(Qt::AlignCenter);
        // The characters fill the grid row by row. For example, 0x21 lands in row 0, column 0, and
        // 0x31, which is 16 further, lands in row 1, column 0.
        tbZeichen->setItem((code - kFirst) / kColumns, (code - kFirst) % kColumns, item);
    }
}

QString TfrmWPSymbol::Character() const
{
    const QTableWidgetItem *item = tbZeichen->currentItem();
    // Empty when no cell is current, and Execute then inserts nothing and returns false.
    return item ? item->text() : QString();
}

QString TfrmWPSymbol::Family() const
{
    return cbSchrift->currentFont().family();
}

bool TfrmWPSymbol::Execute(KVDocumentEditor &editor, QWidget *parent)
{
    if (!editor.document() || editor.isReadOnly())
        return false;
    TfrmWPSymbol dialog(parent);
    if (dialog.exec() != QDialog::Accepted || dialog.Character().isEmpty())
        return false;
    QTextCursor cursor = editor.textCursor();
    // The symbol starts from the cursor's format as KVFields::plainFormat returns it. Only the
    // font family is then set to the dialog's font.
    QTextCharFormat format = KVFields::plainFormat(cursor.charFormat());
    format.setFontFamilies(QStringList{dialog.Family()});
    cursor.insertText(dialog.Character(), format);
    editor.setTextCursor(cursor);
    return true;
}
