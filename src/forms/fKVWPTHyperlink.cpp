/*
 * Asks for a default text and a comma-separated list of alternatives, then inserts a choice text
 * built from them at the editor's cursor. InsertChoiceText refuses when the editor has no document
 * or is read-only. It runs the dialog modally and hands both texts unchanged to
 * KVFields::insertChoiceText, which does the parsing and insertion.
 */
#include "forms/fKVWPTHyperlink.h"

#include "document/KVFields.h"
#include "document/widgets/KVDocumentEditor.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

TfrmKVWPTHyperlink::TfrmKVWPTHyperlink(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKVWPTHyperlink"));
    setWindowTitle(QStringLiteral("Auswahltext einfügen"));
    edStandardtext = new QLineEdit(this);
    edStandardtext->setObjectName(QStringLiteral("edStandardtext"));
    edAuswahl = new QLineEdit(this);
    edAuswahl->setObjectName(QStringLiteral("edAuswahl"));
    edAuswahl->setToolTip(QStringLiteral(
        "In den Text wird zunächst der \"Standardtext\" eingefügt.\nDie Auswahlmöglichkeiten lassen sich dann durch "
        "Anklicken des Standardtextes auswählen.\n(einzelne Auswahlmöglichkeiten, die Leerzeichen enthalten, bitte durch "
        "Anführungszeichen begrenzen)\n\nBeispiel:\n\nStandardtext:   Guten Tag\nAuswahlmöglichkeiten:   "
        "Hallo,Tach,\"Moin Moin\",\"Guten Abend\""));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Standardtext"), edStandardtext);
    layout->addRow(QStringLiteral("Auswahlmöglichkeiten (durch Komma getrennt)"), edAuswahl);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool TfrmKVWPTHyperlink::InsertChoiceText(KVDocumentEditor &editor, QWidget *parent)
{
    if (!editor.document() || editor.isReadOnly())
        return false;
    TfrmKVWPTHyperlink dialog(parent);
    // The boxes are checked untrimmed, so a box holding only spaces still counts as filled and is
    // passed on as it is.
    if (dialog.exec() != QDialog::Accepted || dialog.edStandardtext->text().isEmpty() || dialog.edAuswahl->text().isEmpty())
        return false;
    // The cursor is a copy: the insertion moves this copy, and setting it back on the editor makes
    // the editor take over the position the insertion left.
    QTextCursor cursor = editor.textCursor();
    KVFields::insertChoiceText(cursor, dialog.edStandardtext->text(), dialog.edAuswahl->text());
    editor.setTextCursor(cursor);
    return true;
}
