/*
 * Edits the whole module collection in a dialog with menus, a button row, a filter bar and a table
 * of the filtered modules. Each command is a QAction made in createCommands. The menus and buttons
 * reuse these actions, and updateCommandStates sets their enabled state after every refill from
 * the read-only flag and the row count. Changes pass the administrator password check, alter the
 * collection, rebuild its area list where areas can change, and end in refill, which reloads the
 * filter, model and count label and selects a row. Ctrl-click flags modules with a star for the
 * marked-module commands. EditCollection runs the dialog and afterwards saves the sorted
 * collection unless the program is read-only.
 */
#include "textmodules/fTBTabelle.h"

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/widgets/KVProgramIcon.h"
#include "textmodules/KVOldModuleFile.h"
#include "textmodules/KVTBCodes.h"
#include "textmodules/KVTBFiles.h"
#include "textmodules/KVTBListModel.h"
#include "textmodules/KVTextbau.h"
#include "textmodules/fBereichRename.h"
#include "textmodules/fKVRTFMessageWPT.h"
#include "textmodules/fTBEditEx.h"
#include "textmodules/fTBImportTabelle.h"
#include "textmodules/fTBPreviewFR.h"
#include "textmodules/fTBSaveFachbereich.h"
#include "textmodules/widgets/KVTBFilterBar.h"
#include "textmodules/widgets/KVTBMarkDelegate.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Appended to the questions about marked modules, which act only on modules flagged by Ctrl-click.
const QString kMarkHint = QStringLiteral(
    "<br><br>Hinweis:<br>In der Textbausteintabelle können Sie beliebige Bausteine durch Anklicken mit der Maus bei "
    "gedrückter STRG-Taste mit einem gelben Stern markieren.");

// Read-only disables every changing command, adds a suffix to the title, and renames the closing
// command to plain Beenden.
bool writable()
{
    return !KVProg().ReadOnly;
}

// Every change to the collection is guarded by the administrator password.
bool allowed()
{
    return KVProg().CheckAdminPassword();
}

// Fills a TKVTaskDialog from its arguments. defaultButton indexes into buttons and defaults to the
// first; beep asks for a sound with the dialog.
TKVTaskDialog taskDialog(const QString &title, TKVPromptIcon icon, const QString &instruction, const QString &content,
                         const QStringList &buttons, int defaultButton = 0, bool beep = false)
{
    TKVTaskDialog dialog;
    dialog.title = title;
    dialog.icon = icon;
    dialog.instruction = instruction;
    dialog.content = content;
    dialog.buttons = buttons;
    dialog.defaultButton = defaultButton;
    dialog.beep = beep;
    return dialog;
}

// A question whose first button carries it out.
bool confirmed(const TKVTaskDialog &dialog)
{
    // Compares the chosen caption with the first caption, so any other answer counts as no.
    // buttons must not be empty.
    return KVPrompt().taskDialog(dialog) == dialog.buttons.first();
}

} // namespace

