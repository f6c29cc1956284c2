#include "model/fDBNew.h"

#include "model/Data.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TfrmDBNew::TfrmDBNew(const QString &proposal, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDBNew"));
    setWindowTitle(QStringLiteral("Neue Schuldatenbank anlegen"));
    auto *layout = new QVBoxLayout(this);
    auto *explanation = new QLabel(QStringLiteral(
        "Alle Schülerdaten werden in einer eigenen Schuldatenbank gespeichert, die unter dem hier eingegebenen Namen auf der Festplatte abgelegt wird.\n\n"
        "Geben Sie eine beliebige Abkürzung ein; den vollständigen Schulnamen tragen Sie später unter dem Menüpunkt \"Extras>Schuldaten\" ein.\n\n"
        "Sie können beliebig viele Schulen anlegen und unter \"Datei>Schule auswählen\" zwischen ihnen wechseln."), this);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    layout->addWidget(new QLabel(QStringLiteral("Schulname (max. 25 Zeichen)"), this));
    edName = new QLineEdit(proposal, this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(25);
    // Letters, digits, "_" and blanks, the German letters included: the name becomes a folder name.
    edName->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9A-Za-z_ \\x{C4}-\\x{DC}\\x{DF}\\x{E4}-\\x{FC}]*")), edName));
    layout->addWidget(edName);
    auto *buttons = new QDialogButtonBox(this);
    btOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btOK->setObjectName(QStringLiteral("btOK"));
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    const auto updateOk = [this] { btOK->setEnabled(!edName->text().trimmed().isEmpty()); };
    connect(edName, &QLineEdit::textChanged, this, updateOk);
    updateOk();
    setMinimumWidth(420);
}

QString TfrmDBNew::SchoolName() const
{
    return edName->text().trimmed();
}

bool CreateSchool(TdmData &data, const QString &proposal, QString *createdName, QWidget *parent)
{
    data.CloseSchool();
    TfrmDBNew dialog(proposal, parent);
    if (dialog.exec() != QDialog::Accepted || dialog.SchoolName().isEmpty()) {
        data.OpenSchool();
        return false;
    }
    if (!data.CreateSchoolFiles(dialog.SchoolName()))
        return false;
    if (createdName)
        *createdName = dialog.SchoolName();
    return true;
}
