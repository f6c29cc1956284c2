#pragma once
// The backup dialog: back up the current school, restore one from a backup,
// repair or delete school folders, the database password, where data and
// backups are kept, and whether the pupils live on a server.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TdmData;
class TKVProgressPanel;
class TKVServerMovePage;
class TKVProg;

class TfrmKVDBBackup : public QDialog
{
    Q_OBJECT
public:
    TfrmKVDBBackup(TKVProg &prog, TdmData &data, QWidget *parent = nullptr);

    // Shows the dialog for the school handed in; true when closed with "Schließen".
    bool Execute(const QString &databaseName);
    // The main window's command: closes the school, runs the dialog and opens
    // the current school again (a restored or repaired one, too).
    static void ShowBackup(TKVProg &prog, TdmData &data, QWidget *parent);

    void MakeBackup();
    void RestoreBackup();
    void RepairDatabase();
    void DeleteDatabase();
    void ChooseDataFolder(const QString &code);

private:
    QWidget *createSichern();
    QWidget *createWiederherstellen();
    QWidget *createReparieren();
    QWidget *createKennwort();
    QWidget *createSpeichern();
    void prepareTabs();
    void fillDatabaseList();
    void refreshLabels();
    void setBusy(bool busy);
    void browseDataFolder();
    void chooseBackupFolder();
    void openFolder(const QString &folder);
    void showHelp();
    QString selectedDatabase() const;
    // The name of a school to restore a backup as: asked for, checked as every
    // school name and not taken yet; empty when there is none.
    QString newSchoolName(const QString &archiveSchool);
    void updateBackupButton();

    TKVProg &m_prog;
    TdmData &m_data;
    QString m_database;

    QTabWidget *pcBackup;
    QWidget *tbsSichern;
    QWidget *tbsWiederherstellen;
    QWidget *tbsReparieren;
    QWidget *tbsKennwort;
    QWidget *tbsSpeichern;
    TKVServerMovePage *tbsServer;
    QLabel *lbDatenbank;
    QLabel *lbSicherungsordner;
    QPushButton *btSichern;
    QCheckBox *cbAutoBackup;
    QCheckBox *cbVerschluesseln;
    QLineEdit *edKennwort;
    QLineEdit *edKennwort2;
    QPushButton *btWiederherstellen;
    QListWidget *lbDatenbanken;
    QPushButton *btReparieren;
    QPushButton *btLoeschen;
    QLabel *lbKennwortDatenbank;
    QPushButton *btAendern;
    QRadioButton *rbStandard;
    QRadioButton *rbProgramm;
    QRadioButton *rbEigene;
    QRadioButton *rbAnderer;
    QLabel *lbDatenordner;
    QLabel *lbSicherungsordner2;
    QLabel *lbDatenpfad;
    QPushButton *btDatenordner;
    QPushButton *btSicherungsordner;
    TKVProgressPanel *m_progress;
    QPushButton *btSchliessen;
};