// createCommands must run before createMenus and createToolBar, which add its actions, and before
// the double-click is connected to acBearbeiten. The refill at the end sets every enabled state.
TfrmTBTabelle::TfrmTBTabelle(TKVTextbausteine &collection, QWidget *parent)
    : QDialog(parent)
    , m_collection(collection)
{
    setObjectName(QStringLiteral("frmTBTabelle"));
    setWindowIcon(ProgramIcon());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 640);
    setWindowTitle(QStringLiteral("Textbausteinsammlung bearbeiten - ") + KVProg().ProductName
                   + (writable() ? QString() : QStringLiteral("  (schreibgeschützt)")));
    // Loads the collection before the filter bar and the model read it.
    OpenCollection(collection);

    auto *layout = new QVBoxLayout(this);
    createCommands();
    createMenus(layout);
    layout->addWidget(createToolBar());

    m_filter = new TKVTBFilterBar(collection, TKVTBFilterBar::LevelControl::List, this);
    layout->addWidget(m_filter);
    m_model = new TKVTBListModel(collection, TKVTBListModel::Kind::Editor, this);
    tbBausteine = new QTableView(this);
    tbBausteine->setObjectName(QStringLiteral("tbBausteine"));
    tbBausteine->setModel(m_model);
    // Column 1 draws through the mark delegate and stretches with the window; columns 0 and 2
    // start at fixed widths of 90 and 80 pixels.
    tbBausteine->setItemDelegateForColumn(1, new TKVTBMarkDelegate(tbBausteine));
    tbBausteine->setSelectionBehavior(QAbstractItemView::SelectRows);
    tbBausteine->setSelectionMode(QAbstractItemView::SingleSelection);
    tbBausteine->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbBausteine->setWordWrap(true);
    tbBausteine->setAlternatingRowColors(true);
    tbBausteine->verticalHeader()->hide();
    // Rows fit two wrapped lines: with a font height of 15, a row is 2 × 15 + 6 = 36 pixels.
    tbBausteine->verticalHeader()->setDefaultSectionSize(2 * tbBausteine->fontMetrics().height() + 6);
    tbBausteine->horizontalHeader()->resizeSection(0, 90);
    tbBausteine->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    tbBausteine->horizontalHeader()->resizeSection(2, 80);
    // Keys go to the view itself and mouse presses to its viewport, so both are filtered.
    tbBausteine->installEventFilter(this);
    tbBausteine->viewport()->installEventFilter(this);
    layout->addWidget(tbBausteine, 1);
    lbAnzahl = new QLabel(this);
    lbAnzahl->setObjectName(QStringLiteral("lbAnzahl"));
    layout->addWidget(lbAnzahl);

    // refill takes the module to select; from the filter bar it runs with none, which selects the
    // first row.
    connect(m_filter, &TKVTBFilterBar::filterChanged, this, [this] { refill(); });
    // Routed through the action, which Qt ignores while it is disabled, as when the program is
    // read-only or the list is empty.
    connect(tbBausteine, &QAbstractItemView::doubleClicked, acBearbeiten, &QAction::trigger);
    refill();
}

// Makes a command with an object name. Its tooltip is the hint, or the caption when no hint is
// given, and triggering it calls the given member.
QAction *TfrmTBTabelle::command(const char *name, const QString &caption, void (TfrmTBTabelle::*handler)(),
                                const QString &hint)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint.isEmpty() ? caption : hint);
    connect(action, &QAction::triggered, this, handler);
    return action;
}

void TfrmTBTabelle::createCommands()
{
    acNeu = command("acNeu", QStringLiteral("Neuen Textbaustein einfügen"), &TfrmTBTabelle::newModule,
                    QStringLiteral("Neuen Textbaustein einfügen"));
    acBearbeiten = command("acBearbeiten", QStringLiteral("Textbaustein ändern"), &TfrmTBTabelle::editModule,
                           QStringLiteral("Ausgewählten Textbaustein bearbeiten"));
    acKopieren = command("acKopieren", QStringLiteral("Textbaustein kopieren"), &TfrmTBTabelle::copyModule,
                         QStringLiteral("Ausgewählten Textbaustein kopieren"));
    acLoeschen = command("acLoeschen", QStringLiteral("Textbaustein löschen"), &TfrmTBTabelle::deleteModule);
    acAlleLoeschen = command("acAlleLoeschen", QStringLiteral("Alle Textbausteine löschen"), &TfrmTBTabelle::deleteAll);
    acBereichLoeschen = command("acBereichLoeschen", QStringLiteral("Textbausteine des ausgewählten Fachbereichs löschen"),
                                &TfrmTBTabelle::deleteArea);
    acMarkierteLoeschen = command("acMarkierteLoeschen", QStringLiteral("Alle markierten Bausteine löschen"),
                                  &TfrmTBTabelle::deleteMarked);
    acMarkierteVerschieben = command("acMarkierteVerschieben",
                                     QStringLiteral("Textbausteine anderen Fachbereich verschieben..."),
                                     &TfrmTBTabelle::moveMarked);
    acImportTbs = command("acImportTbs", QStringLiteral("Textbausteine aus Textbausteindatei (*.tbs) einfügen..."),
                          &TfrmTBTabelle::importTbs);
    acImportSZ4 = command("acImportSZ4", QStringLiteral("Textbausteine aus Duzudizoruda 4..."),
                          &TfrmTBTabelle::importOldModules);
    acImportZwischenablage = command("acImportZwischenablage", QStringLiteral("Textbausteine aus Windows-Zwischenablage..."),
                                     &TfrmTBTabelle::quickEntry);
    acKVSProgramme = command("acKVSProgramme", QStringLiteral("Textbausteine aus anderen KVS-Programmen"),
                             &TfrmTBTabelle::showExchangeInfo);
    acDownload = command("acDownload", QStringLiteral("Download aus Internet..."), &TfrmTBTabelle::showDownloadInfo);
    acSchnelleingabe = command("acSchnelleingabe", QStringLiteral("Textbausteine-Schnelleingabe..."),
                               &TfrmTBTabelle::quickEntry);
    acExportieren = command("acExportieren", QStringLiteral("Textbausteine exportieren...."), &TfrmTBTabelle::exportModules);
    acBereichUmbenennen = command("acBereichUmbenennen", QStringLiteral("Fachbereich umbenennen..."),
                                  &TfrmTBTabelle::renameArea);
    acDrucken = command("acDrucken", QStringLiteral("Textbausteinliste drucken..."), &TfrmTBTabelle::printList,
                        QStringLiteral("Texbausteinliste drucken\r\n\r\nalle Bausteine des ausgewählten Fachbereichs"));
    acSpeichern = command("acSpeichern", QStringLiteral("Speichern"), &TfrmTBTabelle::save);
    acHilfe = command("acHilfe", QStringLiteral("Hilfe"), &TfrmTBTabelle::showHelp);
    // Not made by command: it only accepts the dialog, and EditCollection saves afterwards when
    // the program is writable, which is why the caption changes.
    acBeenden = new QAction(writable() ? QStringLiteral("Speichern und Beenden") : QStringLiteral("Beenden"), this);
    acBeenden->setObjectName(QStringLiteral("acBeenden"));
    connect(acBeenden, &QAction::triggered, this, &QDialog::accept);
}

