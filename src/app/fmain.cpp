#include "app/fmain.h"

#include "core/KVDate.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/Progini.h"
#include "core/widgets/KVPrinterIcon.h"
#include "core/widgets/KVProgramIcon.h"
#include "core/widgets/KVStatusSymbols.h"
#include "core/widgets/KVWindowPlacementUi.h"
#include "core/db/KVDbError.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTransaction.h"
#include "model/Data.h"
#include "model/KVAktuell.h"
#include "model/KVDBStatus.h"
#include "model/KVPupilListModel.h"
#include "model/fDBSelect.h"
#include "model/fLBESchuldaten.h"
#include "model/kvSchule.h"
#include "entry/KVStudentSearch.h"
#include "entry/fDBFilter.h"
#include "entry/fDatenblatt.h"
#include "entry/fEmpfehlung.h"
#include "entry/fDBSearch.h"
#include "entry/fDeleteSJ.h"
#include "entry/fSchuelerdatenUpdate.h"
#include "entry/fUpdateDataFields.h"
#include "entry/fZeugnisdaten.h"
#include "exchange/widgets/KVExchangeMenu.h"
#include "forms/fDBPrint.h"
#include "lists/fUebersicht.h"
#include "safety/fKVDBBackup.h"
#include "safety/fOptions.h"
#include "forms/fFormulareAnpassen.h"
#include "forms/fFormulareInstallieren.h"
#include "textmodules/fTBTabelle.h"
#include "updates/fUpdates.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

const QColor kHeaderRed(0xC0, 0x00, 0x00);
const QColor kHeaderGrey(0x80, 0x80, 0x80);
constexpr int kHintTimeMs = 7500;

void setPanelColour(QWidget *panel, const QColor &colour)
{
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    panel->setPalette(palette);
}

} // namespace

TfrmMain::TfrmMain(TKVProg &prog, TdmData &data, QWidget *parent)
    : QMainWindow(parent)
    , m_prog(prog)
    , m_data(data)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowIcon(ProgramIcon());
    setMinimumSize(620, 250);
    resize(900, 600);
    setWindowTitle(m_prog.ProductName);

    createCommands();
    createMenus();
    connect(&m_data, &TdmData::schoolFilesLoading, this, [this] { m_schoolOpened = true; });

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(0);
    createHeader();
    createToolBar();
    tbDaten = new QTableView(central);
    tbDaten->setObjectName(QStringLiteral("tbDaten"));
    tbDaten->setSelectionBehavior(QAbstractItemView::SelectRows);
    tbDaten->setSelectionMode(QAbstractItemView::SingleSelection);
    tbDaten->setAlternatingRowColors(true);
    tbDaten->verticalHeader()->hide();
    tbDaten->verticalHeader()->setDefaultSectionSize(26);
    tbDaten->horizontalHeader()->setFixedHeight(26);
    tbDaten->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbDaten->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tbDaten, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { mnuListe->popup(tbDaten->viewport()->mapToGlobal(pos)); });
    layout->addWidget(pnHeader);
    layout->addWidget(pnToolBar);
    layout->addWidget(tbDaten, 1);
    setCentralWidget(central);
    createStatusBar();
    connectList();

    RestoreWindowPlacement(*this, m_prog);
    UpdateDisplay();
}

TfrmMain::~TfrmMain() = default;

QAction *TfrmMain::command(const char *name, const QString &caption, Handler handler, const QString &hint)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    if (handler)
        connect(action, &QAction::triggered, this, std::move(handler));
    else
        m_pending.append(action);
    return action;
}

