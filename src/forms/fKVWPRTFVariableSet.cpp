/*
 * Shows a modal dialog that asks for a document variable's name and value, then writes the pair
 * into the editor's document. The static InsertDocumentVariable checks that the editor has a
 * document and is writable, runs the dialog, and on a non-blank name stores the value, marks the
 * editor modified and repaints its viewport.
 */
#include "forms/fKVWPRTFVariableSet.h"

#include "document/KVDocument.h"
#include "document/widgets/KVDocumentEditor.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

TfrmKVWPRTFVariableSet::TfrmKVWPRTFVariableSet(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKVWPRTFVariableSet"));
    setWindowTitle(QStringLiteral(" Dokumentvariable einfügen"));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edWert = new QLineEdit(this);
    edWert->setObjectName(QStringLiteral("edWert"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Name"), edName);
    layout->addRow(QStringLiteral("Wert"), edWert);
    layout->addRow(buttons);
    edName->setFocus();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool TfrmKVWPRTFVariableSet::InsertDocumentVariable(KVDocumentEditor &editor, QWidget *parent)
{
    KVDocument *document = editor.document();
    if (!document || editor.isReadOnly())
        return false;
    TfrmKVWPRTFVariableSet dialog(parent);
    // A cancelled dialog and a name of only spaces both give an empty name, so neither writes
    // anything; the value is passed on untrimmed.
    const QString name = dialog.exec() == QDialog::Accepted ? dialog.edName->text().trimmed() : QString();
    if (name.isEmpty())
        return false;
    document->WriteDocumentVariable(name, dialog.edWert->text());
    // Setting the variable does not mark the editor modified by itself, so this flag is set here.
    editor.setModified(true);
    editor.viewport()->update(); // the background elements follow the variables
    return true;
}