// The menus hold the same actions as the buttons, so enabling an action enables it in both places.
// setMenuBar places the bar above every other widget of the layout.
void TfrmTBTabelle::createMenus(QLayout *layout)
{
    auto *menuBar = new QMenuBar(this);
    mnuDatei = menuBar->addMenu(QStringLiteral("&Datei"));
    mnuDatei->addAction(acSpeichern);
    mnuDatei->addSeparator();
    mnuImportieren = mnuDatei->addMenu(QStringLiteral("Textbausteine importieren"));
    mnuImportieren->addActions({acImportTbs, acImportSZ4, acImportZwischenablage});
    mnuImportieren->addSeparator();
    mnuImportieren->addActions({acKVSProgramme, acDownload});
    mnuDatei->addAction(acExportieren);
    mnuDatei->addSeparator();
    mnuDatei->addAction(acDrucken);
    mnuDatei->addSeparator();
    mnuDatei->addAction(acBeenden);

    mnuBearbeiten = menuBar->addMenu(QStringLiteral("Bearbeiten"));
    mnuBearbeiten->addActions({acNeu, acBearbeiten, acKopieren, acLoeschen});
    mnuBearbeiten->addSeparator();
    mnuLoeschen = mnuBearbeiten->addMenu(QStringLiteral("Textbausteine löschen"));
    mnuLoeschen->addActions({acAlleLoeschen, acBereichLoeschen});
    mnuBearbeiten->addSeparator();
    mnuBearbeiten->addActions({acMarkierteLoeschen, acMarkierteVerschieben});
    mnuBearbeiten->addSeparator();
    mnuBearbeiten->addActions({acBereichUmbenennen, acSchnelleingabe});

    menuBar->addMenu(QStringLiteral("Hilfe"))->addAction(acHilfe);
    layout->setMenuBar(menuBar);
}