void TfrmMain::createCommands()
{
    // The caption is built from the word the data module uses for a database.
    acSchuleAuswaehlen = command("acSchuleAuswaehlen", KVDBStatus().DatabaseWord + QStringLiteral(" &auswählen..."), [this] {
        if (!m_prog.EnsureDataFolder())
            return;
        DimHeader();
        SelectSchool(m_data, this);
        RefreshData();
    });
    acDatensicherung = command("acDatensicherung", QStringLiteral("Daten&sicherung..."), [this] {
        if (!m_prog.EnsureDataFolder())
            return;
        DimHeader();
        m_data.CloseSchool();
        RefreshData();
        TfrmKVDBBackup::ShowBackup(m_prog, m_data, this);
        RefreshData();
    }, QStringLiteral("Sicherungsdatei der Datenbank erstellen"));
    acDrucken = command("acDrucken", QStringLiteral("&Drucken..."), [this] {
        DimHeader();
        if (const std::optional<TKVPrintoutChoice> choice = ChoosePrintout(this))
            StartPrintout(*choice, this);
        RefreshData();
    }, QStringLiteral("Formular drucken"));
    acDrucken->setShortcut(QKeySequence::Print);
    acBeenden = command("acBeenden", QStringLiteral("&Beenden"), [this] { close(); });
    acBeenden->setShortcut(Qt::CTRL | Qt::Key_Q);

    acSchuelerdaten = command("acSchuelerdaten", QStringLiteral("&Schülerdaten"), [this] {
        TfrmDatenblatt::Execute(this);
        RefreshData(); // the sheet moves the cursor and may add or delete pupils
    }, QStringLiteral("Schülerdaten eingeben"));
    acSchuelerdaten->setShortcut(Qt::Key_F2);
    acEmpfehlung = command("acEmpfehlung", QStringLiteral("Empfehlung"), [this] {
        if (m_data.tbDaten().IsEmpty()) {
            TKVTaskDialog noPupils;
            noPupils.title = m_prog.ProductName;
            noPupils.instruction = QStringLiteral("Keine Schülerdaten vorhanden");
            noPupils.content = QStringLiteral(
                "Bitte wählen Sie vor der Eingabe der Empfehlungen zunächt in der Auswahlliste rechts das richtige "
                "Schuljahr aus und geben Sie unter <i>Ansicht>Schülerdaten</i> die Schülerstammdaten ein <br><br><br>"
                "Über <i>Extras>Datenaustausch</i>  lassen sich Schülerdaten auch direkt aus dem "
                "Schülerverwaltungsprogramm übernehmen.");
            KVPrompt().taskDialog(noPupils);
            return;
        }
        DimHeader();
        TfrmEmpfehlung::Execute(this);
        RefreshData(); // the window steps through the pupils and stores their data
    }, QStringLiteral("Deredozidivozidivevirev eingeben"));
    acZeugnisnoten = command("acZeugnisnoten", QStringLiteral("Zeugnisnoten"), [this] {
        if (m_data.tbDaten().IsEmpty()) {
            KVPrompt().message(QStringLiteral("Bitte zunächst Schüler auswählen oder neu eingeben."));
            return;
        }
        RefreshData();
        DimHeader();
        TfrmZeugnisdaten::Execute(this);
        RefreshData();
    });
    acZeugnisnoten->setShortcut(Qt::Key_F8);
    acStatistik = command("acStatistik", QStringLiteral("Statistik"), [this] {
        DimHeader();
        ShowStatistics(this);
        RefreshData();
    });
    mnuIndexSchuelerNr = command("mnuIndexSchuelerNr", QStringLiteral("Schüler-Nr"),
                                 [this] { sortBy(QStringLiteral("ixSchuelerNr")); });
    mnuIndexName = command("mnuIndexName", QStringLiteral("Name"), [this] { sortBy(QStringLiteral("ixName")); });
    mnuIndexKlasse = command("mnuIndexKlasse", QStringLiteral("Klasse"),
                             [this] { sortBy(QStringLiteral("ixKlasse")); });
    mnuIndexGeschlecht = command("mnuIndexGeschlecht", QStringLiteral("Geschlecht"),
                                 [this] { sortBy(QStringLiteral("ixGeschlecht")); });
    // Each item carries its index; the list's header sorts through the same items.
    for (auto [item, index] : {std::pair{mnuIndexSchuelerNr, "ixSchuelerNr"}, std::pair{mnuIndexName, "ixName"},
                               std::pair{mnuIndexKlasse, "ixKlasse"}, std::pair{mnuIndexGeschlecht, "ixGeschlecht"}}) {
        item->setCheckable(true);
        item->setData(QLatin1String(index));
    }
    acSuchen = command("acSuchen", QStringLiteral("Suchen"), [this] {
        DimHeader();
        const std::optional<QString> text = TfrmDBSearch::Execute({}, this);
        UpdateDisplay();
        if (text && !text->isEmpty())
            SearchStudent(m_data, *text);
        RefreshData();
    }, QStringLiteral("Schüler suchen"));
    acSuchen->setShortcut(Qt::Key_F7);
    acFilter = command("acFilter", QStringLiteral("Filter"), [this] {
        RefreshData();
        DimHeader();
        QString expression;
        if (TfrmDBFilter::Execute(expression, this))
            m_data.SetStudentFilter(expression);
        RefreshData();
    }, QStringLiteral("Schüler auswählen"));
    acNeuerSchueler = command("acNeuerSchueler", QStringLiteral("Neuen Schüler einfügen"));
    acNeuerSchueler->setShortcut(Qt::Key_F4);

    const QStringList imports{
        QStringLiteral("Schülerdaten aus KVS Voverarerede..."),
        QStringLiteral("Schülerdaten aus KVS Duzudizoruda 7"),
        QStringLiteral("Schülerdaten aus KVS Duzudizoruda 6..."),
        QStringLiteral("Schülerdaten aus KVS Duzudizoruda 5..."),
        QStringLiteral("Schülerdaten aus KVS Duzudizoruda 4..."),
        QStringLiteral("Schülerdaten aus KVS Duzudizoruda light..."),
        QStringLiteral("Schülerdaten aus dBase-Datei (*.dbf) einlesen..."),
        QStringLiteral("Schülerdaten aus XML-Datei (*.xml) einlesen..."),
    };
    const auto exchange = [this](TKVExchangeCommand which) -> Handler {
        return [this, which] {
            DimHeader();
            postPendingEdit();
            RunExchangeCommand(which, m_data, this);
            RefreshData();
        };
    };
    using enum TKVExchangeCommand;
    const TKVExchangeCommand importCommands[] = {SchuelerDatei, Zeugnis7, Zeugnis6, Zeugnis5, Zeugnis4, ZeugnisLight, Dbase, Xml};
    for (int i = 0; i < imports.size(); ++i)
        m_importActions.append(command("acImport", imports[i], exchange(importCommands[i])));
    acSibank = command("acSibank", QStringLiteral("Schülerdaten aus Sibank einlesen..."), exchange(Sibank));
    acExportDbase = command("acExportDbase", QStringLiteral("Datenexport nach dBase-Datei (*.dbf)..."), exchange(ExportDbase));
    acExportXml = command("acExportXml", QStringLiteral("Datenexport in XML-Datei (*.xml)..."), exchange(ExportXml));
    acDatenaustausch = command("acDatenaustausch", QStringLiteral("Datenaustausch"), exchange(Klassendatei));
    acTextbausteine = command("acTextbausteine", QStringLiteral("Textbausteinsammlung bearbeiten..."), [this] {
        DimHeader();
        EditCollection(this);
        UpdateDisplay();
    });
    acKlassenweise = command("acKlassenweise", QStringLiteral("Schülerdaten klassenweise ändern..."), [this] {
        if (!m_prog.CheckAdminPassword())
            return;
        if (m_prog.ReadOnly) {
            KVPrompt().message(QStringLiteral("Die Datenbank ist schreibgeschützt. Veränderungen sind zur Zeit nicht möglich."));
            return;
        }
        DimHeader();
        postPendingEdit();
        TfrmSchuelerdatenUpdate::Execute(this);
        RefreshData();
    });
    acKonferenzdatum = command("acKonferenzdatum", QStringLiteral("Konferenzdatum ändern..."), [this] {
        DimHeader();
        TfrmUpdateDataFields::Execute(this);
        RefreshData();
    });
    acSchuelerLoeschen = command("acSchuelerLoeschen", QStringLiteral("Schüler löschen..."), [this] {
        DimHeader();
        TfrmDeleteSJ::Execute(this);
        RefreshData();
    });
    acFormulareAnpassen = command("acFormulareAnpassen", QStringLiteral("Formulare anpassen..."), [this] {
        DimHeader();
        CustomizeForms(m_prog, this);
        UpdateDisplay();
    });
    acFormulareInstallieren = command("acFormulareInstallieren", QStringLiteral("Neue Formulare installieren..."), [this] {
        if (!m_prog.CheckAdminPassword())
            return;
        InstallFormCollection(m_prog, this);
        RefreshData();
    });
    acSchuldaten = command("acSchuldaten", QStringLiteral("&Schuldaten..."), [this] {
        if (!m_prog.CheckAdminPassword())
            return;
        TfrmLBESchuldaten::Execute(KVSchule(), m_prog.ReadOnly, this);
        RefreshData();
    }, QStringLiteral("Schuldaten eingeben"));
    acEinstellungen = command("acEinstellungen", QStringLiteral("Einstellungen..."), [this] {
        if (!TfrmOptions::Run(m_prog, this))
            return;
        // The school's settings were written: it is opened again with them.
        m_data.CloseSchool();
        m_data.OpenSchool();
        RefreshData();
    });

    acAnleitung = command("acAnleitung", QStringLiteral("Anleitung zum Programm"), [this] { showManual(); });
    acHilfeInternet = command("acHilfeInternet", QStringLiteral("Hilfe und &Updates im Internet..."),
                              [this] { m_prog.AskOpenWebsite(); });
    acDesktopSymbol = command("acDesktopSymbol", QStringLiteral("Programmsymbol auf Desktop"),
                              [this] { m_prog.CreateDesktopIcon(); });
    acUpdates = command("acUpdates", QStringLiteral("Updates..."), [this] {
        if (!m_prog.CheckAdminPassword())
            return;
        TfrmUpdates::Execute(this);
        UpdateDisplay();
    });
    acInfo = command("acInfo", QStringLiteral("&Info..."), [this] { m_prog.ShowProgramInfo(); });

    acMarkierung = command("acMarkierung", QStringLiteral("Markierung setzen/entfernen"), [this] { toggleMark(); },
                           QStringLiteral("Eintrag markieren bzw. Markierung entfernen"));
    acAlleMarkieren = command("acAlleMarkieren", QStringLiteral("alle Einträge markieren"), [this] { markAll(); });
    acAlleMarkierungenEntfernen = command("acAlleMarkierungenEntfernen", QStringLiteral("alle Markierungen entfernen"),
                                          [this] { clearAllMarks(); });
    acNurMarkierte = command("acNurMarkierte", QStringLiteral("nur markierte Einträge anzeigen"),
                             [this] { setFilter(QStringLiteral("M=True")); });
    acFilterEntfernen = command("acFilterEntfernen", QStringLiteral("Datenfilter entfernen"), [this] { setFilter(QString()); });
    acAktualisieren = command("acAktualisieren", QStringLiteral("Anzeige aktualisieren"), [this] { RefreshData(); });
    addAction(acNeuerSchueler);
}

