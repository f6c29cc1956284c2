/*
 * Asks for the row and column count of a new table, and KVTableCommands::insertTable puts the
 * table at the editor's cursor.
 */
#include "document/fWPTabelle.h"

#include "document/KVTableCommands.h"
#include "document/widgets/KVDocumentEditor.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

TfrmWPTabelle::TfrmWPTabelle(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWPTabelle"));
    setWindowTitle(QStringLiteral("Tabelle einfügen"));
    seZeilen = new QSpinBox(this);
    seZeilen->setObjectName(QStringLiteral("seZeilen"));
    // The ranges are 1 to 200 rows and 1 to 30 columns, both starting at 2, so insertTable never
    // gets a count below 1.
    seZeilen->setRange(1, 200);
    seZeilen->setValue(2);
    seSpalten = new QSpinBox(this);
    seSpalten->setObjectName(QStringLiteral("seSpalten"));
    seSpalten->setRange(1, 30);
    seSpalten->setValue(2);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Zeilen"), seZeilen);
    layout->addRow(QStringLiteral("Spalten"), seSpalten);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool TfrmWPTabelle::Execute(KVDocumentEditor &editor, QWidget *parent)
{
    if (!editor.document() || editor.isReadOnly())
        return false;
    TfrmWPTabelle dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QTextCursor cursor = editor.textCursor();
    // As a static member, Execute reads the private spin boxes directly. The cursor that
    // insertTable moved is then handed back to the editor.
    KVTableCommands::insertTable(cursor, dialog.seZeilen->value(), dialog.seSpalten->value());
    editor.setTextCursor(cursor);
    return true;
}
