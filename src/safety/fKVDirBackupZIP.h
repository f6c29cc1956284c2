#pragma once
// The backup offered when the program closes.

#include <QDialog>

class QLabel;
class QPushButton;
class TKVProgressPanel;

class TfrmKVDirBackupZIP : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmKVDirBackupZIP(QWidget *parent = nullptr);

    // folder: the data folder the school lies in. True after "ohne Sicherung
    // weiter" and after a backup attempt; false when the window was closed.
    bool Execute(const QString &folder, const QString &databaseName, const QString &comment);
    // For TKVProg::SetBackupAtClose.
    static bool BackupAtClose(const QString &folder, const QString &databaseName, const QString &comment);

private:
    void makeBackup();

    QString m_folder;
    QString m_database;
    QString m_comment;
    QLabel *lbDatenbank;
    QPushButton *btSichern;
    QPushButton *btWeiter;
    TKVProgressPanel *m_progress;
};
