/*
 * Builds a database password prompt that stays above other windows: the program icon, a title, a
 * program line and a database line, a masked entry, and OK and Abbrechen buttons. Execute sets the
 * window caption, title and database name, clears the program line and the entry, and runs the
 * dialog modally. The entry is returned only when OK accepts; Abbrechen or closing gives an empty
 * string.
 */
#include "core/fKVPasswordGet.h"

#include "core/widgets/KVProgramIcon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmKVPasswordGet::TfrmKVPasswordGet(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKVPasswordGet"));
    setWindowTitle(QStringLiteral("Bitte Kennwort eingeben"));
    setWindowIcon(ProgramIcon());
    // Set in the constructor, before the dialog is first shown.
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto *picture = new QLabel(this);
    picture->setPixmap(ProgramIcon().pixmap(48, 48));
    lbTitel = new QLabel(QStringLiteral("Datenbankkennwort"), this);
    lbTitel->setObjectName(QStringLiteral("lbTitel"));
    QFont titleFont = lbTitel->font();
    titleFont.setBold(true);
    lbTitel->setFont(titleFont);
    // Execute clears this label on every call, so its text is only a placeholder.
    lbProgramm = new QLabel(QStringLiteral("Programm"), this);
    lbProgramm->setObjectName(QStringLiteral("lbProgramm"));
    lbDatenbank = new QLabel(QStringLiteral("Datenbank"), this);
    lbDatenbank->setObjectName(QStringLiteral("lbDatenbank"));
    auto *labels = new QVBoxLayout;
    labels->addWidget(lbTitel);
    labels->addWidget(lbProgramm);
    labels->addWidget(lbDatenbank);
    auto *top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(labels, 1);

    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    auto *btOK = new QPushButton(QStringLiteral("&OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    auto *btCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    // With auto-default off, focus on Abbrechen does not make it the Enter button, so Enter keeps
    // triggering OK.
    btCancel->setAutoDefault(false);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    // The stretch pushes both buttons to the right edge.
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(edPassword);
    layout->addLayout(buttons);
    setFixedWidth(360);
}

QString TfrmKVPasswordGet::Execute(const QString &caption, const QString &title, const QString &database)
{
    // The caption replaces the title set in the constructor.
    setWindowTitle(caption);
    lbTitel->setText(title);
    lbProgramm->clear();
    lbDatenbank->setText(database);
    edPassword->clear();
    edPassword->setFocus();
    // An empty string stands both for a cancel and for an accepted empty entry.
    return exec() == QDialog::Accepted ? edPassword->text() : QString();
}
