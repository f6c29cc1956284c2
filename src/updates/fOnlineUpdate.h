#pragma once
// The "Online-Update" wizard: checks the update server, shows the installed
// and the offered version with its news, downloads the files with progress
// and cancel, installs them and offers the restart. An installation of the
// system's package manager only learns what is offered and where.

#include <QDialog>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class TKVUpdater;

class TfrmOnlineUpdate : public QDialog
{
    Q_OBJECT
public:
    TfrmOnlineUpdate(TKVUpdater &updater, const QString &installedVersion, bool packageManaged, QWidget *parent = nullptr);

    // True when an update was installed and the user confirmed the restart.
    static bool Execute(TKVUpdater &updater, const QString &installedVersion, bool packageManaged, QWidget *parent);

    QStackedWidget *pages = nullptr;
    QWidget *pgStart = nullptr;
    QWidget *pgVersion = nullptr;
    QWidget *pgKomponenten = nullptr;
    QWidget *pgDownload = nullptr;
    QWidget *pgFertig = nullptr;
    QLabel *lbStatus = nullptr;
    QLabel *lbAktuelleVersion = nullptr;
    QLabel *lbNeueVersion = nullptr;
    QLabel *lbPaketquelle = nullptr;
    QPlainTextEdit *meWasIstNeu = nullptr;
    QListWidget *lsKomponenten = nullptr;
    QLabel *lbDownload = nullptr;
    QLabel *lbFehler = nullptr;
    QProgressBar *pbDatei = nullptr;
    QProgressBar *pbUpdate = nullptr;
    QPushButton *btStart = nullptr;
    QPushButton *btWeiter = nullptr;
    QPushButton *btUpdate = nullptr;
    QPushButton *btNeuStarten = nullptr;
    QPushButton *btVerlassen = nullptr;
    QPushButton *btAbbruch = nullptr;

protected:
    void reject() override;

private:
    QWidget *createStartPage();
    QWidget *createVersionPage();
    QWidget *createComponentsPage();
    QWidget *createDownloadPage();
    QWidget *createDonePage();
    void showPage(QWidget *page, const QList<QPushButton *> &buttons);
    void startCheck();
    void showComponents();
    void install();
    void confirmRestart();
    void showNewsInEditor();
    void showError(const QString &instruction, const QString &reason);

    TKVUpdater &m_updater;
    QString m_installedVersion;
    bool m_packageManaged;
    bool m_downloading = false;
    bool m_cancelled = false;
    bool m_restart = false;
};
