/*
 * A dialog that asks for an area to rename and its new name; it changes nothing itself, and the
 * caller reads OldName and NewName once exec has accepted. The combo box lists the given areas
 * plus the preset when the preset is not among them. The line edit takes the new name. The run
 * button is enabled only while both trimmed names are non-empty and differ, and the old one is not
 * AllItem().
 */
#include "textmodules/fBereichRename.h"

#include "core/widgets/KVProgramIcon.h"
#include "textmodules/widgets/KVTBFilterBar.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmBereichRename::TfrmBereichRename(const QStringList &areas, const QString &preset, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBereichRename"));
    setWindowTitle(QStringLiteral(" Texbausteinsammlung"));
    setWindowIcon(ProgramIcon());

    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral(" Fachbereich umbenennen "), this);
    auto *form = new QFormLayout(group);
    cbAlt = new QComboBox(group);
    cbAlt->setObjectName(QStringLiteral("cbAlt"));
    cbAlt->addItems(areas);
    // The editor may have "<alle>" or a typed area chosen; it is shown as it is.
    if (cbAlt->findText(preset, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        cbAlt->insertItem(0, preset);
    // The preset is now always in the list, so it is the item selected at start; e.g. preset "D"
    // with areas {"M","E"} becomes item 0 and is shown.
    cbAlt->setCurrentIndex(cbAlt->findText(preset, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    edNeu = new QLineEdit(group);
    edNeu->setObjectName(QStringLiteral("edNeu"));
    form->addRow(QStringLiteral("alte Bezeichnung"), cbAlt);
    form->addRow(QStringLiteral("neue Bezeichnung"), edNeu);
    layout->addWidget(group);

    auto *buttons = new QHBoxLayout;
    btAusfuehren = new QPushButton(QStringLiteral("Ausführen"), this);
    btAusfuehren->setObjectName(QStringLiteral("btAusfuehren"));
    auto *btAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btAbbrechen->setObjectName(QStringLiteral("btAbbrechen"));
    buttons->addStretch();
    buttons->addWidget(btAusfuehren);
    buttons->addWidget(btAbbrechen);
    layout->addLayout(buttons);

    // activated fires only on a choice by the user, not on the setCurrentIndex above, so picking
    // another old area clears a new name typed for the previous one.
    connect(cbAlt, &QComboBox::activated, edNeu, &QLineEdit::clear);
    connect(cbAlt, &QComboBox::currentTextChanged, this, &TfrmBereichRename::updateRunButton);
    connect(edNeu, &QLineEdit::textChanged, this, &TfrmBereichRename::updateRunButton);
    connect(btAusfuehren, &QPushButton::clicked, this, &QDialog::accept);
    connect(btAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    // The connections were made after the combo box was filled and set, so no signal has yet set
    // the button's state for the preset.
    updateRunButton();
}

QString TfrmBereichRename::OldName() const
{
    // Trimmed so that " D " and "D" count as the same name in the button check and for the caller.
    return cbAlt->currentText().trimmed();
}

QString TfrmBereichRename::NewName() const
{
    return edNeu->text().trimmed();
}

void TfrmBereichRename::updateRunButton()
{
    // The comparison is case-sensitive: old "D" with new "d" enables the button, while old "D"
    // with new " D " does not, because both are trimmed first.
    btAusfuehren->setEnabled(!OldName().isEmpty() && OldName() != AllItem() && !NewName().isEmpty()
                             && OldName() != NewName());
}