QWidget *TfrmTBTabelle::createToolBar()
{
    auto *bar = new QWidget(this);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adds buttons to the bar in call order. autoDefault is off, so Enter in the table does not
    // press a button.
    const auto button = [bar, layout](const char *name, const QString &caption, const QString &hint) {
        auto *pushButton = new QPushButton(caption, bar);
        pushButton->setObjectName(QString::fromLatin1(name));
        pushButton->setToolTip(hint);
        pushButton->setAutoDefault(false);
        layout->addWidget(pushButton);
        return pushButton;
    };
    // A button does what its command does and is enabled with it.
    const auto commandButton = [button](const char *name, const QString &caption, QAction *action) {
        QPushButton *pushButton = button(name, caption, action->toolTip());
        connect(pushButton, &QPushButton::clicked, action, &QAction::trigger);
        // Buttons start enabled, as new actions do, and every later change of the action's state
        // reaches the button through changed.
        connect(action, &QAction::changed, pushButton, [pushButton, action] { pushButton->setEnabled(action->isEnabled()); });
        return pushButton;
    };
    commandButton("btNeu", QStringLiteral(" Neu"), acNeu);
    commandButton("btBearbeiten", QStringLiteral(" Bearbeiten"), acBearbeiten);
    commandButton("btKopieren", QStringLiteral(" Kopieren"), acKopieren);
    // Has its own handler instead of commandButton, because a click with Ctrl held calls
    // removeModule(false) and deletes without asking. Del and the menu always ask.
    btLoeschen = button("btLoeschen", QStringLiteral(" Löschen"),
                        QStringLiteral("Ausgewählten Textbaustein löschen\r\n\r\nBei gleichzeitig gedrückter STRG-Taste\r\n"
                                       "wird der Baustein direkt ohne Nachfrage gelöscht.\r\n\r\n"
                                       "Löschen auch durch Drücken der ENTF-Taste möglich"));
    connect(btLoeschen, &QPushButton::clicked, this, [this] {
        removeModule(!(QGuiApplication::keyboardModifiers() & Qt::ControlModifier));
    });
    connect(acLoeschen, &QAction::changed, btLoeschen, [this] { btLoeschen->setEnabled(acLoeschen->isEnabled()); });
    layout->addSpacing(12);
    commandButton("btSchnelleingabe", QStringLiteral(" Schnelleingabe"), acSchnelleingabe);
    commandButton("btDrucken", QStringLiteral(" Drucken"), acDrucken);
    layout->addStretch();
    commandButton("btHilfe", QStringLiteral(" Hilfe"), acHilfe);
    // Its caption comes from acBeenden, which depends on the read-only state.
    commandButton("btBeenden", acBeenden->text(), acBeenden);
    return bar;
}

// The filter reloads first, so the model refills against the current areas. Then the row of select
// is chosen, else row 0; an empty list selects nothing.
void TfrmTBTabelle::refill(const TKVTextbaustein *select)
{
    m_filter->Reload();
    m_model->Refill();
    const int count = m_model->rowCount();
    lbAnzahl->setText(QString::number(count) + QLatin1Char(' ')
                      + (count == 1 ? QStringLiteral(" Textbaustein") : QStringLiteral(" Textbausteine")));
    // A negative row, as when no module is given, falls back to row 0.
    const int row = select ? m_model->RowOf(select) : -1;
    if (count > 0)
        tbBausteine->selectRow(row >= 0 ? row : 0);
    // The row count may have changed, and several enabled states depend on it.
    updateCommandStates();
}

void TfrmTBTabelle::updateCommandStates()
{
    // New needs only write access; edit, copy and delete also need a row; printing needs only
    // rows, even when read-only.
    const bool rows = m_model->rowCount() > 0;
    const bool canChange = writable();
    acNeu->setEnabled(canChange);
    for (QAction *action : {acBearbeiten, acKopieren, acLoeschen})
        action->setEnabled(canChange && rows);
    for (QAction *action : {acAlleLoeschen, acMarkierteLoeschen, acMarkierteVerschieben, acImportTbs, acImportSZ4,
                            acImportZwischenablage, acSchnelleingabe, acBereichUmbenennen, acSpeichern})
        action->setEnabled(canChange);
    // Deleting an area needs a concrete area chosen, not the all-item.
    acBereichLoeschen->setEnabled(canChange && m_filter->ChosenArea() != AllItem());
    acDrucken->setEnabled(rows);
    // When read-only, the edit, import and delete menus are disabled as a whole; the file menu
    // stays usable for export and printing.
    for (QMenu *menu : {mnuBearbeiten, mnuImportieren, mnuLoeschen})
        menu->setEnabled(canChange);
}

TKVTextbaustein *TfrmTBTabelle::selectedModule() const
{
    // currentIndex has row -1 when nothing is selected; callers check the result for null.
    return m_model->ModuleAt(tbBausteine->currentIndex().row());
}

