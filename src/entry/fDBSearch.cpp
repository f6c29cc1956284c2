/*
 * Asks for a search text in a small modal dialog. Execute builds the dialog with an optional start
 * text and runs it. It hands back the trimmed field text only when OK closed it. setVisible clears
 * the selection that focusing leaves on the start text once the dialog is shown.
 */
#include "entry/fDBSearch.h"

#include "entry/widgets/KVDialogParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDBSearch::TfrmDBSearch(const QString &startText, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDBSearch"));
    setWindowTitle(QStringLiteral("Schüler suchen [F7]"));

    edSuchtext = new QLineEdit(startText, this);
    edSuchtext->setObjectName(QStringLiteral("edSuchtext"));
    edSuchtext->setMinimumWidth(220);
    edSuchtext->setFocus();

    btOK = NewDefaultButton("btOK", QStringLiteral("&OK"), this);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    // Esc rejects the dialog like this button.
    btAbbrechen = NewButton("btAbbrechen", QStringLiteral("Abbrechen"), QString(), this);
    connect(btAbbrechen, &QPushButton::clicked, this, &QDialog::reject);

    QHBoxLayout *buttons = NewButtonRow({btOK, btAbbrechen});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Namen oder Schüler-Nr eingeben"), this));
    layout->addWidget(new QLabel(QStringLiteral("(Anfangsbuchstaben genügen)"), this));
    layout->addWidget(edSuchtext);
    layout->addLayout(buttons);
    // SetFixedSize keeps the dialog at its size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmDBSearch::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    // The dialog focuses the field as a tab would, which selects its text;
    // the start text stays unselected with the cursor after it.
    if (visible)
        edSuchtext->deselect();
}

std::optional<QString> TfrmDBSearch::Execute(const QString &startText, QWidget *parent)
{
    TfrmDBSearch dialog(startText, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Only Accepted yields a value. An OK on a blank or all-space field still returns an empty
    // string rather than nullopt, so callers must check for that themselves.
    return dialog.edSuchtext->text().trimmed();
}
