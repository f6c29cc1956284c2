// The text-module dialogs as a user drives them: editor, module dialogs,
// pickers, code entry, quick entry, export, area rename, list preview, help.

#include "KVScriptedPrompts.h"
#include "KVTestFiles.h"

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "model/kvSchueler.h"
#include "textmodules/KVTBInsertTarget.h"
#include "textmodules/KVTBListModel.h"
#include "textmodules/KVTbsFormat.h"
#include "textmodules/KVTextbau.h"
#include "textmodules/fBereichRename.h"
#include "textmodules/fKVRTFMessageWPT.h"
#include "textmodules/fTBEdit.h"
#include "textmodules/fTBEditEx.h"
#include "textmodules/fTBImportTabelle.h"
#include "textmodules/fTBNummer.h"
#include "textmodules/fTBPreviewFR.h"
#include "textmodules/fTBSaveFachbereich.h"
#include "textmodules/fTBSelect.h"
#include "textmodules/fTBSelectWPT.h"
#include "textmodules/fTBTabelle.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

// Sorted as the editor sorts: vgs, AV1, AV3, AV3b, bm1, SV3.
const std::vector<TKVTextbaustein> kModules = {
    {"SV3", "Sozialverhalten drei.", "SV", 3},
    {"vgs", QStringLiteral("Verlässliche Grundschule"), "", 0},
    {"AV3", "Arbeitsverhalten drei.", "AV", 3},
    {"AV1", "Arbeitsverhalten eins.", "AV", 1, 3, 4},
    {"AV3b", "Arbeitsverhalten drei b.", "AV", 3},
    {"bm1", QStringLiteral("<Schülervorname> macht Hausaufgaben."), "BM", 0},
};

// Decodes a .tbs file into its modules; a file that DecodeTbs rejects yields an empty list, so the
// following size or content check fails instead of the test stopping.
std::vector<TKVTextbaustein> modulesInFile(const QString &fileName)
{
    return DecodeTbs(readFile(fileName)).value_or(std::vector<TKVTextbaustein>{});
}

// Lists the codes in collection order, so one comparison checks both which modules remain and how
// they are sorted.
QStringList codesOf(const TKVTextbausteine &collection)
{
    QStringList codes;
    for (int i = 0; i < collection.Count(); ++i)
        codes.append(collection.Module(i).Code);
    return codes;
}

// Reads the codes as the view's model presents them after its filter; the editor keeps codes in
// column 0, the pickers in column 1 behind the check column.
QStringList listedCodes(QTableView *view, int codeColumn)
{
    QStringList codes;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        codes.append(view->model()->index(row, codeColumn).data().toString());
    return codes;
}

// Calls act with the next modal dialog once it is on screen. A dialog that
// act leaves open (a failed check returned early) is closed, so the test ends.
void onModal(std::function<void(QWidget *)> act)
{
    // The timer is parented to qApp so it outlives this call and keeps polling inside the event
    // loop of the dialog's exec(), which blocks the caller; onModal must therefore be armed before
    // the call that opens the dialog.
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget *dialog = QApplication::activeModalWidget();
        // Polls again while no modal widget is on screen yet.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before act runs, so a nested event loop inside act, such as a prompt, cannot
        // fire this timer and run act a second time.
        timer->stop();
        timer->deleteLater();
        act(dialog);
        // A failed QCOMPARE or QVERIFY inside act returns early and leaves the dialog open;
        // closing it lets exec() return.
        if (dialog->isVisible())
            dialog->close();
        // A changed module dialog asks first; unanswered, it stays open.
        if (auto *modal = qobject_cast<QDialog *>(dialog); modal && modal->isVisible())
            modal->done(QDialog::Rejected);
    });
    timer->start();
}

// Chooses the entry of the next popup menu that has the caption.
void onPopupChoose(const QString &caption)
{
    // Polls like onModal until a QMenu is the active popup, so it must be armed before the menu
    // opens; if several entries match, the last one becomes active, and Return triggers the active
    // entry.
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, caption] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        timer->deleteLater();
        for (QAction *action : menu->actions())
            if (action->text() == caption)
                menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
        menu->close();
    });
    timer->start();
}

// qFatal stops the whole run and names the missing object, rather than leaving a null pointer to
// crash later.
template <typename T>
T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Password store that reports an administrator password and accepts only geheim; everything else
// comes from TKVNoPasswords.
class AdminPassword : public TKVNoPasswords
{
public:
    bool HasAdminPassword() const override { return true; }
    bool MatchesAdminPassword(const QString &typed) const override { return typed == QLatin1String("geheim"); }
};

// Insertion target over a QPlainTextEdit: text goes in at the edit's cursor, and focused counts
// FocusEditor calls, so a test can check that the picker hands focus back once per insertion.
class PlainTextTarget : public TKVTBInsertTarget
{
public:
    void InsertModuleText(const QString &text) override { edit.insertPlainText(text); }
    void FocusEditor() override { ++focused; }
    QPlainTextEdit edit;
    int focused = 0;
};

} // namespace

// Each test function gets a new temporary folder and TKVProg; the module collection is built
// lazily by collection(), and cleanup drops it together with the global pupil, which several tests
// fill.
class TestTBDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void codeEntryJoinsCodesWithPlus();
    void pickerReturnsCheckedCodesInListOrder();
    void pickerDoubleClickAddsTheRowToTheChecked();
    void pickerFiltersByAreaAndLevel();
    void pickerWindowInsertsExpandedTextIntoItsTarget();

    void editorRefusesChangesWithoutAdminPassword();
    void editorCreatesModuleWithCurrentFilterPreset();
    void editorRefusesCodeOfAnotherModule();
    void editorDeletesOneModule();
    void editorDeletesAndMovesMarkedModules();
    void editorDeletesAreaOrAll();
    void editorImportsTbsFiles();
    void editorImportsOldModuleFile();
    void editorExportsAndRenamesArea();
    void editCollectionSortsAndSaves();
    void readOnlySchoolCannotChangeModules();

    void moduleDialogsNeedCodeAndTextAndKeepFontSize();
    void smallModuleDialogEditsCurrentModule();
    void escapeAtAChangedModuleAsksFirst();
    void quickEntryTakesOverTheTable();
    void quickEntryFindsColumnsByCaption();
    void previewShowsCountsAndWritesPdf();
    void helpViewerShowsTheDocument();

private:
    QString path(const QString &name) const { return JoinPath(m_dir->path(), name); }
    // A collection on disk with the modules above, loaded.
    TKVTextbausteine &collection();

    // Replaced in init; QTemporaryDir removes its folder when destroyed, so the previous test's
    // files go with it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TKVProg> m_prog;
    // Empty until collection() first runs in a test; cleanup resets it so the next test starts
    // from kModules again.
    std::unique_ptr<TKVTextbausteine> m_collection;
};

void TestTBDialogs::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_prog = std::make_unique<TKVProg>(path("program/laufbahnempfehlung"));
}

void TestTBDialogs::cleanup()
{
    // The pupil record is global and tests set its first name, so it is cleared to keep later
    // expansions from seeing it.
    KVSchueler().ClearPupil();
    m_collection.reset();
    m_prog.reset();
}