void TfrmMain::createMenus()
{
    mnuDatei = menuBar()->addMenu(QStringLiteral("&Datei"));
    mnuDatei->addActions({acSchuleAuswaehlen, acDatensicherung});
    mnuDatei->addSeparator();
    mnuDatei->addAction(acDrucken);
    mnuDatei->addSeparator();
    mnuDatei->addAction(acBeenden);

    mnuAnsicht = menuBar()->addMenu(QStringLiteral("Ansicht"));
    mnuAnsicht->addActions({acSchuelerdaten, acEmpfehlung, acZeugnisnoten, acStatistik});
    mnuAnsicht->addSeparator();
    mnuSortierung = mnuAnsicht->addMenu(QStringLiteral("Schüler sortiert nach"));
    mnuSortierung->addActions({mnuIndexSchuelerNr, mnuIndexName, mnuIndexKlasse, mnuIndexGeschlecht});
    mnuAnsicht->addAction(acSuchen);

    mnuExtras = menuBar()->addMenu(QStringLiteral("&Extras"));
    mnuDatenaustausch = mnuExtras->addMenu(QStringLiteral("Datenaustausch"));
    mnuDatenaustausch->addActions(m_importActions.mid(0, 6));
    mnuDatenaustausch->addSeparator();
    mnuDatenaustausch->addAction(acSibank);
    mnuDatenaustausch->addActions(m_importActions.mid(6, 2));
    mnuDatenaustausch->addSeparator();
    mnuDatenaustausch->addActions({acExportDbase, acExportXml});
    mnuDatenaustausch->addSeparator();
    mnuDatenaustausch->addAction(acDatenaustausch);
    mnuExtras->addSeparator();
    mnuExtras->addAction(acTextbausteine);
    mnuExtras->addSeparator();
    mnuExtras->addActions({acKlassenweise, acKonferenzdatum, acSchuelerLoeschen});
    mnuExtras->addSeparator();
    mnuExtras->addActions({acFormulareAnpassen, acFormulareInstallieren});
    mnuExtras->addSeparator();
    mnuExtras->addActions({acSchuldaten, acEinstellungen});

    mnuHilfe = menuBar()->addMenu(QStringLiteral("Hilfe"));
    mnuHilfe->addActions({acAnleitung, acHilfeInternet, acDesktopSymbol, acUpdates});
    mnuHilfe->addSeparator();
    mnuHilfe->addAction(acInfo);

    mnuListe = new QMenu(this);
    mnuListe->addActions({acMarkierung, acAlleMarkieren, acAlleMarkierungenEntfernen});
    mnuListe->addSeparator();
    mnuListe->addActions({acNurMarkierte, acFilterEntfernen});
    mnuListe->addSeparator();
    mnuListe->addAction(acAktualisieren);
}

