/*
 * Declares the main window class, which keeps the program object and the data module passed to its
 * constructor as references, so both must outlive the window. Commands are held as QAction
 * pointers and grouped into menus and tool buttons. Every command, menu and widget pointer starts
 * as null, so nothing may use one before the window has set it up.
 */
#pragma once
// The main window: header with the school year, tool bar, pupil list, status
// bar, and the menus from which every other window of the program is opened.

#include <QMainWindow>

#include <functional>
#include <vector>

// Forward declarations are enough here because the class holds these types only through pointers
// and references.
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTableView;
class QToolButton;
class TdmData;
class TKVProg;
class TKVPupilListModel;
class TKVStatusSymbols;

class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    // prog and data are bound to reference members, so the window does not own them and cannot be
    // rebound to other objects later.
    TfrmMain(TKVProg &prog, TdmData &data, QWidget *parent = nullptr);
    ~TfrmMain() override;

    void UpdateDisplay();
    void RefreshData();
    void DimHeader();

    // Runs the closing steps without asking again; used by the close event.
    bool Shutdown();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Per Qt's event filter contract, returning true from this override stops the event before it
    // reaches the watched object.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Handler = std::function<void()>;

    void createCommands();
    void createMenus();
    void createHeader();
    void createToolBar();
    void createStatusBar();
    // A command without a handler is shown but stays disabled until its
    // window exists.
    QAction *command(const char *name, const QString &caption, Handler handler = {}, const QString &hint = {});
    QToolButton *toolButton(const char *name, QAction *action, const QString &caption, const QString &hint);
    void applyCommandStates(bool open);
    void showSchoolState();
    void showManual();
    void connectList();
    void schoolYearChosen(const QString &year);
    void askForSchoolData();
    void sortBy(const QString &index);
    void showSortOrder();
    QAction *sortItemOfIndex(const QString &index) const;
    void toggleMark();
    void markAll();
    void clearAllMarks();
    void setFilter(const QString &filter);
    void postPendingEdit();

    TKVProg &m_prog;
    TdmData &m_data;
    // A plain pointer, null until a model is attached to the list.
    TKVPupilListModel *m_model = nullptr;
    bool m_schoolOpened = false; // since the last refresh
    // The vector is indexed by list column, and a column without a sort index holds null.
    std::vector<QAction *> m_sortColumns; // per list column the sort item of its index, or none
    QList<QAction *> m_pending;

    // Commands, named as in the menus.
    QAction *acSchuleAuswaehlen = nullptr;
    QAction *acDatensicherung = nullptr;
    QAction *acDrucken = nullptr;
    QAction *acBeenden = nullptr;
    QAction *acSchuelerdaten = nullptr;
    QAction *acEmpfehlung = nullptr;
    QAction *acZeugnisnoten = nullptr;
    QAction *acStatistik = nullptr;
    // Despite the menu prefix, these four are QAction pointers, so they can be checked and enabled
    // like any other command.
    QAction *mnuIndexSchuelerNr = nullptr;
    QAction *mnuIndexName = nullptr;
    QAction *mnuIndexKlasse = nullptr;
    QAction *mnuIndexGeschlecht = nullptr;
    QAction *acSuchen = nullptr;
    QAction *acFilter = nullptr;
    QAction *acNeuerSchueler = nullptr;
    // Held as a list rather than as single pointers, so their states can be switched together.
    QList<QAction *> m_importActions;
    QAction *acSibank = nullptr;
    QAction *acExportDbase = nullptr;
    QAction *acExportXml = nullptr;
    QAction *acDatenaustausch = nullptr;
    QAction *acTextbausteine = nullptr;
    QAction *acKlassenweise = nullptr;
    QAction *acKonferenzdatum = nullptr;
    QAction *acSchuelerLoeschen = nullptr;
    QAction *acFormulareAnpassen = nullptr;
    QAction *acFormulareInstallieren = nullptr;
    QAction *acSchuldaten = nullptr;
    QAction *acEinstellungen = nullptr;
    QAction *acAnleitung = nullptr;
    QAction *acHilfeInternet = nullptr;
    QAction *acDesktopSymbol = nullptr;
    QAction *acUpdates = nullptr;
    QAction *acInfo = nullptr;
    QAction *acMarkierung = nullptr;
    QAction *acAlleMarkieren = nullptr;
    QAction *acAlleMarkierungenEntfernen = nullptr;
    QAction *acNurMarkierte = nullptr;
    QAction *acFilterEntfernen = nullptr;
    QAction *acAktualisieren = nullptr;

    QMenu *mnuDatei = nullptr;
    QMenu *mnuAnsicht = nullptr;
    QMenu *mnuSortierung = nullptr;
    QMenu *mnuExtras = nullptr;
    QMenu *mnuDatenaustausch = nullptr;
    QMenu *mnuHilfe = nullptr;
    QMenu *mnuListe = nullptr;

    QWidget *pnHeader = nullptr;
    QLabel *lbTitel = nullptr;
    QLabel *lbSchuljahr = nullptr;
    QComboBox *cbSchuljahr = nullptr;
    QWidget *pnToolBar = nullptr;
    QToolButton *btAustausch = nullptr;
    QToolButton *btTextbausteine = nullptr;
    QToolButton *btFilter = nullptr;
    QTableView *tbDaten = nullptr;
    // The empty braces value-initialise all four status bar labels to null.
    QLabel *m_statusPanels[4] = {};
    TKVStatusSymbols *m_statusSymbols = nullptr;
    // Starts false and is kept apart from m_schoolOpened, so closing state and school state are
    // tracked separately.
    bool m_closing = false;
};