// Writes kModules unsorted, loads them, then sorts and rebuilds the area list, so views list vgs,
// AV1, AV3, AV3b, bm1, SV3; the file on disk stays unsorted, which
// readOnlySchoolCannotChangeModules relies on.
TKVTextbausteine &TestTBDialogs::collection()
{
    if (!m_collection) {
        writeFile(path("textbausteine.tbs"), EncodeTbs(kModules));
        m_collection = std::make_unique<TKVTextbausteine>(path("textbausteine.tbs"));
        m_collection->Load();
        m_collection->SortModules();
        m_collection->RebuildAreaList();
    }
    return *m_collection;
}

// The code field turns every blank and punctuation mark it gets into one plus: after AV1+SV2,
// typing !a,b.c/d-e*f+g yields +a+b+c+d+e+f+g, the ! giving the plus before a.
void TestTBDialogs::codeEntryJoinsCodesWithPlus()
{
    TfrmTBNummer entry;
    entry.show();
    QLineEdit *edKuerzel = child<QLineEdit>(&entry, "edKuerzel");
    // OK stays disabled while the field is empty.
    QVERIFY(!child<QPushButton>(&entry, "btOK")->isEnabled());
    QTest::keyClicks(edKuerzel, "AV1 SV2");
    QCOMPARE(edKuerzel->text(), QStringLiteral("AV1+SV2"));
    QTest::keyClicks(edKuerzel, "!a,b.c/d-e*f+g");
    QCOMPARE(edKuerzel->text(), QStringLiteral("AV1+SV2+a+b+c+d+e+f+g"));

    // Enter becomes one more "+" and confirms: the inserted text ends with a blank.
    onModal([](QWidget *dialog) {
        QTest::keyClicks(child<QLineEdit>(dialog, "edKuerzel"), "AV1 SV3");
        QTest::keyClick(child<QLineEdit>(dialog, "edKuerzel"), Qt::Key_Return);
    });
    // EnterCodes returns the joined codes and the module texts, each text followed by a blank,
    // hence the trailing + and the final blank.
    const TKVTBChoice choice = EnterCodes(collection());
    QCOMPARE(choice.codes, QStringLiteral("AV1+SV3+"));
    QCOMPARE(choice.text, QStringLiteral("Arbeitsverhalten eins. Sozialverhalten drei. "));

    // Enter or a separator in the empty field neither joins nor confirms: nothing is inserted.
    onModal([](QWidget *dialog) {
        auto *codes = child<QLineEdit>(dialog, "edKuerzel");
        QTest::keyClick(codes, Qt::Key_Return);
        QTest::keyClicks(codes, " ");
        QCOMPARE(codes->text(), QString());
        QVERIFY(dialog->isVisible());
        // The dialog stays open after Return in an empty field, so it has to be rejected to let
        // EnterCodes return.
        static_cast<QDialog *>(dialog)->reject();
    });
    const TKVTBChoice nothing = EnterCodes(collection());
    QVERIFY(nothing.codes.isEmpty() && nothing.text.isEmpty());
}

// Rows follow the sorted collection; column 0 holds the check box with header M, and column 3
// shows area and level, AV.1 for AV1 in row 1.
void TestTBDialogs::pickerReturnsCheckedCodesInListOrder()
{
    TfrmTBSelect picker(collection());
    picker.show();
    QTableView *list = child<QTableView>(&picker, "tbBausteine");
    QCOMPARE(listedCodes(list, 1), QStringList({"vgs", "AV1", "AV3", "AV3b", "bm1", "SV3"}));
    QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("M"));
    QCOMPARE(list->model()->index(1, 3).data().toString(), QStringLiteral("AV.1"));
    // Checks SV3 in row 5 before AV1 in row 1; Codes() still lists them in row order.
    list->model()->setData(list->model()->index(5, 0), Qt::Checked, Qt::CheckStateRole);
    list->model()->setData(list->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    child<QPushButton>(&picker, "btUebernehmen")->click();
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.Codes(), QStringLiteral("AV1+SV3"));

    // Through PickModules, with and without expansion; nothing checked is no choice.
    KVSchueler().Vorname = QStringLiteral("Anna");
    // Return on a row with nothing checked takes that row; row 4 is bm1.
    const auto pickRow = [](int row) {
        onModal([row](QWidget *dialog) {
            QTableView *view = child<QTableView>(dialog, "tbBausteine");
            view->setCurrentIndex(view->model()->index(row, 1));
            QTest::keyClick(view, Qt::Key_Return);
        });
    };
    pickRow(4);
    // With expansion on, bm1's <Schülervorname> comes from the global pupil set to Anna just
    // above.
    TKVTBChoice choice = PickModules(collection(), true);
    QCOMPARE(choice.codes, QStringLiteral("bm1"));
    QCOMPARE(choice.text, QStringLiteral("Anna macht Hausaufgaben."));
    pickRow(4);
    QCOMPARE(PickModules(collection(), false).text, QStringLiteral("<Schülervorname> macht Hausaufgaben."));
    // Unlike Return, the button with nothing checked takes no row, so the choice is empty.
    onModal([](QWidget *dialog) { child<QPushButton>(dialog, "btUebernehmen")->click(); });
    choice = PickModules(collection(), true);
    QVERIFY(choice.codes.isEmpty() && choice.text.isEmpty());
}