void TfrmMain::createHeader()
{
    pnHeader = new QWidget(this);
    pnHeader->setObjectName(QStringLiteral("pnHeader"));
    pnHeader->setAutoFillBackground(true);
    pnHeader->setFixedHeight(40);
    setPanelColour(pnHeader, kHeaderRed);

    lbTitel = new QLabel(QStringLiteral("Deduvudedozidururovorirav OZ - Izeriduvuvidu"), pnHeader);
    lbTitel->setStyleSheet(QStringLiteral("color: white; font-family: Arial; font-size: 16px; font-weight: bold;"));
    lbSchuljahr = new QLabel(QStringLiteral("Schuljahr"), pnHeader);
    lbSchuljahr->setStyleSheet(QStringLiteral("color: white; font-family: Arial; font-weight: bold;"));
    cbSchuljahr = new QComboBox(pnHeader);
    cbSchuljahr->setObjectName(QStringLiteral("cbSchuljahr"));
    cbSchuljahr->setMaxVisibleItems(20);
    cbSchuljahr->setToolTip(QStringLiteral("Schuljahr auswählen"));
    cbSchuljahr->setToolTipDuration(kHintTimeMs);
    QFont boxFont(QStringLiteral("Arial"));
    boxFont.setBold(true);
    cbSchuljahr->setFont(boxFont);
    cbSchuljahr->setMinimumWidth(110);
    connect(cbSchuljahr, &QComboBox::activated, this, [this] { schoolYearChosen(cbSchuljahr->currentText()); });

    auto *layout = new QHBoxLayout(pnHeader);
    layout->setContentsMargins(10, 0, 5, 0);
    layout->setSpacing(10);
    layout->addWidget(lbTitel);
    layout->addStretch(1);
    layout->addWidget(lbSchuljahr);
    layout->addWidget(cbSchuljahr);
}

