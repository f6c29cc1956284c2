#pragma once
// The collection editor: lists the modules by area and level and lets the
// user create, change, copy, delete, mark, import, export and print them.
// Every change first asks for the administrator password when one is set.

#include <QDialog>

class QAction;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class TKVTBFilterBar;
class TKVTBListModel;
class TKVTextbausteine;
struct TKVTextbaustein;

class TfrmTBTabelle : public QDialog
{
    Q_OBJECT
public:
    // Loads and sorts the collection first.
    explicit TfrmTBTabelle(TKVTextbausteine &collection, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *command(const char *name, const QString &caption, void (TfrmTBTabelle::*handler)(),
                     const QString &hint = {});
    void createCommands();
    void createMenus(QLayout *layout);
    QWidget *createToolBar();
    void refill(const TKVTextbaustein *select = nullptr);
    void updateCommandStates();
    TKVTextbaustein *selectedModule() const;
    bool listKeyPressed(QKeyEvent *key);

    void newModule();
    void copyModule();
    void addModule(const TKVTextbaustein &preset);
    void editModule();
    void deleteModule();
    void removeModule(bool ask);
    void deleteMarked();
    void moveMarked();
    void deleteAll();
    void confirmDeleteAll();
    void deleteArea();
    void importTbs();
    void importOldModules();
    void showExchangeInfo();
    void showDownloadInfo();
    void quickEntry();
    void exportModules();
    void renameArea();
    void printList();
    void save();
    void showHelp();

    TKVTextbausteine &m_collection;
    TKVTBListModel *m_model = nullptr;
    TKVTBFilterBar *m_filter = nullptr;
    QTableView *tbBausteine = nullptr;
    QLabel *lbAnzahl = nullptr;
    QPushButton *btLoeschen = nullptr;
    QMenu *mnuDatei = nullptr;
    QMenu *mnuBearbeiten = nullptr;
    QMenu *mnuImportieren = nullptr;
    QMenu *mnuLoeschen = nullptr;

    QAction *acNeu = nullptr;
    QAction *acBearbeiten = nullptr;
    QAction *acKopieren = nullptr;
    QAction *acLoeschen = nullptr;
    QAction *acAlleLoeschen = nullptr;
    QAction *acBereichLoeschen = nullptr;
    QAction *acMarkierteLoeschen = nullptr;
    QAction *acMarkierteVerschieben = nullptr;
    QAction *acImportTbs = nullptr;
    QAction *acImportSZ4 = nullptr;
    QAction *acImportZwischenablage = nullptr;
    QAction *acKVSProgramme = nullptr;
    QAction *acDownload = nullptr;
    QAction *acSchnelleingabe = nullptr;
    QAction *acExportieren = nullptr;
    QAction *acBereichUmbenennen = nullptr;
    QAction *acDrucken = nullptr;
    QAction *acSpeichern = nullptr;
    QAction *acBeenden = nullptr;
    QAction *acHilfe = nullptr;
};

// Runs the editor on the program's collection, placed over the given window
// (the active one when none), then sorts and saves the collection.
void EditCollection(QWidget *placingForm = nullptr);