void TestTBDialogs::pickerDoubleClickAddsTheRowToTheChecked()
{
    const auto doubleClickRow = [](TfrmTBSelect &picker, int row) {
        QTableView *list = child<QTableView>(&picker, "tbBausteine");
        // Aims at column 2, away from the check box in column 0.
        const QPoint centre = list->visualRect(list->model()->index(row, 2)).center();
        // A view takes a double click only on the row it was pressed on.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    };
    TfrmTBSelect alone(collection());
    alone.show();
    QVERIFY(QTest::qWaitForWindowExposed(&alone));
    // Row 3 is AV3b; with nothing checked, the double-clicked row alone is the choice.
    doubleClickRow(alone, 3);
    QCOMPARE(alone.Codes(), QStringLiteral("AV3b"));

    TfrmTBSelect withChecked(collection());
    withChecked.show();
    QVERIFY(QTest::qWaitForWindowExposed(&withChecked));
    QTableView *list = child<QTableView>(&withChecked, "tbBausteine");
    // Checks SV3 in row 5 and vgs in row 0; the double-clicked AV3b joins them, and the result
    // follows row order: vgs+AV3b+SV3.
    list->model()->setData(list->model()->index(5, 0), Qt::Checked, Qt::CheckStateRole);
    list->model()->setData(list->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    doubleClickRow(withChecked, 3);
    QCOMPARE(withChecked.Codes(), QStringLiteral("vgs+AV3b+SV3"));
}

void TestTBDialogs::pickerFiltersByAreaAndLevel()
{
    TfrmTBSelect picker(collection());
    picker.show();
    picker.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    QTableView *list = child<QTableView>(&picker, "tbBausteine");
    QComboBox *area = child<QComboBox>(&picker, "cbFachbereich");
    QCOMPARE(area->itemText(0), QStringLiteral("<alle>"));
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // signal is raised by hand to run the picker's filter.
    area->setCurrentIndex(area->findText("AV"));
    emit area->activated(area->currentIndex());
    QCOMPARE(listedCodes(list, 1), QStringList({"AV1", "AV3", "AV3b"}));
    // A set area filter shows as a red label.
    QVERIFY(child<QLabel>(&picker, "lbFachbereich")->styleSheet().contains(QStringLiteral("red")));

    // A digit anywhere in the picker chooses the level.
    list->setFocus();
    // Level 3 within AV leaves AV3 and AV3b, and the picker writes area and level back into the
    // collection.
    QTest::keyClick(list, Qt::Key_3);
    QCOMPARE(listedCodes(list, 1), QStringList({"AV3", "AV3b"}));
    QCOMPARE(child<QSpinBox>(&picker, "seWertungsstufe")->value(), 3);
    QCOMPARE(collection().CurrentArea, QStringLiteral("AV"));
    QCOMPARE(collection().CurrentLevel, 3);
    // A keypad 7 counts too; no AV module has level 7, so the list is empty and OK is disabled.
    QTest::keyClick(list, Qt::Key_7, Qt::KeypadModifier);
    QCOMPARE(listedCodes(list, 1), QStringList());
    QVERIFY(!child<QPushButton>(&picker, "btUebernehmen")->isEnabled());

    // The next picker starts with the filter left by this one.
    TfrmTBSelect next(collection());
    // next is never shown: its combo box and spin box are already preset from the collection's
    // CurrentArea and CurrentLevel.
    QCOMPARE(child<QComboBox>(&next, "cbFachbereich")->currentText(), QStringLiteral("AV"));
    QCOMPARE(child<QSpinBox>(&next, "seWertungsstufe")->value(), 7);
}

void TestTBDialogs::pickerWindowInsertsExpandedTextIntoItsTarget()
{
    // The window picker expands placeholders for the global pupil, so bm1 becomes Jonas macht
    // Hausaufgaben.
    KVSchueler().Vorname = QStringLiteral("Jonas");
    QWidget owner;
    PlainTextTarget target;
    target.edit.setPlainText(QStringLiteral("Anfang. "));
    target.edit.moveCursor(QTextCursor::End);
    // This picker is non-modal and stays on top; it inserts into the TKVTBInsertTarget set below
    // instead of returning a choice.
    TfrmTBSelectWPT picker(collection(), &owner);
    picker.SetTarget(&target);
    picker.show();
    QVERIFY(!picker.isModal());
    QVERIFY(picker.windowFlags() & Qt::WindowStaysOnTopHint);

    QTableView *list = child<QTableView>(&picker, "tbBausteine");
    // The pin keeps the window open after an insertion.
    child<QToolButton>(&picker, "btPin")->setChecked(true);
    // Checks bm1 in row 4 and AV1 in row 1: the texts go in at the cursor in row order, joined by
    // a blank, and the checks are cleared afterwards.
    list->model()->setData(list->model()->index(4, 0), Qt::Checked, Qt::CheckStateRole);
    list->model()->setData(list->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    child<QPushButton>(&picker, "btUebernehmen")->click();
    QCOMPARE(target.edit.toPlainText(), QStringLiteral("Anfang. Arbeitsverhalten eins. Jonas macht Hausaufgaben."));
    // FocusEditor ran once, after the insertion.
    QCOMPARE(target.focused, 1);
    QVERIFY(picker.isVisible());
    QCOMPARE(list->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    // Without the pin the window closes after inserting.
    child<QToolButton>(&picker, "btPin")->setChecked(false);
    list->setCurrentIndex(list->model()->index(0, 1));
    // Enter works like Return; row 0 is vgs, taken because nothing is checked.
    QTest::keyClick(list, Qt::Key_Enter);
    QVERIFY(target.edit.toPlainText().endsWith(QStringLiteral("Verlässliche Grundschule")));
    QVERIFY(!picker.isVisible());

    // Out of sight the window holds no modules, so the collection may be loaded anew.
    QCOMPARE(list->model()->rowCount(), 0);
    // Reloading happens while the picker is hidden; on show it rebuilds its rows with the new
    // filter, so only bm1 in area BM appears.
    collection().Load();
    collection().CurrentArea = "BM";
    picker.show();
    QCOMPARE(listedCodes(list, 1), QStringList({"bm1"}));
}

void TestTBDialogs::editorRefusesChangesWithoutAdminPassword()
{
    // With an administrator password set, each change first asks for it; a wrong answer adds a
    // second prompt saying the password is invalid.
    m_prog->SetPasswordStore(std::make_unique<AdminPassword>());
    // The scope scripts the prompts: answers queued with answer() go in order to the prompts that
    // follow, and shown() records every prompt with its kind, title, instruction, text and
    // buttons.
    TKVPromptScope prompts;
    TfrmTBTabelle editor(collection());
    editor.show();
    prompts->answer("falsch");
    child<QPushButton>(&editor, "btNeu")->click();
    prompts->answer("falsch");
    child<QTableView>(&editor, "tbBausteine")->setCurrentIndex(child<QTableView>(&editor, "tbBausteine")->model()->index(0, 0));
    // Ctrl held skips the delete confirmation, so only the password prompts appear.
    QTest::mouseClick(child<QPushButton>(&editor, "btLoeschen"), Qt::LeftButton, Qt::ControlModifier);

    QCOMPARE(codesOf(collection()), QStringList({"vgs", "AV1", "AV3", "AV3b", "bm1", "SV3"}));
    // Two refused changes, each with a password prompt and an error: 4 prompts, the password ones
    // at 0 and 2.
    QCOMPARE(prompts->shown().size(), 4);
    for (int i : {0, 2}) {
        QCOMPARE(prompts->shown().at(i).kind, QStringLiteral("password"));
        QCOMPARE(prompts->shown().at(i).instruction, QStringLiteral("Administratorkennwort"));
        QCOMPARE(prompts->shown().at(i + 1).instruction, QStringLiteral("Kennwort ungültig"));
    }
    QCOMPARE(prompts->unexpected(), 0);

    // The right password lets the change through, and is not asked for again.
    prompts->clear();
    prompts->answer("geheim");
    // geheim lets vgs, the first row, go; the second delete in the same editor asks no more, so
    // one prompt is recorded.
    QTest::mouseClick(child<QPushButton>(&editor, "btLoeschen"), Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(codesOf(collection()), QStringList({"AV1", "AV3", "AV3b", "bm1", "SV3"}));
    QTest::mouseClick(child<QPushButton>(&editor, "btLoeschen"), Qt::LeftButton, Qt::ControlModifier);
    // Six modules minus the two deleted leaves 4.
    QCOMPARE(collection().Count(), 4);
    QCOMPARE(prompts->shown().size(), 1);
}

void TestTBDialogs::editorCreatesModuleWithCurrentFilterPreset()
{
    // The editor opens with the collection's filter, SV at level 3, which leaves only SV3.
    collection().CurrentArea = "SV";
    collection().CurrentLevel = 3;
    TfrmTBTabelle editor(collection());
    editor.show();
    QTableView *list = child<QTableView>(&editor, "tbBausteine");
    QCOMPARE(listedCodes(list, 0), QStringList({"SV3"}));
    // The count label puts two blanks before the noun and uses the singular for one module.
    QCOMPARE(child<QLabel>(&editor, "lbAnzahl")->text(), QStringLiteral("1  Textbaustein"));

    onModal([](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Neuen Textbaustein anlegen"));
        QCOMPARE(child<QComboBox>(dialog, "cbFachbereich")->currentText(), QStringLiteral("SV"));
        QCOMPARE(child<QComboBox>(dialog, "cbWertungsstufe")->currentText(), QStringLiteral("3"));
        // The blank in IN 2 is dropped, giving the code IN2; area and level are then changed from
        // the preset to IN and level 2.
        QTest::keyClicks(child<QLineEdit>(dialog, "edKuerzel"), "IN 2");
        QTest::keyClicks(child<QPlainTextEdit>(dialog, "edText"), "Interesse.");
        child<QComboBox>(dialog, "cbFachbereich")->setCurrentText("IN");
        child<QComboBox>(dialog, "cbWertungsstufe")->setCurrentIndex(2);
        child<QPushButton>(dialog, "btSpeichern")->click();
    });
    child<QPushButton>(&editor, "btNeu")->click();

    // After saving, the editor's filter follows the new module to IN and level 2, and IN joins the
    // area list.
    QCOMPARE(collection().Module(collection().IndexOfCode("IN2")), TKVTextbaustein({"IN2", "Interesse.", "IN", 2}));
    QCOMPARE(collection().CurrentArea, QStringLiteral("IN"));
    QCOMPARE(collection().CurrentLevel, 2);
    QVERIFY(collection().Areas().contains("IN"));
    QCOMPARE(listedCodes(list, 0), QStringList({"IN2"}));
    QCOMPARE(child<QComboBox>(&editor, "cbFachbereich")->currentText(), QStringLiteral("IN"));

    // A copy takes text, area and level and asks only for a code.
    onModal([](QWidget *dialog) {
        QVERIFY(child<QLineEdit>(dialog, "edKuerzel")->text().isEmpty());
        QCOMPARE(child<QPlainTextEdit>(dialog, "edText")->toPlainText(), QStringLiteral("Interesse."));
        // Save stays disabled until a code is typed.
        QVERIFY(!child<QPushButton>(dialog, "btSpeichern")->isEnabled());
        QTest::keyClicks(child<QLineEdit>(dialog, "edKuerzel"), "IN3");
        child<QPushButton>(dialog, "btSpeichern")->click();
    });
    child<QPushButton>(&editor, "btKopieren")->click();
    // The copy keeps area IN and level 2, so it appears under the same filter.
    QCOMPARE(listedCodes(list, 0), QStringList({"IN2", "IN3"}));
}

void TestTBDialogs::editorRefusesCodeOfAnotherModule()
{
    TKVPromptScope prompts;
    TfrmTBTabelle editor(collection());
    editor.show();
    QTableView *list = child<QTableView>(&editor, "tbBausteine");
    // Row 2 is AV3.
    list->setCurrentIndex(list->model()->index(2, 0));
    // The first module's code is refused like any other; the dialog stays open.
    bool stayedOpen = false;
    onModal([&stayedOpen](QWidget *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Textbaustein ändern"));
        QLineEdit *code = child<QLineEdit>(dialog, "edKuerzel");
        code->setText("vgs");
        child<QPushButton>(dialog, "btSpeichern")->click();
        stayedOpen = dialog->isVisible();
        code->setText("AV3a");
        child<QPlainTextEdit>(dialog, "edText")->setPlainText("Zeile 1\nZeile 2");
        child<QPushButton>(dialog, "btSpeichern")->click();
    });
    // Return on a row opens the change dialog for it.
    QTest::keyClick(list, Qt::Key_Return);

    QVERIFY(stayedOpen);
    // Only the duplicate code prompted; the second save went through.
    QCOMPARE(prompts->shown().size(), 1);
    QCOMPARE(prompts->shown().first().text,
             QStringLiteral("Es ist bereits ein anderer Baustein mit dem Kürzel \"vgs\" vorhanden.\r\n"
                            "Bitte wählen Sie ein neues Kürzel oder Klicken Sie auf Abbrechen."));
    // The new code AV3a still sorts between AV1 and AV3b, so the module stays at index 2, and its
    // newline is stored as CR LF.
    QCOMPARE(collection().Module(2), TKVTextbaustein({"AV3a", "Zeile 1\r\nZeile 2", "AV", 3}));
    QCOMPARE(list->model()->index(2, 0).data().toString(), QStringLiteral("AV3a"));
}

void TestTBDialogs::editorDeletesOneModule()
{
    TKVPromptScope prompts;
    TfrmTBTabelle editor(collection());
    editor.show();
    QTableView *list = child<QTableView>(&editor, "tbBausteine");
    list->setFocus();
    list->setCurrentIndex(list->model()->index(1, 0));

    // Delete asks first: No keeps all 6 modules, Yes removes the current row, AV1.
    prompts->answer("No");
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(collection().Count(), 6);
    prompts->answer("Yes");
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(codesOf(collection()), QStringList({"vgs", "AV3", "AV3b", "bm1", "SV3"}));
    QCOMPARE(prompts->shown().size(), 2);
    QCOMPARE(prompts->shown().at(0).text, QStringLiteral("Möchten Sie den Baustein \"AV1\" wirklich löschen?"));
    QCOMPARE(prompts->shown().at(0).title, QStringLiteral("Textbausteine"));

    // With Ctrl held the delete button does not ask.
    list->setCurrentIndex(list->model()->index(1, 0));
    // Row 1 is now AV3, which goes without a prompt, so the count stays at 2.
    QTest::mouseClick(child<QPushButton>(&editor, "btLoeschen"), Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(codesOf(collection()), QStringList({"vgs", "AV3b", "bm1", "SV3"}));
    QCOMPARE(prompts->shown().size(), 2);
    // Four takes the plural form.
    QCOMPARE(child<QLabel>(&editor, "lbAnzahl")->text(), QStringLiteral("4  Textbausteine"));
}

void TestTBDialogs::editorDeletesAndMovesMarkedModules()
{
    TKVPromptScope prompts;
    TfrmTBTabelle editor(collection());
    editor.show();
    QTableView *list = child<QTableView>(&editor, "tbBausteine");
    // A Ctrl-click toggles a row's mark, the star held in MarkRole, without deleting or editing.
    const auto ctrlClick = [list](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualRect(list->model()->index(row, 1)).center());
    };
    // Rows 1 and 4 are AV1 and bm1; row 5, SV3, is marked and then unmarked.
    ctrlClick(1);
    ctrlClick(4);
    ctrlClick(5);
    ctrlClick(5); // a second click takes the star away
    QVERIFY(list->model()->index(1, 1).data(TKVTBListModel::MarkRole).toBool());
    QVERIFY(!list->model()->index(5, 1).data(TKVTBListModel::MarkRole).toBool());

    // Moving asks to confirm, then for the new area; blanks around ZZ are trimmed.
    prompts->answer("Textbausteine verschieben");
    prompts->answer("  ZZ ");
    child<QAction>(&editor, "acMarkierteVerschieben")->trigger();
    // The move leaves module order alone: indexes 1 and 4 are still AV1 and bm1, and the filter
    // follows to ZZ.
    QCOMPARE(collection().Module(1).Area, QStringLiteral("ZZ"));
    QCOMPARE(collection().Module(4).Area, QStringLiteral("ZZ"));
    QCOMPARE(collection().CurrentArea, QStringLiteral("ZZ"));
    QCOMPARE(listedCodes(list, 0), QStringList({"AV1", "bm1"}));
    QCOMPARE(prompts->shown().at(0).instruction, QStringLiteral("Textbausteine in anderen Fachbereich verschieben?"));
    QCOMPARE(prompts->shown().at(1).kind, QStringLiteral("input"));
    QCOMPARE(prompts->shown().at(1).title, QStringLiteral("Textbausteine in anderen Fachbereich verschieben"));
    QCOMPARE(prompts->shown().at(1).text, QStringLiteral("Neuer Fachbereich (Kürzel)"));

    // The marks survive the move; cancelling keeps all 6, confirming removes the two marked
    // modules.
    prompts->answer("Abbrechen");
    child<QAction>(&editor, "acMarkierteLoeschen")->trigger();
    QCOMPARE(collection().Count(), 6);
    prompts->answer("Textbausteine löschen");
    child<QAction>(&editor, "acMarkierteLoeschen")->trigger();
    QCOMPARE(codesOf(collection()), QStringList({"vgs", "AV3", "AV3b", "SV3"}));
    QCOMPARE(prompts->shown().at(2).instruction, QStringLiteral("Markierte Textbausteine löschen?"));
    QCOMPARE(prompts->shown().at(2).buttons, QStringList({"Textbausteine löschen", "Abbrechen"}));
    // No prompt appeared without a queued answer for it.
    QCOMPARE(prompts->unexpected(), 0);
}

void TestTBDialogs::editorDeletesAreaOrAll()
{
    TKVPromptScope prompts;
    TfrmTBTabelle editor(collection());
    editor.show();
    QAction *deleteArea = child<QAction>(&editor, "acBereichLoeschen");
    // Deleting an area is disabled while the filter shows all areas.
    QVERIFY(!deleteArea->isEnabled());
    QComboBox *area = child<QComboBox>(&editor, "cbFachbereich");
    area->setCurrentIndex(area->findText("AV"));
    emit area->activated(area->currentIndex());
    QVERIFY(deleteArea->isEnabled());

    prompts->answer("Textbausteine löschen");
    // The three AV modules are removed and the collection is written at once, as the file check
    // below shows.
    deleteArea->trigger();
    QCOMPARE(prompts->shown().first().instruction, QStringLiteral("Textbausteine des ausgewählten Fachbereichs löschen ?"));
    QCOMPARE(prompts->shown().first().text, QStringLiteral("Alle Textbausteine des Fachbereichs <B>\"AV\"</B> werden gelöscht."));
    // The area's modules leave the file at once; the others stay.
    QCOMPARE(codesOf(collection()), QStringList({"vgs", "bm1", "SV3"}));
    const std::vector<TKVTextbaustein> saved = modulesInFile(collection().FileName());
    QCOMPARE(saved.size(), std::size_t(3));
    QVERIFY(std::none_of(saved.begin(), saved.end(), [](const TKVTextbaustein &m) { return m.Area == "AV"; }));
    // The filter returns to all areas once its area is gone.
    QCOMPARE(area->currentText(), QStringLiteral("<alle>"));

    // "Abbrechen" is the default of the delete-all question.
    prompts->clear();
    prompts->answer("Abbrechen");
    // The delete-all prompt warns, and Abbrechen leaves all 3 modules.
    child<QAction>(&editor, "acAlleLoeschen")->trigger();
    QCOMPARE(collection().Count(), 3);
    QCOMPARE(prompts->shown().first().instruction, QStringLiteral("Alle Textbausteine wirklich löschen ?"));
    QCOMPARE(prompts->shown().first().icon, TKVPromptIcon::Warning);
    QCOMPARE(prompts->shown().first().buttons, QStringList({"Alle Textbausteine löschen", "Abbrechen"}));
    prompts->answer("Alle Textbausteine löschen");
    child<QAction>(&editor, "acAlleLoeschen")->trigger();
    QCOMPARE(collection().Count(), 0);
    QCOMPARE(child<QLabel>(&editor, "lbAnzahl")->text(), QStringLiteral("0  Textbausteine"));
    // With no module left, editing and printing are disabled.
    QVERIFY(!child<QPushButton>(&editor, "btBearbeiten")->isEnabled());
    QVERIFY(!child<QPushButton>(&editor, "btDrucken")->isEnabled());
}

void TestTBDialogs::editorImportsTbsFiles()
{
    // A school whose collection has never been saved still imports.
    TKVTextbausteine fresh(path("neu/textbausteine.tbs"));
    // fresh's file lies in a folder neu that does not exist yet; import.tbs holds only neu1.
    QVERIFY(writeFile(path("import.tbs"), EncodeTbs({{"neu1", "Neuer Baustein", "SV", 2}})));
    const QByteArray good = EncodeTbs({{"x", "x", "AV"}});
    // Cutting the last 4 bytes gives a file the import reports as having an invalid format.
    QVERIFY(writeFile(path("damaged.tbs"), good.left(good.size() - 4)));

    TKVPromptScope prompts;
    {
        TfrmTBTabelle editor(collection());
        editor.show();
        // Replacing with a damaged file keeps the modules.
        prompts->answer("B Textbausteine ersetzen");
        prompts->answer(path("damaged.tbs"));
        // Import asks add or replace, then for the file, then reports the bad format.
        child<QAction>(&editor, "acImportTbs")->trigger();
        QCOMPARE(collection().Count(), 6);
        QCOMPARE(prompts->shown().at(0).instruction, QStringLiteral("Hinweis: \"Textbausteindatei importieren\""));
        QCOMPARE(prompts->shown().at(0).buttons,
                 QStringList({"A Textbausteine hinzufügen", "B Textbausteine ersetzen", "Abbrechen"}));
        QCOMPARE(prompts->shown().at(1).title, QStringLiteral("Textbausteindatei laden"));
        QCOMPARE(prompts->shown().at(2).text, QStringLiteral("ungültiges Format der Textbausteindatei"));

        // Replace drops all 6 modules, and the editor's list shows the one imported.
        prompts->answer("B Textbausteine ersetzen");
        prompts->answer(path("import.tbs"));
        child<QAction>(&editor, "acImportTbs")->trigger();
        QCOMPARE(codesOf(collection()), QStringList({"neu1"}));
        QCOMPARE(child<QTableView>(&editor, "tbBausteine")->model()->rowCount(), 1);
    }

    prompts->clear();
    // An editor over fresh, whose file was never written; eigen is added after the editor exists.
    TfrmTBTabelle editor(fresh);
    fresh.AddOrReplace("eigen", "Eigener Baustein", 0, "AV");
    prompts->answer("A Textbausteine hinzufügen");
    prompts->answer(path("import.tbs"));
    // Adding keeps eigen and AV1, which is not in import.tbs and so was in fresh before, and
    // writes the collection, so its file now exists.
    child<QAction>(&editor, "acImportTbs")->trigger();
    QVERIFY(fresh.HasCode("neu1") && fresh.HasCode("eigen") && fresh.HasCode("AV1"));
    QVERIFY(QFileInfo::exists(fresh.FileName()));
    // The import leaves CurrentLevel at 0.
    QCOMPARE(fresh.CurrentLevel, 0);
    // The report counts neu1 as new and nothing as updated.
    QCOMPARE(prompts->shown().last().text, QStringLiteral("1  neue(r) Textbaustein(e) eingefügt\r\n"
                                                          "0  vorhandene(r) Textbaustein(e) aktualisiert\r\n"));
}

void TestTBDialogs::editorImportsOldModuleFile()
{
    // An SZ4 file: a header line, one more line and 60 sentences, written as Latin-1 with CR LF.
    QStringList lines = {QStringLiteral("Textbausteine z34-V2"), QStringLiteral("x")};
    for (int i = 0; i < 60; ++i)
        lines.append(QStringLiteral("Satz %1").arg(i));
    QVERIFY(writeFile(path("zeugnis.t34"), lines.join(QStringLiteral("\r\n")).toLatin1()));
    // Without that header the file is refused.
    QVERIFY(writeFile(path("fremd.txt"), "Keine Textbausteine\r\n"));

    TKVPromptScope prompts;
    TfrmTBTabelle editor(collection());
    prompts->answer(path("fremd.txt"));
    // SZ4 import asks only for the file; a refused file adds a second prompt and no module.
    child<QAction>(&editor, "acImportSZ4")->trigger();
    QCOMPARE(collection().Count(), 6);
    QCOMPARE(prompts->shown().at(0).title, QStringLiteral("Textbausteindatei SZ4 öffnen"));
    QCOMPARE(prompts->shown().at(1).text, QStringLiteral("Die ausgewählte Datei enthält keine gültigen Textbausteine."));

    prompts->answer(path("zeugnis.t34"));
    child<QAction>(&editor, "acImportSZ4")->trigger();
    // All 60 sentences are added: 6 + 60 = 66.
    QCOMPARE(collection().Count(), 66);
    QCOMPARE(collection().TextOfCode("061"), QStringLiteral("Satz 59"));
    // The module with code 052 gets area AG, which the area list then offers.
    QCOMPARE(collection().Module(collection().IndexOfCode("052")).Area, QStringLiteral("AG"));
    QVERIFY(collection().Areas().contains("AG"));
    QCOMPARE(prompts->shown().last().text, QStringLiteral("Textbausteine wurden hinzugefügt."));
}

void TestTBDialogs::editorExportsAndRenamesArea()
{
    TKVPromptScope prompts;
    // AV as the current area presets the export dialog.
    collection().CurrentArea = "AV";
    TfrmTBTabelle editor(collection());

    // The export dialog offers the current area; the file name gets its extension.
    prompts->answer(path("export"));
    onModal([](QWidget *dialog) {
        QCOMPARE(child<QComboBox>(dialog, "cbFachbereich")->currentText(), QStringLiteral("AV"));
        // Level index 3 keeps the AV modules of level 3: AV3 and AV3b.
        child<QComboBox>(dialog, "cbWertungsstufe")->setCurrentIndex(3);
        child<QPushButton>(dialog, "btSpeichern")->click();
    });
    child<QAction>(&editor, "acExportieren")->trigger();
    QCOMPARE(prompts->shown().at(0).title, QStringLiteral("Textbausteindatei speichern unter..."));
    // The suggested file name ends in KVS_Textbausteine.tbs.
    QVERIFY(prompts->shown().at(0).text.endsWith(QStringLiteral("KVS_Textbausteine.tbs")));
    const std::vector<TKVTextbaustein> exported = modulesInFile(path("export.tbs"));
    QCOMPARE(exported, std::vector<TKVTextbaustein>({{"AV3", "Arbeitsverhalten drei.", "AV", 3},
                                                     {"AV3b", "Arbeitsverhalten drei b.", "AV", 3}}));

    // Rename: not for "<alle>", not to an empty or the same name; choosing another old name clears the new one.
    TfrmBereichRename rename(collection().Areas(), "<alle>");
    QPushButton *run = child<QPushButton>(&rename, "btAusfuehren");
    QComboBox *oldName = child<QComboBox>(&rename, "cbAlt");
    QLineEdit *newName = child<QLineEdit>(&rename, "edNeu");
    newName->setText("XY");
    QVERIFY(!run->isEnabled());
    oldName->setCurrentIndex(oldName->findText("BM"));
    emit oldName->activated(oldName->currentIndex());
    QVERIFY(newName->text().isEmpty());
    // Blanks are trimmed before comparing, so " BM " counts as the old name BM.
    newName->setText(" BM ");
    QVERIFY(!run->isEnabled());
    newName->setText(" BV ");
    QVERIFY(run->isEnabled());

    onModal([](QWidget *dialog) {
        // The rename dialog opened from the editor presets the current area AV as the old name.
        QCOMPARE(dialog->windowTitle(), QStringLiteral(" Texbausteinsammlung"));
        QCOMPARE(child<QComboBox>(dialog, "cbAlt")->currentText(), QStringLiteral("AV"));
        child<QLineEdit>(dialog, "edNeu")->setText("AB");
        child<QPushButton>(dialog, "btAusfuehren")->click();
    });
    editor.show();
    // All three AV modules become AB, the file is written, and the current area follows.
    child<QAction>(&editor, "acBereichUmbenennen")->trigger();
    const std::vector<TKVTextbaustein> saved = modulesInFile(collection().FileName());
    QCOMPARE(std::count_if(saved.begin(), saved.end(), [](const TKVTextbaustein &m) { return m.Area == "AB"; }), 3);
    QCOMPARE(collection().CurrentArea, QStringLiteral("AB"));
}

void TestTBDialogs::editCollectionSortsAndSaves()
{
    TKVPromptScope prompts;
    // The global collection is pointed at a file in a folder that does not exist yet.
    KVTextbausteine().SetFileName(path("schule/textbausteine.tbs"));
    onModal([](QWidget *editor) {
        QCOMPARE(editor->windowTitle(), QStringLiteral("Textbausteinsammlung bearbeiten - ") + KVProg().ProductName);
        child<QAction>(editor, "acBeenden")->trigger();
    });
    // EditCollection runs the editor modally and returns once acBeenden closes it.
    EditCollection();
    // The default modules were sorted and written to the school's file.
    const std::vector<TKVTextbaustein> saved = modulesInFile(path("schule/textbausteine.tbs"));
    QCOMPARE(saved.size(), std::size_t(12));
    QCOMPARE(saved.front().Code, QStringLiteral("vgs"));
    QCOMPARE(saved.back().Code, QStringLiteral("RS")); // E0RS1 before ES0GY, ES0HS, ES0RS
    QVERIFY(prompts->shown().isEmpty());

    // A file where the folder should be: the save failure is reported.
    QVERIFY(writeFile(path("blockiert"), "x"));
    KVTextbausteine().SetFileName(path("blockiert/textbausteine.tbs"));
    // Leaving at once still makes the editor try to write the collection.
    onModal([](QWidget *editor) { child<QAction>(editor, "acBeenden")->trigger(); });
    EditCollection();
    QCOMPARE(prompts->shown().size(), 1);
    QCOMPARE(prompts->shown().first().text, QStringLiteral("Textbausteine konnten nicht gespeichert werden. "
                                                           "(Textbausteindatei schreibgeschützt oder nicht freigegeben)"));
}

void TestTBDialogs::readOnlySchoolCannotChangeModules()
{
    // In read-only mode the editor must offer no change and write nothing.
    m_prog->ReadOnly = true;
    const QByteArray before = readFile(collection().FileName());
    // The global collection reads the same unsorted file that collection() wrote.
    KVTextbausteine().SetFileName(collection().FileName());
    onModal([](QWidget *editor) {
        QVERIFY(editor->windowTitle().endsWith(QStringLiteral("  (schreibgeschützt)")));
        for (const char *name : {"btNeu", "btBearbeiten", "btKopieren", "btLoeschen", "btSchnelleingabe"})
            QVERIFY2(!child<QPushButton>(editor, name)->isEnabled(), name);
        for (const char *name : {"acSpeichern", "acImportTbs", "acAlleLoeschen", "acBereichUmbenennen"})
            QVERIFY2(!child<QAction>(editor, name)->isEnabled(), name);
        QVERIFY(child<QPushButton>(editor, "btDrucken")->isEnabled());
        QCOMPARE(child<QAction>(editor, "acBeenden")->text(), QStringLiteral("Beenden"));
        // Delete on the list must not remove anything here.
        QTest::keyClick(child<QTableView>(editor, "tbBausteine"), Qt::Key_Delete);
        child<QAction>(editor, "acBeenden")->trigger();
    });
    EditCollection();
    // All 6 modules are still loaded.
    QCOMPARE(KVTextbausteine().Count(), 6);
    // Unsorted on disk before, unsorted after: nothing was written.
    QCOMPARE(readFile(collection().FileName()), before);
}

void TestTBDialogs::moduleDialogsNeedCodeAndTextAndKeepFontSize()
{
    {
        // The larger dialog, with an area list; code and text are both required before Save is
        // enabled.
        TfrmTBEditEx dialog(QStringLiteral("Neuen Textbaustein anlegen"), {"AV", "SV"});
        dialog.show();
        QPushButton *save = child<QPushButton>(&dialog, "btSpeichern");
        QVERIFY(!save->isEnabled());
        // The code field drops the minus and the blank but keeps Ä.
        QTest::keyClicks(child<QLineEdit>(&dialog, "edKuerzel"), QStringLiteral("Ä-1 x"));
        QCOMPARE(child<QLineEdit>(&dialog, "edKuerzel")->text(), QStringLiteral("Ä1x"));
        QVERIFY(!save->isEnabled());
        QTest::keyClicks(child<QPlainTextEdit>(&dialog, "edText"), "Text");
        QVERIFY(save->isEnabled());
        // 10 is this dialog's own default size; changing it resizes the text font at once.
        QCOMPARE(child<QSpinBox>(&dialog, "seSchriftgroesse")->value(), 10);
        child<QSpinBox>(&dialog, "seSchriftgroesse")->setValue(20);
        QCOMPARE(child<QPlainTextEdit>(&dialog, "edText")->font().pointSize(), 20);
        // Confirmed with an empty text, the dialog counts as cancelled.
        child<QPlainTextEdit>(&dialog, "edText")->clear();
        // accept() with an empty text ends as Rejected.
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    {
        // The smaller dialog opens at 20, the size the larger one left, so both share one
        // remembered size.
        TfrmTBEdit dialog({}, false);
        QCOMPARE(child<QSpinBox>(&dialog, "seSchriftgroesse")->value(), 20);
        child<QSpinBox>(&dialog, "seSchriftgroesse")->setValue(30);
        dialog.reject();
    }
    // 30 is outside 11 to 29: each dialog falls back to its own size.
    TfrmTBEditEx large(QString(), {});
    QCOMPARE(child<QSpinBox>(&large, "seSchriftgroesse")->value(), 10);
    TfrmTBEdit small({}, false);
    QCOMPARE(child<QSpinBox>(&small, "seSchriftgroesse")->value(), 14);
}

void TestTBDialogs::smallModuleDialogEditsCurrentModule()
{
    // YearGroupFromText trims blanks and takes whole numbers up to 13; anything else, such as 14,
    // -1 or a word, gives 0.
    QCOMPARE(YearGroupFromText(" 5 "), 5);
    QCOMPARE(YearGroupFromText("13"), 13);
    QCOMPARE(YearGroupFromText("14"), 0);
    QCOMPARE(YearGroupFromText("-1"), 0);
    QCOMPARE(YearGroupFromText("drei"), 0);

    // Without a current module it returns false and opens no dialog.
    QVERIFY(!EditCurrentModule(collection(), true));
    // AV1 covers years 3 to 4 in kModules.
    TKVTextbaustein *av1 = &collection().Module(collection().IndexOfCode("AV1"));
    collection().SetCurrentModule(av1);
    // The small dialog shows the code read-only and hides area and level; only text and years can
    // change.
    onModal([](QWidget *dialog) {
        QVERIFY(child<QLineEdit>(dialog, "edKuerzel")->isReadOnly());
        QVERIFY(child<QComboBox>(dialog, "cbFachbereich")->isHidden());
        QVERIFY(child<QSpinBox>(dialog, "seWertungsstufe")->isHidden());
        QCOMPARE(child<QLineEdit>(dialog, "edVonJahrgang")->text(), QStringLiteral("3"));
        child<QPlainTextEdit>(dialog, "edText")->setPlainText("Neu.");
        // 20 is beyond 13, so the upper year becomes 0 in the saved module.
        child<QLineEdit>(dialog, "edBisJahrgang")->setText("20");
        child<QPushButton>(dialog, "btSpeichern")->click();
    });
    // Saving returns true and sets the filter to the module's area and level.
    QVERIFY(EditCurrentModule(collection(), true));
    QCOMPARE(*av1, TKVTextbaustein({"AV1", "Neu.", "AV", 1, 3, 0}));
    QCOMPARE(collection().CurrentArea, QStringLiteral("AV"));
    QCOMPARE(collection().CurrentLevel, 1);

    onModal([](QWidget *dialog) { child<QPushButton>(dialog, "btAbbrechen")->click(); });
    // Cancel gives false.
    QVERIFY(!EditCurrentModule(collection(), false));
}

void TestTBDialogs::escapeAtAChangedModuleAsksFirst()
{
    TKVPromptScope prompts;
    TfrmTBEditEx dialog(QStringLiteral("Textbaustein ändern"), {"AV", "SV"});
    // kModules[2] is AV3 in the unsorted vector.
    dialog.SetModule(kModules[2]);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape); // nothing changed: closes without a question
    QVERIFY(!dialog.isVisible());
    QVERIFY(prompts->shown().isEmpty());

    dialog.show();
    auto *text = child<QPlainTextEdit>(&dialog, "edText");
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, " Mehr.");
    // Cancel at the save question keeps the dialog open with its changed text.
    prompts->answer("Cancel"); // Esc at the question
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QCOMPARE(text->toPlainText(), QStringLiteral("Arbeitsverhalten drei. Mehr."));
    QCOMPARE(prompts->shown().last().text, QStringLiteral("Möchten Sie die Änderungen am Textbaustein speichern?"));
    QCOMPARE(prompts->shown().last().buttons, QStringList({"Ja", "Nein", "Abbrechen"}));

    // Yes at the close box saves: the result is Accepted with the new text.
    prompts->answer("Yes");
    dialog.close(); // the close box
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Module().Text, QStringLiteral("Arbeitsverhalten drei. Mehr."));

    dialog.show();
    // No discards the change and ends as Rejected; pendingAnswers of 0 shows each queued answer
    // was used.
    prompts->answer("No");
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(prompts->pendingAnswers(), 0);
}

void TestTBDialogs::quickEntryTakesOverTheTable()
{
    TKVPromptScope prompts;
    TKVTextbausteine &modules = collection();
    TfrmTBImportTabelle quickEntry(modules);
    quickEntry.show();
    QTableWidget *table = child<QTableWidget>(&quickEntry, "tbImport");
    // Quick entry opens with 100 empty rows and four captioned columns.
    QCOMPARE(table->rowCount(), 100);
    QStringList captions;
    for (int column = 0; column < 4; ++column)
        captions.append(table->horizontalHeaderItem(column)->text());
    QCOMPARE(captions, QStringList({"Kürzel", "Bereich", "Text", "Wertung"}));

    // Typing a code into a row without area presets the area typed last.
    table->setItem(0, 1, new QTableWidgetItem("AG"));
    table->setItem(1, 0, new QTableWidgetItem("ag2"));
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("AG"));

    // Pasted rows use tabs between columns and bracketed names: [Vorname] becomes
    // <Schülervorname>, [Folgeklasse] becomes <SchülerNeueStufe>, and any other bracket pair
    // becomes a placeholder group.
    QGuiApplication::clipboard()->setText(QStringLiteral("AV1\tAV\t[Vorname] arbeitet [gut/gerne].\t7\r\n"
                                                         "neu\t\tNeu in [Folgeklasse].\tdrei\r\n"
                                                         "leer\tBM\t\t1\r\n"));
    // Pasting starts at the current cell, row 2, after a confirmation.
    table->setCurrentCell(2, 0);
    prompts->answer("Inhalt aus Zwischenablage übernehmen");
    child<QPushButton>(&quickEntry, "btZwischenablage")->click();
    QCOMPARE(table->item(2, 2)->text(), QStringLiteral("<Schülervorname> arbeitet <gut/gerne>."));
    QCOMPARE(table->item(3, 2)->text(), QStringLiteral("Neu in <SchülerNeueStufe>."));
    QCOMPARE(prompts->shown().at(0).instruction, QStringLiteral("Texbausteine aus der Zwischenablage einfügen?"));

    // Abbrechen at the take-over question adds nothing.
    prompts->answer("Abbrechen");
    child<QPushButton>(&quickEntry, "btUebernehmen")->click();
    QVERIFY(!modules.HasCode("neu"));
    // Übernehmen at the same question takes the table over into the collection.
    prompts->answer("Übernehmen");
    child<QPushButton>(&quickEntry, "btUebernehmen")->click();
    QCOMPARE(prompts->shown().at(1).title, QStringLiteral("Textbausteinimport"));
    QCOMPARE(prompts->shown().at(1).instruction, QStringLiteral("Texbausteine übernehmen?"));
    // ag2 has no text and leer neither: both are left out; AV1 is replaced.
    QCOMPARE(modules.Count(), 7);
    // AV1 is replaced: text, area and level 7 come from the table, while its years 3 and 4 stay.
    QCOMPARE(modules.Module(modules.IndexOfCode("AV1")),
             TKVTextbaustein({"AV1", "<Schülervorname> arbeitet <gut/gerne>.", "AV", 7, 3, 4}));
    // The level drei is no number and becomes 0; the empty area stays empty.
    QCOMPARE(modules.Module(modules.IndexOfCode("neu")), TKVTextbaustein({"neu", "Neu in <SchülerNeueStufe>.", "", 0}));
    QVERIFY(!modules.HasCode("ag2") && !modules.HasCode("leer"));
}

void TestTBDialogs::quickEntryFindsColumnsByCaption()
{
    TKVPromptScope prompts;
    TKVTextbausteine &modules = collection();
    TfrmTBImportTabelle quickEntry(modules);
    quickEntry.show();
    QTableWidget *table = child<QTableWidget>(&quickEntry, "tbImport");
    // The user dragged "Text" to the front: pasted columns follow what is on screen.
    table->horizontalHeader()->moveSection(2, 0);
    // moveSection works on visual positions, so Text now shows first; logical column 2 is Text,
    // and pasting starts there, filling Text, Kürzel and Bereich.
    table->setCurrentCell(0, 2);
    QStringList rows;
    for (int i = 0; i < 103; ++i)
        rows.append(QStringLiteral("Text %1\tk%1\tSV").arg(i));
    // 103 rows exceed the 100 present, so the table grows.
    quickEntry.PasteTable(rows.join(QLatin1Char('\n')));
    QCOMPARE(table->rowCount(), 103);

    // The popup entry takes row 0's area, XX, for every row after a confirmation.
    prompts->answer("Bereich für alle eintragen");
    table->setItem(0, 1, new QTableWidgetItem("XX"));
    onPopupChoose(QStringLiteral("Bereich 1. Baustein für alle eintragen"));
    // Raising the signal opens the table's context menu, which onPopupChoose answers.
    emit table->customContextMenuRequested(QPoint(10, 10));
    QCOMPARE(prompts->shown().at(0).instruction, QStringLiteral("Bereich [XX] für alle eintragen"));
    prompts->answer("Übernehmen");
    child<QPushButton>(&quickEntry, "btUebernehmen")->click();
    // All 103 codes are new, so they add to the 6.
    QCOMPARE(modules.Count(), 6 + 103);
    // k102 got area XX and level 0, since no level column was pasted.
    QCOMPARE(modules.Module(modules.IndexOfCode("k102")), TKVTextbaustein({"k102", "Text 102", "XX", 0}));
}

void TestTBDialogs::previewShowsCountsAndWritesPdf()
{
    TKVPromptScope prompts;
    // The preview opens on area AV: 3 modules on one page.
    collection().CurrentArea = "AV";
    TfrmTBPreviewFR preview(collection());
    preview.show();
    QCOMPARE(child<QLabel>(&preview, "lbSeiten")->text(), QStringLiteral("1 Seite"));
    QCOMPARE(child<QLabel>(&preview, "lbAnzahl")->text(), QStringLiteral("3 Textbausteine"));
    QComboBox *level = child<QComboBox>(&preview, "cbWertungsstufe");
    QCOMPARE(level->itemText(0), QStringLiteral("<alle>"));
    // Level index 3 leaves AV3 and AV3b.
    level->setCurrentIndex(3);
    // activated is raised by hand, as setCurrentIndex does not emit it.
    emit level->activated(3);
    QCOMPARE(child<QLabel>(&preview, "lbAnzahl")->text(), QStringLiteral("2 Textbausteine"));

    prompts->answer(path("Textbausteine.pdf"));
    // The PDF button asks for a file, writes it and accepts the preview.
    child<QPushButton>(&preview, "btPDF")->click();
    QCOMPARE(preview.result(), int(QDialog::Accepted));
    // A PDF file starts with %PDF-.
    QVERIFY(readFile(path("Textbausteine.pdf")).startsWith("%PDF-"));
    // The suggested name ends in Textbausteine.pdf.
    QVERIFY(prompts->shown().first().text.endsWith(QStringLiteral("Textbausteine.pdf")));
}

void TestTBDialogs::helpViewerShowsTheDocument()
{
    // The window title is the product name, " - " and the given title, so the leading blank of "
    // Hilfe" doubles the space.
    TfrmKVRTFMessageWPT viewer(QStringLiteral("RFT_InfoTextbausteine"), QStringLiteral(" Hilfe"));
    QCOMPARE(viewer.windowTitle(), KVProg().ProductName + QStringLiteral(" -  Hilfe"));
    QTextBrowser *text = child<QTextBrowser>(&viewer, "edHilfe");
    QVERIFY(text->isReadOnly());
    // Each topic must appear in the document's plain text; topics are given as UTF-8.
    for (const char *topic : {"Kürzel", "Fachbereich", "STRG-Taste", "gelben Stern", "F12", "exportieren", "importieren"})
        QVERIFY2(text->toPlainText().contains(QString::fromUtf8(topic)), topic);
}

// QTEST_MAIN creates the widget application the dialogs need.
QTEST_MAIN(TestTBDialogs)
#include "tst_tbdialogs.moc"