QToolButton *TfrmMain::toolButton(const char *name, QAction *action, const QString &caption, const QString &hint)
{
    // The buttons have captions and hints of their own, so they only follow
    // their command's enabled state instead of taking it over as default action.
    auto *button = new QToolButton(pnToolBar);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setIcon(action->icon());
    connect(button, &QToolButton::clicked, action, &QAction::trigger);
    const auto follow = [button, action] { button->setEnabled(action->isEnabled()); };
    connect(action, &QAction::changed, button, follow);
    follow();
    if (!hint.isEmpty())
        button->setToolTip(hint);
    button->setToolTipDuration(kHintTimeMs);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setMinimumWidth(64);
    return button;
}

void TfrmMain::createToolBar()
{
    pnToolBar = new QWidget(this);
    pnToolBar->setObjectName(QStringLiteral("pnToolBar"));
    pnToolBar->setAutoFillBackground(true);
    setPanelColour(pnToolBar, Qt::white);

    const auto icon = [this](QStyle::StandardPixmap pixmap) { return style()->standardIcon(pixmap); };
    acSchuelerdaten->setIcon(icon(QStyle::SP_FileDialogDetailedView));
    acDrucken->setIcon(PrinterIcon());
    acStatistik->setIcon(icon(QStyle::SP_FileDialogInfoView));
    acSuchen->setIcon(icon(QStyle::SP_FileDialogContentsView));
    acTextbausteine->setIcon(icon(QStyle::SP_FileIcon));
    acEmpfehlung->setIcon(icon(QStyle::SP_DialogApplyButton));
    acDatenaustausch->setIcon(icon(QStyle::SP_BrowserReload));
    acFilter->setIcon(icon(QStyle::SP_FileDialogListView));

    auto *layout = new QHBoxLayout(pnToolBar);
    layout->setContentsMargins(0, 2, 5, 2);
    layout->setSpacing(2);
    layout->addWidget(toolButton("btSchueler", acSchuelerdaten, QStringLiteral("&Schüler"),
                                 QStringLiteral("Schülerdaten eingeben oder anzeigen")));
    layout->addWidget(toolButton("btDrucken", acDrucken, QStringLiteral("&Drucken..."),
                                 QStringLiteral("Listen und Formulare drucken")));
    layout->addWidget(toolButton("btStatistik", acStatistik, QStringLiteral("Statistik"), {}));
    auto *separator = new QFrame(pnToolBar);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    layout->addWidget(separator);
    layout->addWidget(toolButton("btSuchen", acSuchen, QStringLiteral("Suchen"), QStringLiteral("Schüler suchen")));
    btTextbausteine = toolButton("btTextbausteine", acTextbausteine, QStringLiteral("Textbst."),
                                 QStringLiteral("Textbausteine eingeben und bearbeiten"));
    layout->addWidget(btTextbausteine);
    layout->addWidget(toolButton("btEmpfehlung", acEmpfehlung, QStringLiteral("Empfehlung"), {}));
    btAustausch = toolButton("btAustausch", acDatenaustausch, QStringLiteral("Austausch"),
                             QStringLiteral("Datenaustausch innerhalb der Schule\r\n\r\n\"Zeugnisdatei\" mit allen Schülern und Zeugnissen einer Klasse erzeugen,\r\nzur Mitnahme an andere Rechner."));
    layout->addWidget(btAustausch);
    layout->addStretch(1);
    btFilter = toolButton("btFilter", acFilter, QStringLiteral("Filter"), QStringLiteral("Schüler auswählen"));
    btFilter->installEventFilter(this); // a right click shows all school years
    layout->addWidget(btFilter);
}

