/*
 * Offers a backup of one school before the program goes on. The dialog shows the school's name and
 * lets the user either go on without a backup or pick an archive file. For a backup it runs
 * MakeBackup into its progress panel and reports the result. Execute stores the folder, school and
 * comment that makeBackup later puts into the request, so it must run before the button can be
 * pressed. BackupAtClose builds the dialog over the active window and calls Execute.
 */
#include "safety/fKVDirBackupZIP.h"

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/widgets/KVProgressPanel.h"
#include "safety/KVBackup.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmKVDirBackupZIP::TfrmKVDirBackupZIP(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKVDirBackupZIP"));
    setWindowTitle(QStringLiteral(" ") + KVProg().ProductName + QStringLiteral(" - Datensicherung"));
    lbDatenbank = new QLabel(this);
    lbDatenbank->setObjectName(QStringLiteral("lbDatenbank"));
    QFont bold = lbDatenbank->font();
    bold.setBold(true);
    lbDatenbank->setFont(bold);
    btSichern = new QPushButton(QStringLiteral(" Sichern"), this);
    btSichern->setObjectName(QStringLiteral("btSichern"));
    btWeiter = new QPushButton(QStringLiteral("ohne Sicherung weiter"), this);
    btWeiter->setObjectName(QStringLiteral("btWeiter"));
    connect(btSichern, &QPushButton::clicked, this, &TfrmKVDirBackupZIP::makeBackup);
    connect(btWeiter, &QPushButton::clicked, this, &QDialog::accept);
    m_progress = new TKVProgressPanel(this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btSichern);
    buttons->addStretch(1);
    buttons->addWidget(btWeiter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Datenbank:"), this));
    layout->addWidget(lbDatenbank);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

bool TfrmKVDirBackupZIP::Execute(const QString &folder, const QString &databaseName, const QString &comment)
{
    m_folder = folder;
    m_database = databaseName;
    m_comment = comment;
    lbDatenbank->setText(databaseName);
    return exec() == QDialog::Accepted;
}

bool TfrmKVDirBackupZIP::BackupAtClose(const QString &folder, const QString &databaseName, const QString &comment)
{
    // QApplication::activeWindow is null when no window of the program is active; the dialog then
    // has no parent.
    TfrmKVDirBackupZIP dialog(QApplication::activeWindow());
    return dialog.Execute(folder, databaseName, comment);
}

void TfrmKVDirBackupZIP::makeBackup()
{
    const QString file = AskBackupFileName(KVProg(), m_database, QStringLiteral("KVS Sicherungsdatei speichern unter"));
    // On an empty file name nothing is backed up and the dialog stays open with both buttons still
    // enabled.
    if (file.isEmpty())
        return;
    TKVBackupRequest request;
    request.dataFolder = m_folder;
    request.database = m_database;
    request.comment = m_comment;
    request.archive = file;
    // Both buttons are disabled while MakeBackup runs, so neither a second backup nor leaving can
    // start during it. They are not enabled again, since the dialog closes right after.
    btSichern->setEnabled(false);
    btWeiter->setEnabled(false);
    const TKVBackupOutcome outcome = MakeBackup(request, *m_progress);
    m_progress->finish();
    // The report comes before accept, so the user sees the result while the dialog is still shown.
    ReportBackup(outcome, file);
    accept(); // the program closes whatever the backup gave
}
