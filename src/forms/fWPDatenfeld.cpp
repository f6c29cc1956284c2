/*
 * Builds the data-field picker as a tool window kept above other windows, fills its name list from
 * the chosen data source and inserts the combined field at the editor's cursor. Changing the
 * source refills the names through fillNames. The insert button runs Einfuegen, which edits a copy
 * of the editor's cursor and then hands it back to the editor.
 */
#include "forms/fWPDatenfeld.h"

#include "document/widgets/KVDocumentEditor.h"
#include "forms/KVEditorFields.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Qt::Tool with the stay-on-top hint lets the window sit beside the editor while the user keeps
// typing there.
TfrmWPDatenfeld::TfrmWPDatenfeld(KVDocumentEditor &editor, KVDataFieldResolver *resolver, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_editor(editor)
    , m_resolver(resolver)
{
    setObjectName(QStringLiteral("frmWPDatenfeld"));
    setWindowTitle(QStringLiteral(" Datenfeld einfügen"));

    cbDatenquelle = new QComboBox(this);
    cbDatenquelle->setObjectName(QStringLiteral("cbDatenquelle"));
    cbDatenquelle->addItems(KVEditorFields::dataFieldSources());
    cbFeldname = new QComboBox(this);
    cbFeldname->setObjectName(QStringLiteral("cbFeldname"));
    // Editable, so a name that is not in the list can be typed; NoInsert stops a typed name from
    // being added to the list.
    cbFeldname->setEditable(true);
    cbFeldname->setMaxVisibleItems(20);
    cbFeldname->setInsertPolicy(QComboBox::NoInsert);
    auto *hint = new QLabel(QStringLiteral("Datenfelder werden automatisch mit Daten vom Programm ausgefüllt"), this);
    hint->setWordWrap(true);
    auto *btEinfuegen = new QPushButton(QStringLiteral("Einfügen"), this);
    btEinfuegen->setObjectName(QStringLiteral("btEinfuegen"));
    btEinfuegen->setToolTip(QStringLiteral("Datenfeld an Cursorposition in Text einfügen"));
    // Return triggers Einfügen; the close button has autoDefault off so focusing it does not take
    // that role.
    btEinfuegen->setDefault(true);
    auto *btSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    btSchliessen->setObjectName(QStringLiteral("btSchliessen"));
    btSchliessen->setAutoDefault(false);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Datenquelle"), cbDatenquelle);
    fields->addRow(QStringLiteral("Feldname"), cbFeldname);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btEinfuegen);
    buttons->addWidget(btSchliessen);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(hint);
    layout->addLayout(buttons);

    // Connected before the source is preset, so selecting "schueler" refills the names through
    // this signal.
    connect(cbDatenquelle, &QComboBox::currentTextChanged, this, &TfrmWPDatenfeld::fillNames);
    connect(btEinfuegen, &QPushButton::clicked, this, &TfrmWPDatenfeld::Einfuegen);
    connect(btSchliessen, &QPushButton::clicked, this, &QDialog::close);
    cbDatenquelle->setCurrentText(QStringLiteral("schueler"));
    // Needed when "schueler" was already the current item after addItems: setCurrentText then
    // changes nothing and emits no signal, so the names would stay empty.
    fillNames();
}

void TfrmWPDatenfeld::fillNames()
{
    // Each source change replaces the whole list.
    cbFeldname->clear();
    cbFeldname->addItems(KVEditorFields::dataFieldNames(cbDatenquelle->currentText()));
    // Preselects the first name; with an empty list no item exists, so nothing is selected and the
    // text stays empty.
    cbFeldname->setCurrentIndex(0);
}

void TfrmWPDatenfeld::Einfuegen()
{
    // Silently does nothing when the editor is read-only or has no active text.
    if (m_editor.isReadOnly() || !m_editor.activeText())
        return;
    QTextCursor cursor = m_editor.textCursor();
    // The typed or chosen name is trimmed and combined with the current source; m_resolver may be
    // null.
    KVEditorFields::insertDataField(
        cursor, KVEditorFields::dataFieldFullName(cbFeldname->currentText().trimmed(), cbDatenquelle->currentText()),
        m_resolver);
    // Giving the cursor back moves the editor's own cursor to where the insertion left it.
    m_editor.setTextCursor(cursor);
    m_editor.ensureCursorVisible();
}
