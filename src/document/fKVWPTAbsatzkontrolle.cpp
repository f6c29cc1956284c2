/*
 * A dialog with three check boxes that shows and returns a KVBreakControl. EditBreakControl reads
 * the values at the editor's cursor, shows the dialog modally and, on OK, writes Values back to
 * the document through KVBreakControl::apply. Cancel leaves the document untouched.
 */
#include "document/fKVWPTAbsatzkontrolle.h"

#include "document/widgets/KVDocumentEditor.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

TfrmKVWPTAbsatzkontrolle::TfrmKVWPTAbsatzkontrolle(const KVBreakControl &shown, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKVWPTAbsatzkontrolle"));
    setWindowTitle(QStringLiteral("Zeilen- und Seitenumbruch"));
    auto *layout = new QVBoxLayout(this);
    // Builds one named check box in the shown state and adds it below the ones before it.
    const auto check = [this, layout](const char *name, const QString &text, bool on) {
        auto *box = new QCheckBox(text, this);
        box->setObjectName(QLatin1String(name));
        box->setChecked(on);
        layout->addWidget(box);
        return box;
    };
    cbAbsatzkontrolle = check("cbAbsatzkontrolle", QStringLiteral(" Absatzkontrolle"), shown.widowOrphanControl);
    cbNichtTrennen = check("cbNichtTrennen", QStringLiteral(" Diesen Absatz nicht vom nächsten Absatz trennen"),
                           shown.keepWithNext);
    cbZusammenhalten = check("cbZusammenhalten", QStringLiteral(" Diesen Absatz zusammenhalten"), shown.keepTogether);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

KVBreakControl TfrmKVWPTAbsatzkontrolle::Values() const
{
    // The order matches KVBreakControl's fields: widow and orphan control, keep with next, keep
    // together.
    return {cbAbsatzkontrolle->isChecked(), cbNichtTrennen->isChecked(), cbZusammenhalten->isChecked()};
}

bool TfrmKVWPTAbsatzkontrolle::EditBreakControl(KVDocumentEditor &editor, QWidget *parent)
{
    KVDocument *document = editor.document();
    // Without a document, or in a read-only editor, the dialog is not shown and false is returned.
    if (!document || editor.isReadOnly())
        return false;
    const QTextCursor cursor = editor.textCursor();
    TfrmKVWPTAbsatzkontrolle dialog(KVBreakControl::read(*document, cursor), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    KVBreakControl::apply(*document, cursor, dialog.Values());
    // The cursor captured before the dialog is set back, keeping the selection that the values
    // were read from and applied to.
    editor.setTextCursor(cursor);
    editor.setModified(true); // the document's switch is no change of a text
    // The viewport is repainted so the change shows at once.
    editor.viewport()->update();
    return true;
}