bool TfrmTBTabelle::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl-click toggles the star of the module under the cursor and consumes the press, so the
    // selection does not move. Plain clicks, and clicks that find no module, pass on.
    if (watched == tbBausteine->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const TKVTextbaustein *module = m_model->ModuleAt(tbBausteine->rowAt(mouse->position().toPoint().y()));
        if (mouse->modifiers() & Qt::ControlModifier && module) {
            m_model->SetFlagged(module, !m_model->IsFlagged(module));
            return true;
        }
    }
    // Keys that listKeyPressed handles are consumed; the rest reach the table for navigation.
    if (watched == tbBausteine && event->type() == QEvent::KeyPress && listKeyPressed(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

// A digit chooses the level, Del deletes, Enter or a typed character opens the module.
bool TfrmTBTabelle::listKeyPressed(QKeyEvent *key)
{
    // Del goes through acLoeschen, so it asks first and does nothing while the command is
    // disabled.
    if (key->key() == Qt::Key_Delete) {
        acLoeschen->trigger();
        return true;
    }
    const QString text = key->text();
    // Digits are printable, so they are tested before the open-editor case: typing 5 calls
    // SetLevel(5), and typing 0 calls SetLevel(0).
    if (text.size() == 1 && text[0].isDigit()) {
        m_filter->SetLevel(text[0].digitValue());
        return true;
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Any other single printable character, such as a, opens the editor as Enter does. Arrows and
    // other keys without text return false.
    if (enter || (text.size() == 1 && text[0].isPrint())) {
        acBearbeiten->trigger();
        return true;
    }
    return false;
}

// Preset from the filter's current area and level, so the new module starts in the group being
// viewed.
void TfrmTBTabelle::newModule()
{
    if (!allowed())
        return;
    TKVTextbaustein preset;
    preset.Area = m_collection.CurrentArea;
    preset.Level = m_collection.CurrentLevel;
    addModule(preset);
}

// Copies text, area and level but not the code, so the copy needs a new code in the editor.
void TfrmTBTabelle::copyModule()
{
    const TKVTextbaustein *selected = selectedModule();
    if (!selected || !allowed())
        return;
    TKVTextbaustein preset;
    preset.Text = selected->Text;
    preset.Area = selected->Area;
    preset.Level = selected->Level;
    addModule(preset);
}

// AddOrReplace overwrites any module that already has the entered code. The filter then moves to
// the entered area and level so the new module is listed. Its row is found by code after
// SortModules, because sorting moves it.
void TfrmTBTabelle::addModule(const TKVTextbaustein &preset)
{
    TfrmTBEditEx dialog(QStringLiteral("Neuen Textbaustein anlegen"), m_collection.Areas(), this);
    dialog.SetModule(preset);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TKVTextbaustein entered = dialog.Module();
    m_collection.AddOrReplace(entered.Code, entered.Text, entered.Level, entered.Area);
    m_collection.RebuildAreaList();
    m_collection.CurrentArea = entered.Area;
    m_collection.CurrentLevel = entered.Level;
    m_collection.SortModules();
    refill(&m_collection.Module(m_collection.IndexOfCode(entered.Code)));
}

void TfrmTBTabelle::editModule()
{
    TKVTextbaustein *module = selectedModule();
    if (!module || !allowed())
        return;
    TfrmTBEditEx dialog(QStringLiteral("Textbaustein ändern"), m_collection.Areas(), this);
    dialog.SetModule(*module);
    // The check accepts codes that no other module uses, so this module keeping its own code
    // passes.
    dialog.SetSaveCheck([this, module](const TKVTextbaustein &entered) {
        return CodeIsFreeFor(m_collection, entered.Code, module);
    });
    if (dialog.exec() != QDialog::Accepted)
        return;
    *module = dialog.Module();
    // The module is changed in place. The area list and the filter reload because the area may be
    // new, and only this row is redrawn.
    m_collection.RebuildAreaList();
    m_filter->Reload();
    m_model->ModuleChanged(m_model->RowOf(module));
}

void TfrmTBTabelle::deleteModule()
{
    removeModule(true);
}

// When ask is false the question is skipped; the password check runs either way.
void TfrmTBTabelle::removeModule(bool ask)
{
    const TKVTextbaustein *module = selectedModule();
    if (!module || !allowed())
        return;
    if (ask) {
        KVPrompt().beep();
        // Only Yes deletes; No, or closing the question, keeps the module.
        if (KVPrompt().question(QStringLiteral("Möchten Sie den Baustein \"") + module->Code
                                    + QStringLiteral("\" wirklich löschen?"),
                                TKVButtons::YesNo, QStringLiteral("Textbausteine"))
            != TKVAnswer::Yes)
            return;
    }
    // refill without a module selects the first row after the deletion.
    m_collection.Delete(m_collection.IndexOfModule(module));
    refill();
}

void TfrmTBTabelle::deleteMarked()
{
    if (!allowed())
        return;
    if (!confirmed(taskDialog(QString(), TKVPromptIcon::Question, QStringLiteral("Markierte Textbausteine löschen?"),
                              QStringLiteral("<b>Möchten Sie alle mit einem gelben Stern markierten Bausteine löschen?</b>")
                                  + kMarkHint,
                              {QStringLiteral("Textbausteine löschen"), QStringLiteral("Abbrechen")})))
        return;
    // The index is looked up anew for each module, since every Delete shifts the modules after it.
    for (const TKVTextbaustein *module : m_model->FlaggedModules())
        m_collection.Delete(m_collection.IndexOfModule(module));
    refill();
}

void TfrmTBTabelle::moveMarked()
{
    if (!allowed())
        return;
    if (!confirmed(taskDialog(QString(), TKVPromptIcon::Question,
                              QStringLiteral("Textbausteine in anderen Fachbereich verschieben?"),
                              QStringLiteral("<b>Möchten Sie alle mit einem gelben Stern markierten Bausteine einem "
                                             "anderen Fachbereich zuordnen?</b>")
                                  + kMarkHint,
                              {QStringLiteral("Textbausteine verschieben"), QStringLiteral("Abbrechen")})))
        return;
    // Trimmed, so blanks alone count as no input and cancel the move.
    const QString area = KVPrompt()
                             .askText(QStringLiteral("Textbausteine in anderen Fachbereich verschieben"),
                                      QStringLiteral("Neuer Fachbereich (Kürzel)"))
                             .trimmed();
    if (area.isEmpty())
        return;
    // The modules are changed in place. The filter follows them to the new area so they stay in
    // view, and the area list gains that area.
    for (TKVTextbaustein *module : m_model->FlaggedModules())
        module->Area = area;
    m_collection.CurrentArea = area;
    m_collection.RebuildAreaList();
    refill();
}

void TfrmTBTabelle::deleteAll()
{
    // The password comes first; confirmDeleteAll is shared with deleteArea.
    if (allowed())
        confirmDeleteAll();
}

void TfrmTBTabelle::confirmDeleteAll()
{
    // Default button index 1 is Abbrechen and the dialog beeps, so Enter alone does not delete.
    if (!confirmed(taskDialog(QString(), TKVPromptIcon::Warning, QStringLiteral("Alle Textbausteine wirklich löschen ?"),
            QStringLiteral("Durch Ausführen dieser Funktion wird die komplette Textbausteinsammlung gelöscht.<br><br>"
                           "Sie können danach neue Bausteine eingeben oder über \"Datei>Textbausteine importieren\" "
                           "Bausteine aus einer Textbausteindatei einlesen.<br><br>Wenn Sie die aktuelle "
                           "Bausteinsammlung erhalten möchten, können Sie diese vorher über \"Datei>Textbausteine "
                           "exportieren\" in eine eigene Textbausteindatei speichern."),
            {QStringLiteral("Alle Textbausteine löschen"), QStringLiteral("Abbrechen")}, 1, true)))
        return;
    // Sorting and the area rebuild follow, as after any other change to the collection.
    m_collection.Clear();
    m_collection.SortModules();
    m_collection.RebuildAreaList();
    refill();
}

void TfrmTBTabelle::deleteArea()
{
    if (!allowed())
        return;
    const QString area = m_filter->ChosenArea();
    // Compared in upper case, so the all-item written in any case runs the full deletion with its
    // own warning.
    if (area.toUpper() == AllItem().toUpper()) {
        confirmDeleteAll();
        return;
    }
    // Here the first button is the default and the dialog beeps; the area name is HTML-escaped for
    // the rich text.
    if (!confirmed(taskDialog(QString(), TKVPromptIcon::Warning,
                              QStringLiteral("Textbausteine des ausgewählten Fachbereichs löschen ?"),
                              QStringLiteral("Alle Textbausteine des Fachbereichs <B>\"") + area.toHtmlEscaped()
                                  + QStringLiteral("\"</B> werden gelöscht."),
                              {QStringLiteral("Textbausteine löschen"), QStringLiteral("Abbrechen")}, 0, true)))
        return;
    // The save inside may report a failure while the list is still on screen.
    m_model->Release();
    // DeleteArea returns a save result, which ReportSaveResult shows.
    ReportSaveResult(m_collection.DeleteArea(area));
    refill();
}

void TfrmTBTabelle::importTbs()
{
    if (!allowed())
        return;
    const QString addModules = QStringLiteral("A Textbausteine hinzufügen");
    const QString replaceModules = QStringLiteral("B Textbausteine ersetzen");
    const QString way = KVPrompt().taskDialog(taskDialog(
        QString(), TKVPromptIcon::Information, QStringLiteral("Hinweis: \"Textbausteindatei importieren\""),
        QStringLiteral(
            "Mit dieser Funktion können Sie Textbausteine aus einer Textbausteindatei (Dateiendung *.tbs) in die aktuelle "
            "Textbausteinsammlung des Programms einfügen. Sie haben dabei zwei Möglichkeiten:<br><br><B>A Textbausteine "
            "hinzufügen:</B><br><br>Die Textbausteine aus der Datei werden zusätzlich zu den bereits vorhandenen in die "
            "Textbausteinsammlung eingefügt. Falls Bausteine mit gleichem Kürzel darin bereits vorhanden sind, werden "
            "diese durch die Version aus der Textbausteindatei ersetzt.<br><br><B>B Textbausteine ersetzen:</B><br><br>"
            "Die vorhandenen Textbausteine werden komplett gelöscht und dann durch die Bausteine aus der "
            "Textbausteindatei ersetzt. Wenn Sie die aktuelle Bausteinsammlung erhalten möchten, müssen Sie diese vorher "
            "in eine eigene Textbausteindatei speichern.<br><br>Eigene Textbausteindateien lassen sich über die Funktion "
            "\"Textbausteindateine exportieren\" erzeugen."),
        {addModules, replaceModules, QStringLiteral("Abbrechen")}));
    // The chosen caption decides; the cancel button, or closing the dialog, returns.
    if (way != addModules && way != replaceModules)
        return;
    const QString fileName = KVPrompt().openFileName(QStringLiteral("Textbausteindatei laden"),
                                                     SpecialFolder(TKVSpecialFolder::Documents),
                                                     QStringLiteral("Textbausteindatei (*.tbs)"));
    if (fileName.isEmpty())
        return;
    // The import merges into the collection's own file, which a new school does not have yet.
    if (!QFileInfo::exists(m_collection.FileName()) && !SaveCollection(m_collection))
        return;
    // Replacing releases the model and clears its stars first, since the stars are kept per module
    // and the replaced modules go.
    const bool replace = way == replaceModules;
    if (replace) {
        // The modules go while the import's message is on screen, and new ones take their place.
        m_model->Release();
        m_model->ClearFlags();
    }
    m_collection.ImportFromFile(fileName, true, replace);
    m_collection.RebuildAreaList();
    // After either way the area list is rebuilt for areas from the file, and the level filter is
    // reset to 0.
    m_collection.CurrentLevel = 0;
    refill();
}

void TfrmTBTabelle::importOldModules()
{
    if (!allowed())
        return;
    // Opens in a fixed folder; a name of a file that does not exist counts as cancel.
    const QString fileName = KVPrompt().openFileName(QStringLiteral("Textbausteindatei SZ4 öffnen"),
                                                     QStringLiteral("c:\\zeugnis\\zdaten"),
                                                     QStringLiteral("Textbausteindatei SZ4 (*.t*)"));
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    // The wait cursor covers only the import and is restored before any message.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool imported = ImportOldModuleFile(m_collection, fileName);
    QApplication::restoreOverrideCursor();
    // A false result means no valid modules were found; nothing else changes.
    if (!imported) {
        KVPrompt().beep();
        KVPrompt().message(QStringLiteral("Die ausgewählte Datei enthält keine gültigen Textbausteine."));
        return;
    }
    // Sorted, and the level filter reset, so the imported modules are listed before the success
    // message.
    m_collection.SortModules();
    m_collection.RebuildAreaList();
    m_collection.CurrentLevel = 0;
    refill();
    KVPrompt().message(QStringLiteral("Textbausteine wurden hinzugefügt."));
}

void TfrmTBTabelle::showExchangeInfo()
{
    // Information only; the collection is not touched.
    KVPrompt().taskDialog(taskDialog(
        KVProg().ProductName, TKVPromptIcon::Information, QStringLiteral("Textbausteine aus anderen KVS-Programmen"),
        QStringLiteral("Die KVS-Programme (zum Beispiel die Zeugnisprogramme) speichern ihre Textbausteine im selben "
                       "Dateiformat. Sie können deshalb Textbausteine zwischen den Programmen austauschen:<br><br>"
                       "1. Im anderen Programm die Textbausteine in eine Textbausteindatei (*.tbs) exportieren.<br>"
                       "2. Hier über <i>Datei>Textbausteine importieren>Textbausteine aus Textbausteindatei (*.tbs) "
                       "einfügen...</i> diese Datei einlesen.<br><br>"
                       "Umgekehrt lassen sich die Bausteine dieses Programms über <i>Datei>Textbausteine "
                       "exportieren</i> in eine Datei speichern und in den anderen Programmen einlesen."),
        {QStringLiteral("OK")}));
}

void TfrmTBTabelle::showDownloadInfo()
{
    // The website appears both as the link target and as its text.
    KVPrompt().taskDialog(taskDialog(
        KVProg().ProductName, TKVPromptIcon::Information, QStringLiteral("Textbausteine zum Download"),
        QStringLiteral("Fertige Textbausteinsammlungen finden Sie im Download-Bereich unserer Internetseite:<br><br>"
                       "<a href=\"")
            + MakerWebsite() + QStringLiteral("\">") + MakerWebsite()
            + QStringLiteral("</a><br><br>Speichern Sie die Textbausteindatei (*.tbs) auf Ihrem Rechner und lesen Sie "
                             "sie über <i>Datei>Textbausteine importieren</i> ein."),
        {QStringLiteral("OK")}));
}

void TfrmTBTabelle::quickEntry()
{
    if (!allowed())
        return;
    // Both the clipboard import and the quick-entry command end here. QuickEntry may add areas, so
    // the area list is rebuilt before refilling.
    QuickEntry(m_collection, this);
    m_collection.RebuildAreaList();
    refill();
}

void TfrmTBTabelle::exportModules()
{
    // No password check, since export leaves the collection unchanged. Area gives the all-item
    // text and Level gives 0 for all.
    TfrmTBSaveFachbereich dialog(m_collection, this);
    if (dialog.exec() == QDialog::Accepted)
        ReportSaveResult(m_collection.ExportSubset(dialog.Area(), dialog.Level(), dialog.FileName()));
}

void TfrmTBTabelle::renameArea()
{
    if (!allowed())
        return;
    // The dialog starts from the area chosen in the filter.
    TfrmBereichRename dialog(m_collection.Areas(), m_filter->ChosenArea(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_collection.RenameArea(dialog.OldName(), dialog.NewName());
    // A filter on the old name follows it.
    if (m_collection.CurrentArea == dialog.OldName())
        m_collection.CurrentArea = dialog.NewName();
    // Saved at once after the rename, before the sort and the refill.
    SaveCollection(m_collection);
    m_collection.SortModules();
    // selectedModule is read before refill runs, and refill asks for that module's row, falling
    // back to row 0.
    refill(selectedModule());
}

void TfrmTBTabelle::printList()
{
    const QString area = m_filter->ChosenArea();
    // ShowModuleList reads the collection's current area, so the chosen area is put there, with
    // the all-item as an empty string.
    m_collection.CurrentArea = area == AllItem() ? QString() : area;
    ShowModuleList(m_collection, this);
    // The preview's filter bar shares the collection's area and level, so the table is refilled
    // for whatever it changed.
    refill(selectedModule());
}

void TfrmTBTabelle::save()
{
    // The message confirms only a successful save.
    if (SaveCollection(m_collection))
        KVPrompt().message(QStringLiteral("Die Textbausteinsammlung wurde gespeichert.\rSie können das "
                                          "Textbausteinfenster jetzt schließen."));
}

void TfrmTBTabelle::showHelp()
{
    ShowHelpDocument(QStringLiteral("RFT_InfoTextbausteine"), QStringLiteral(" Hilfe"), this);
}

void EditCollection(QWidget *placingForm)
{
    TKVTextbausteine &collection = KVTextbausteine();
    // The editor opens over placingForm, else over the active window, taking that window's
    // geometry.
    QWidget *over = placingForm ? placingForm : QApplication::activeWindow();
    {
        // Inner scope: the editor is destroyed before the collection is sorted and saved.
        TfrmTBTabelle editor(collection, over);
        if (over)
            editor.setGeometry(over->geometry());
        editor.exec();
    }
    // A read-only school could not be changed, and its folder may not be writable.
    if (KVProg().ReadOnly)
        return;
    // Every way of closing the editor, Beenden or the window's close button, leads here and saves
    // when the program is writable.
    collection.SortModules();
    SaveCollection(collection);
}
