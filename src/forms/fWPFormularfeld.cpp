/*
 * Builds the form-field dialog as a tool window kept on top and inserts a form field with the
 * typed or chosen name at the editor's cursor. The name list starts empty and is filled only
 * through setNames, which the caller must call to offer any names. Einfuegen edits a copy of the
 * editor's cursor and hands it back, as in the data-field picker.
 */
#include "forms/fWPFormularfeld.h"

#include "document/widgets/KVDocumentEditor.h"
#include "forms/KVEditorFields.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmWPFormularfeld::TfrmWPFormularfeld(KVDocumentEditor &editor, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("frmWPFormularfeld"));
    setWindowTitle(QStringLiteral(" Formularfeld einfügen"));

    cbFeldname = new QComboBox(this);
    cbFeldname->setObjectName(QStringLiteral("cbFeldname"));
    // Editable so a name of the user's own can be typed; NoInsert keeps typed names out of the
    // list.
    cbFeldname->setEditable(true);
    cbFeldname->setMaxVisibleItems(20);
    cbFeldname->setInsertPolicy(QComboBox::NoInsert);
    cbFeldname->setToolTip(QStringLiteral("Feldnamen aus Liste auswählen\noder eigenen Feldnamen eingeben"));
    auto *hint = new QLabel(QStringLiteral("Formularfelder lassen sich im Formular-Modus direkt am Bildschirm ausfüllen, "
                                           "falls diese Möglichkeit im jeweiligen Programm vorgesehen ist."),
                            this);
    hint->setWordWrap(true);
    auto *btEinfuegen = new QPushButton(QStringLiteral("Einfügen"), this);
    btEinfuegen->setObjectName(QStringLiteral("btEinfuegen"));
    btEinfuegen->setDefault(true);
    auto *btSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    // Only the insert button reacts to Return.
    btSchliessen->setAutoDefault(false);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Feldname "), cbFeldname);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btEinfuegen);
    buttons->addWidget(btSchliessen);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(hint);
    layout->addLayout(buttons);

    connect(btEinfuegen, &QPushButton::clicked, this, &TfrmWPFormularfeld::Einfuegen);
    connect(btSchliessen, &QPushButton::clicked, this, &QDialog::close);
}

// Replaces any earlier list; may be called again while the dialog is open.
void TfrmWPFormularfeld::setNames(const QStringList &names)
{
    cbFeldname->clear();
    cbFeldname->addItems(names);
    // Index -1 leaves the edit text empty, so no name is taken unless the user picks or types one.
    cbFeldname->setCurrentIndex(-1);
}

void TfrmWPFormularfeld::Einfuegen()
{
    // Nothing happens when the editor is read-only or has no active text.
    if (m_editor.isReadOnly() || !m_editor.activeText())
        return;
    QTextCursor cursor = m_editor.textCursor();
    // The name is trimmed but not checked here; an empty text is passed on as it is.
    KVEditorFields::insertFormField(cursor, cbFeldname->currentText().trimmed());
    m_editor.setTextCursor(cursor);
    m_editor.ensureCursorVisible();
}