void TfrmMain::createStatusBar()
{
    static constexpr int widths[] = {80, 100, 40, 0};
    for (int i = 0; i < 4; ++i) {
        if (i == 2) {
            m_statusSymbols = new TKVStatusSymbols(statusBar());
            statusBar()->addWidget(m_statusSymbols);
            continue;
        }
        m_statusPanels[i] = new QLabel(statusBar());
        m_statusPanels[i]->setObjectName(QStringLiteral("pnStatus%1").arg(i));
        if (widths[i] > 0)
            m_statusPanels[i]->setFixedWidth(widths[i]);
        statusBar()->addWidget(m_statusPanels[i], widths[i] > 0 ? 0 : 1);
    }
}

void TfrmMain::connectList()
{
    m_model = new TKVPupilListModel(this);
    tbDaten->setModel(m_model);
    QHeaderView *header = tbDaten->horizontalHeader();
    for (int column = 0; column < m_model->columnCount(); ++column)
        header->resizeSection(column, TKVPupilListModel::columnWidth(column));
    header->setSectionResizeMode(TKVPupilListModel::NameColumn, QHeaderView::Stretch);
    // A click on the header of a column with an index sorts by it, as its item of the menu does.
    m_sortColumns.assign(m_model->columnCount(), nullptr);
    m_sortColumns[TKVPupilListModel::NumberColumn] = mnuIndexSchuelerNr;
    m_sortColumns[TKVPupilListModel::NameColumn] = mnuIndexName;
    m_sortColumns[TKVPupilListModel::SexColumn] = mnuIndexGeschlecht;
    m_sortColumns[TKVPupilListModel::ClassColumn] = mnuIndexKlasse;
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        if (column >= 0 && column < int(m_sortColumns.size()) && m_sortColumns[column])
            m_sortColumns[column]->trigger();
        else
            showSortOrder(); // the header moved its arrow to a column the list is not sorted by
    });
    // The current row of the list is the current record of the table.
    connect(tbDaten->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (m_model->table() && current.isValid() && current.row() != m_model->table()->CurrentRow())
            m_model->table()->MoveTo(current.row());
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (TKVTable *table = m_model->table(); table && table->CurrentRow() >= 0)
            tbDaten->setCurrentIndex(m_model->index(table->CurrentRow(), TKVPupilListModel::NameColumn));
    });
    connect(tbDaten, &QTableView::doubleClicked, acEmpfehlung, &QAction::trigger);
    tbDaten->installEventFilter(this); // Enter and Space open the recommendation
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == btFilter && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        cbSchuljahr->setCurrentIndex(0);
        schoolYearChosen(AllSchoolYears);
        return true;
    }
    if (watched == tbDaten && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            acEmpfehlung->trigger();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::UpdateDisplay()
{
    const bool open = KVDBStatus().Open;
    if (open) {
        m_statusPanels[0]->setText(QLatin1Char(' ') + FormatDateText(Today(), QStringLiteral("d.m.yyy")));
        showSchoolState();
    } else {
        setWindowTitle(QStringLiteral("Vuvevererovadiruvurevadir - [Schule auswählen]"));
        m_statusPanels[0]->clear();
        m_statusPanels[1]->clear();
        m_statusSymbols->setSymbols(false, false);
        m_statusPanels[3]->setText(QStringLiteral(" Klicken Sie auf Datei>Schule auswählen..., um eine Schuldatenbank auszuwählen."));
    }
    applyCommandStates(open);
    setPanelColour(pnHeader, kHeaderRed);
    statusBar()->update();
}

void TfrmMain::showSchoolState()
{
    setWindowTitle(QStringLiteral("Vuvevererovadiruvurevadir - [") + m_prog.DatabaseName + QLatin1Char(']'));
    m_statusPanels[1]->setText(QLatin1Char(' ') + QString::number(KVDBStatus().RecordCount) + QStringLiteral(" Schüler"));

    cbSchuljahr->clear();
    cbSchuljahr->addItem(AllSchoolYears);
    cbSchuljahr->addItems(SchoolYearList());
    const bool filtered = !m_data.StudentFilter().isEmpty();
    QFont buttonFont = btFilter->font();
    buttonFont.setBold(filtered);
    btFilter->setFont(buttonFont);
    btFilter->setStyleSheet(filtered ? QStringLiteral("color: red;") : QString());
    QString state;
    if (filtered) {
        state = QStringLiteral("Filter EIN");
        const int year = cbSchuljahr->findText(KVAktuell().Schuljahr);
        cbSchuljahr->setCurrentIndex(year > 0 ? year : -1);
    } else {
        cbSchuljahr->setCurrentIndex(0);
    }
    if (m_prog.ReadOnly)
        state += QStringLiteral("    Schreibschutz EIN");
    m_statusPanels[3]->setText(state);
    m_statusSymbols->setSymbols(m_prog.ReadOnly, filtered);

    showSortOrder();
}

// The check and the header's arrow tell the order the list really has; the
// stored order of the records has neither.
void TfrmMain::showSortOrder()
{
    const QString index = m_data.tbDaten().IndexName();
    QAction *current = index.isEmpty() ? nullptr : sortItemOfIndex(index);
    for (QAction *item : {mnuIndexSchuelerNr, mnuIndexName, mnuIndexKlasse, mnuIndexGeschlecht})
        item->setChecked(item == current);
    QHeaderView *header = tbDaten->horizontalHeader();
    const auto column = current ? std::find(m_sortColumns.cbegin(), m_sortColumns.cend(), current) : m_sortColumns.cend();
    header->setSortIndicatorShown(column != m_sortColumns.cend());
    if (column != m_sortColumns.cend())
        header->setSortIndicator(int(column - m_sortColumns.cbegin()), Qt::AscendingOrder);
}

QAction *TfrmMain::sortItemOfIndex(const QString &index) const
{
    for (QAction *item : {mnuIndexSchuelerNr, mnuIndexName, mnuIndexKlasse, mnuIndexGeschlecht})
        if (item->data().toString() == index)
            return item;
    return nullptr;
}

void TfrmMain::applyCommandStates(bool open)
{
    for (QAction *action : {acTextbausteine, acSchuelerdaten, acStatistik, acSuchen, acMarkierung, acDrucken,
                            acSchuldaten, acEmpfehlung, acZeugnisnoten, acFilter})
        action->setVisible(open);
    mnuAnsicht->menuAction()->setVisible(open);
    btAustausch->setVisible(open);
    btTextbausteine->setVisible(open);
    tbDaten->setVisible(open);
    pnHeader->setVisible(open);
    pnToolBar->setVisible(open);
    mnuExtras->setEnabled(open);
    // A read-only school is shown in full; only what would change it is off.
    const bool changing = open && !m_prog.ReadOnly;
    for (QAction *action : {acMarkierung, acKlassenweise, acKonferenzdatum, acSchuelerLoeschen, acFormulareInstallieren})
        action->setEnabled(changing);
    mnuDatenaustausch->setEnabled(changing);
    for (QAction *action : std::as_const(m_pending))
        action->setEnabled(false);
}

void TfrmMain::RefreshData()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (KVDBStatus().Open) {
        try {
            m_model->setTable(&m_data.tbDaten());
            m_data.tbDaten().Refresh();
        } catch (const TKVDbError &) {
            m_data.CloseSchool();
        }
    }
    if (!KVDBStatus().Open)
        m_model->setTable(nullptr);
    UpdateDisplay();
    // Enter and Space in the list open the pupil: the keys must reach it.
    if (KVDBStatus().Open)
        tbDaten->setFocus();
    QApplication::restoreOverrideCursor();
    if (std::exchange(m_schoolOpened, false) && KVDBStatus().Open)
        askForSchoolData();
}

