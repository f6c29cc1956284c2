/*
 * Searches and replaces in the QTextDocument of the editor's cursor, and the found place becomes
 * the editor's selection. Weitersuchen is the core: Ersetzen replaces only a selection that
 * already equals the search text and then calls Weitersuchen, so the first click finds a place and
 * later clicks replace and move on. AlleErsetzen works on its own from the start of the document.
 * The case checkbox feeds QTextDocument::find through flags() and also the string comparison in
 * Ersetzen.
 */
#include "document/fWPSuchen.h"

#include "document/widgets/KVDocumentEditor.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>

TfrmWPSuchen::TfrmWPSuchen(KVDocumentEditor &editor, bool replacing, QWidget *parent)
    : QDialog(parent)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("frmWPSuchen"));
    setWindowTitle(replacing ? QStringLiteral("Ersetzen") : QStringLiteral("Suchen"));
    edSuchen = new QLineEdit(this);
    edSuchen->setObjectName(QStringLiteral("edSuchen"));
    // Prefilled with the current selection, or empty if there is none.
    edSuchen->setText(editor.textCursor().selectedText());
    edErsetzen = new QLineEdit(this);
    edErsetzen->setObjectName(QStringLiteral("edErsetzen"));
    cbGross = new QCheckBox(QStringLiteral("Groß-/Kleinschreibung beachten"), this);
    cbGross->setObjectName(QStringLiteral("cbGross"));
    lbErgebnis = new QLabel(this);
    lbErgebnis->setObjectName(QStringLiteral("lbErgebnis"));
    auto *btWeiter = new QPushButton(QStringLiteral("Weitersuchen"), this);
    btWeiter->setDefault(true);
    auto *btErsetzen = new QPushButton(QStringLiteral("Ersetzen"), this);
    auto *btAlle = new QPushButton(QStringLiteral("Alle ersetzen"), this);
    auto *btSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    // Hidden in plain search mode. In that mode the replace row is not added to the layout either.
    for (QWidget *replaceOnly : {static_cast<QWidget *>(edErsetzen), static_cast<QWidget *>(btErsetzen),
                                 static_cast<QWidget *>(btAlle)})
        replaceOnly->setVisible(replacing);

    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Suchen nach"), edSuchen);
    if (replacing)
        layout->addRow(QStringLiteral("Ersetzen durch"), edErsetzen);
    layout->addRow(cbGross);
    layout->addRow(lbErgebnis);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {btWeiter, btErsetzen, btAlle, btSchliessen})
        buttons->addWidget(button);
    layout->addRow(buttons);
    connect(btWeiter, &QPushButton::clicked, this, &TfrmWPSuchen::Weitersuchen);
    connect(btErsetzen, &QPushButton::clicked, this, &TfrmWPSuchen::Ersetzen);
    connect(btAlle, &QPushButton::clicked, this, &TfrmWPSuchen::AlleErsetzen);
    connect(btSchliessen, &QPushButton::clicked, this, &QDialog::accept);
}

QTextDocument::FindFlags TfrmWPSuchen::flags() const
{
    // Without FindCaseSensitively, find ignores case.
    return cbGross->isChecked() ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
}

bool TfrmWPSuchen::Weitersuchen()
{
    const QTextCursor at = m_editor.textCursor();
    if (edSuchen->text().isEmpty() || at.isNull())
        return false;
    // When the cursor has a selection, find starts after it. Repeated clicks therefore move from
    // one hit to the next instead of finding the same one again.
    QTextCursor found = at.document()->find(edSuchen->text(), at, flags());
    if (found.isNull())
        found = at.document()->find(edSuchen->text(), 0, flags());
    // A hit clears the label, so an earlier "not found" message disappears.
    lbErgebnis->setText(found.isNull() ? QStringLiteral("Der Suchbegriff wurde nicht gefunden.") : QString());
    if (found.isNull())
        return false;
    m_editor.setTextCursor(found);
    m_editor.ensureCursorVisible();
    return true;
}

// The found place is replaced, then the next one is looked for.
void TfrmWPSuchen::Ersetzen()
{
    QTextCursor at = m_editor.textCursor();
    const Qt::CaseSensitivity sensitivity = cbGross->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // For example, with search "Haus", selection "haus" and the box unchecked, compare gives 0 and
    // the selection is replaced. With the box checked, the selection is only searched past.
    if (at.hasSelection() && at.selectedText().compare(edSuchen->text(), sensitivity) == 0 && !m_editor.isReadOnly()) {
        at.insertText(edErsetzen->text());
        m_editor.setTextCursor(at);
    }
    Weitersuchen();
}

int TfrmWPSuchen::AlleErsetzen()
{
    QTextCursor at = m_editor.textCursor();
    if (edSuchen->text().isEmpty() || at.isNull() || m_editor.isReadOnly())
        return 0;
    QTextDocument *text = at.document();
    int count = 0;
    QTextCursor edit(text);
    // One edit block on a separate cursor makes all the replacements a single undo step.
    edit.beginEditBlock();
    // The search starts at 0 wherever the cursor is. Each next search starts from found, which
    // after insertText sits at the end of the inserted text, so the new text is not searched
    // again.
    for (QTextCursor found = text->find(edSuchen->text(), 0, flags()); !found.isNull();
         found = text->find(edSuchen->text(), found, flags())) {
        found.insertText(edErsetzen->text());
        ++count;
    }
    edit.endEditBlock();
    // The count is shown even when it is 0.
    lbErgebnis->setText(QString::number(count) + QStringLiteral(" Stellen ersetzt."));
    return count;
}
