#include "model/fKVPasswordSet.h"

#include "core/KVProg.h"
#include "model/Data.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TKVPasswordSetFRM::TKVPasswordSetFRM(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("KVPasswordSetFRM"));
    setWindowTitle(QStringLiteral("Kennwort ändern"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setToolTip(QStringLiteral("hier das neue Kennwort eingeben"));
    edPassword2 = new QLineEdit(this);
    edPassword2->setObjectName(QStringLiteral("edPassword2"));
    edPassword2->setToolTip(QStringLiteral("Bitte zur Sicherheit das neue Kennwort noch einmal wiederholen!"));
    for (QLineEdit *edit : {edPassword, edPassword2})
        edit->setEchoMode(QLineEdit::Password);

    btOK = new QPushButton(QStringLiteral("&OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setAutoDefault(false);
    auto *btCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    // Enter in a field cancels: only a click on "&OK" sets the password.
    btCancel->setDefault(true);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    const auto updateOk = [this] { btOK->setEnabled(edPassword->text() == edPassword2->text()); };
    connect(edPassword, &QLineEdit::textChanged, this, updateOk);
    connect(edPassword2, &QLineEdit::textChanged, this, updateOk);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("neues Kennwort"), edPassword);
    form->addRow(QStringLiteral("Wiederholung"), edPassword2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(340, 0)));
}

bool TKVPasswordSetFRM::Execute(QString &password)
{
    edPassword->clear();
    edPassword2->clear();
    edPassword->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    password = edPassword->text();
    return true;
}

void AskNewDatabasePassword(TdmData &data)
{
    if (KVProg().DatabaseName.isEmpty())
        return;
    TKVPasswordSetFRM dialog;
    QString password;
    if (!dialog.Execute(password))
        return;
    data.CloseSchool();
    data.ChangeDatabasePassword(password);
}