// A school that has not entered its name would print the sample letterhead
// on its letters: its name and address are asked for when it is opened.
void TfrmMain::askForSchoolData()
{
    if (m_prog.ReadOnly || !KVSchule().HasDefaultName() || !m_prog.CheckAdminPassword())
        return;
    TfrmLBESchuldaten::Execute(KVSchule(), m_prog.ReadOnly, this);
    UpdateDisplay();
}

void TfrmMain::schoolYearChosen(const QString &year)
{
    KVAktuell().Schuljahr = year;
    m_data.LoadClasses();
    m_data.SetStudentFilter(year == AllSchoolYears ? QString() : QStringLiteral("(Schuljahr=") + QuotedFilterText(year) + QLatin1Char(')'));
    RefreshData();
    tbDaten->setFocus();
}

void TfrmMain::sortBy(const QString &index)
{
    TKVTable &table = m_data.tbDaten();
    if (!table.SetIndexName(index)) {
        table.SetIndexName(QString());
        KVPrompt().message(QStringLiteral("Fehler:\r\n\r\nFühren Sie eine Datenbankreparatur durch\r\n(Menüpunkt: Datei>Datensicherung>Reparieren...)"));
    }
    m_prog.StudentIndex = table.IndexName();
    KVPrompt().beep();
    RefreshData();
}

