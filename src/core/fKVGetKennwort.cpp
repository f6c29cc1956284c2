/*
 * Builds a fixed-width password dialog: a bold title, the program icon beside an explanation, a
 * masked entry and a default OK button. Execute sets the texts, clears the entry and runs the
 * dialog modally. It returns the entry only when the dialog is accepted; there is no cancel
 * button, so closing the window gives an empty string.
 */
#include "core/fKVGetKennwort.h"

#include "core/widgets/KVProgramIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmKVGetKennwort::TfrmKVGetKennwort(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKVGetKennwort"));
    setWindowTitle(QStringLiteral("Bitte Kennwort eingeben"));
    setWindowIcon(ProgramIcon());
    lbTitel = new QLabel(QStringLiteral("Administratorkennwort"), this);
    lbTitel->setObjectName(QStringLiteral("lbTitel"));
    QFont titleFont = lbTitel->font();
    titleFont.setBold(true);
    // The title is 1.25 times the inherited point size.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    lbTitel->setFont(titleFont);

    auto *picture = new QLabel(this);
    picture->setPixmap(ProgramIcon().pixmap(48, 48));
    lbInfo = new QLabel(QStringLiteral("Die gewünschte Funktion ist nur für Personen mit entsprechender Berechtigung verfügbar. Bitte geben Sie das gültige Kennwort ein."),
                        this);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    lbInfo->setWordWrap(true);
    auto *top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addWidget(lbInfo, 1);

    ePW = new QLineEdit(this);
    ePW->setObjectName(QStringLiteral("ePW"));
    ePW->setEchoMode(QLineEdit::Password);
    auto *btOK = new QPushButton(QStringLiteral("&OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    // As the default button, OK is triggered by Enter in the entry.
    btOK->setDefault(true);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(ePW, 1);
    bottom->addWidget(btOK);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbTitel);
    layout->addLayout(top);
    layout->addLayout(bottom);
    setFixedWidth(380);
}

QString TfrmKVGetKennwort::Execute(const QString &title, const QString &text)
{
    lbTitel->setText(title);
    // An empty text leaves whatever the label shows, which is the built-in text unless an earlier
    // call replaced it.
    if (!text.isEmpty())
        lbInfo->setText(text);
    // Cleared on each call, so a reused dialog starts blank.
    ePW->clear();
    ePW->setFocus();
    // A cancel and an accepted empty entry both return an empty string.
    return exec() == QDialog::Accepted ? ePW->text() : QString();
}