void TfrmMain::toggleMark()
{
    TKVTable &table = m_data.tbDaten();
    try {
        if (table.Edit()) {
            table.SetFieldValue(QStringLiteral("M"), !table.FieldValue(QStringLiteral("M")).toBool());
            table.Post();
        }
        KVPrompt().beep();
    } catch (const TKVDbError &) {
        table.Cancel();
        KVPrompt().message(QStringLiteral("Problem: Datensatz konnte nicht markiert werden."));
    }
    RefreshData();
}

void TfrmMain::markAll()
{
    if (KVPrompt().question(QStringLiteral("Möchten Sie alle Einträge in der aktuellen Liste markieren?\r\r(falls der Datenfilter gesetzt ist, werden nur die gefilterten Einträge markiert)"),
                            TKVButtons::YesNo, m_prog.ProductName) != TKVAnswer::Yes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // One statement for all pupils the filter leaves, however many they are.
        m_data.tbDaten().AssignToAll(QStringLiteral("M"), true);
    } catch (const TKVDbError &) {
        KVPrompt().message(QStringLiteral("Problem: Datensatz konnte nicht markiert werden."));
    }
    QApplication::restoreOverrideCursor();
    KVPrompt().beep();
    RefreshData();
}

void TfrmMain::clearAllMarks()
{
    KVPrompt().beep();
    if (KVPrompt().question(QStringLiteral("Möchten Sie alle Markierungen entfernen?"), TKVButtons::YesNo, m_prog.ProductName)
        != TKVAnswer::Yes)
        return;
    try {
        TKVTransaction transaction(m_data.Database());
        m_data.Database().Execute(QStringLiteral("UPDATE ") + StudentTableName + QStringLiteral(" SET M = 0"));
        transaction.Commit();
        m_data.SetStudentFilter(QString());
    } catch (const TKVDbError &) {
        KVPrompt().message(QStringLiteral("Problem: Markierungen konnten nicht entfernt werden."));
    }
    RefreshData();
}

void TfrmMain::postPendingEdit()
{
    TKVTable &table = m_data.tbDaten();
    try {
        if (table.State() == TKVTableState::Edit || table.State() == TKVTableState::Insert)
            table.Post();
    } catch (const TKVDbError &) {
        // a failed save was reported by the table's own error handling
    }
}

void TfrmMain::setFilter(const QString &filter)
{
    m_data.SetStudentFilter(filter);
    RefreshData();
}

void TfrmMain::DimHeader()
{
    setPanelColour(pnHeader, kHeaderGrey);
    pnHeader->repaint();
}

void TfrmMain::showManual()
{
    const QString parent = ParentFolder(m_prog.ProgramFolder());
    const QString manual = JoinPath(parent, QStringLiteral("Handbuch/Laufbahnempfehlung.pdf"));
    TKVTaskDialog dialog;
    dialog.title = m_prog.ProductName;
    if (QFileInfo::exists(manual)) {
        dialog.icon = TKVPromptIcon::Question;
        dialog.instruction = QStringLiteral("Handbuch anzeigen?");
        dialog.content = QStringLiteral("Ein Handbuch zum Ausdrucken finden Sie als PDF-Datei im Ordner<br><br>") + parent
            + QStringLiteral("Handbuch<br><br>")
            + QStringLiteral("Möchten Sie das Handbuch jetzt lesen?<br>(Adobe-Reader muss auf dem Rechner vorhanden sein).");
        dialog.buttons = {QStringLiteral("OK"), QStringLiteral("Abbrechen")};
        if (KVPrompt().taskDialog(dialog) == QLatin1String("OK"))
            RunProgram(manual);
        return;
    }
    dialog.icon = TKVPromptIcon::Information;
    dialog.instruction = QStringLiteral("Handbuch zum Ausdrucken");
    dialog.content = QStringLiteral("Eine Anleitung zum Ausdrucken finden Sie als PDF-Datei auf der Programm-CD im Ordner <b>x:\\Handbuch</b> (x=Laufwerksbuchstabe)<br><br>oder zum Download auf der Internetseite ")
        + QStringLiteral("<a href=\"") + MakerWebsite() + QStringLiteral("\">") + MakerWebsite() + QStringLiteral("</a>");
    KVPrompt().taskDialog(dialog);
}

bool TfrmMain::Shutdown()
{
    if (m_prog.AutoBackup && !m_prog.BackupOnClose())
        return false;
    QApplication::processEvents();
    m_prog.ShowWaitInfo(QStringLiteral("Programm wird beendet"));
    m_data.CloseSchool();
    m_model->setTable(nullptr);
    UpdateDisplay();
    DimHeader();
    WriteSettings(m_prog);
    SaveWindowPlacement(*this, m_prog);
    m_prog.HideWaitInfo();
    return true;
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (!m_closing && !Shutdown()) {
        event->ignore();
        return;
    }
    m_closing = true;
    event->accept();
}
