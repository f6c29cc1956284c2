// The main window with the sample school open: list, school years, filters,
// sorting, marking, the read-only state and the print command.

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "app/fmain.h"
#include "core/widgets/KVStatusSymbols.h"
#include "model/Data.h"
#include "model/KVAktuell.h"
#include "model/KVDBStatus.h"
#include "model/kvSchule.h"
#include "KVModalDialogs.h"
#include "KVScriptedPrompts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#ifdef Q_OS_UNIX
#include <sys/types.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// Numeric user and group id that the read-only test uses to run itself again without root rights.
constexpr uid_t kNobody = 65534;
#endif

// Copies only the regular files at the top level of from, not subfolders, and stops at the first
// failure; QFile::copy does not overwrite, so copying into a folder that already holds the same
// file names fails.
bool CopyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo &file : QDir(from).entryInfoList(QDir::Files)) {
        if (!QFile::copy(file.filePath(), JoinPath(to, file.fileName())))
            return false;
    }
    return true;
}

} // namespace

// Every test gets a fresh sample school, program, data module and prompt scope from init, and
// loses them again in cleanup; the window is made by openWindow, so a test can set things up
// before the school opens.
class TestMainWindowSchool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void openingShowsTheSchoolYearFiltered();
    void rightClickOnFilterShowsAllYears();
    void markAllWithFilterMarksOnlyTheFiltered();
    void clearAllMarksClearsEveryPupilAndTheFilter();
    void markColumnWritesAtOnce();
    void sortingStoresTheIndex();
    void sortMenuAndHeaderTellTheListsOrder();
    void schoolWithoutItsNameAsksForItOnOpening();
    void readOnlySchoolDisablesChangingCommands();
    void gradesNeedAPupil();
    void markingAnEmptyListMakesNoPupil();
    void recommendationFromTheList_data();
    void recommendationFromTheList();
    void searchByPupilNumberKeepsTheSortMenu();
    void printCommandStartsTheChosenPrintout();
    void backupCommandClosesAndReopensTheSchool();

private:
    QAction *action(const char *name) { return m_window->findChild<QAction *>(QString::fromLatin1(name)); }
    // pnStatus3 is the status part that carries the filter and read-only notes checked below.
    QString statusText() { return m_window->findChild<QLabel *>(QStringLiteral("pnStatus3"))->text(); }
    int markedPupils();
    void openWindow();

    QTemporaryDir m_dir;
    // Held by pointer so that init and cleanup can build and drop them per test; the window takes
    // references to the program and the data, so it must go before them.
    std::unique_ptr<TKVProg> m_prog;
    std::unique_ptr<TdmData> m_data;
    std::unique_ptr<TfrmMain> m_window;
    std::unique_ptr<TKVPromptScope> m_prompts;
};

void TestMainWindowSchool::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestMainWindowSchool::init()
{
    // The prompt scope comes first, so that prompts raised while the sample school is being
    // created are recorded too.
    m_prompts = std::make_unique<TKVPromptScope>();
    m_prog = std::make_unique<TKVProg>(JoinPath(m_dir.path(), QStringLiteral("laufbahnempfehlung")));
    // The schools live in "Daten" under the temporary folder, which cleanup deletes, so each test
    // starts from a newly created sample school.
    m_prog->SetDataFolder(JoinPath(m_dir.path(), QStringLiteral("Daten")));
    m_data = std::make_unique<TdmData>(*m_prog);
    SetDataModule(m_data.get()); // the windows opened from here work on it
    QVERIFY(m_data->CreateSampleSchool());
    // Naming the sample school makes OpenSchool in openWindow open it.
    m_prog->DatabaseName = QStringLiteral("Musterschule");
}

void TestMainWindowSchool::openWindow()
{
    // The window exists before the school is opened, and RefreshData afterwards fills it with the
    // opened school.
    m_window = std::make_unique<TfrmMain>(*m_prog, *m_data);
    QVERIFY(m_data->OpenSchool());
    m_window->RefreshData();
    m_window->show();
}

void TestMainWindowSchool::cleanup()
{
    // Released in the reverse of their dependencies: the window holds references to data and
    // program, the data module was built on the program, and the prompt scope goes last so that
    // prompts raised during teardown are still recorded.
    m_window.reset();
    m_data.reset();
    m_prog.reset();
    m_prompts.reset();
    QDir(JoinPath(m_dir.path(), QStringLiteral("Daten"))).removeRecursively();
}

int TestMainWindowSchool::markedPupils()
{
    // Counts marked rows in the whole table, regardless of the list's filter; M = 1 marks a pupil.
    return m_data->Database().Value(QStringLiteral("SELECT count(*) FROM laufbahnempfehlung WHERE M = 1")).toInt();
}

void TestMainWindowSchool::openingShowsTheSchoolYearFiltered()
{
    openWindow();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Vuvevererovadiruvurevadir - [Musterschule]"));
    QCOMPARE(statusText(), QStringLiteral("Filter EIN"));
    // With the opening filter on the default school year, 60 pupils of the sample school are
    // listed, and the model holds the same 60 rows.
    QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("pnStatus1"))->text(), QStringLiteral(" 60 Schüler"));
    auto *years = m_window->findChild<QComboBox *>(QStringLiteral("cbSchuljahr"));
    QCOMPARE(years->itemText(0), QStringLiteral("<alle>"));
    QCOMPARE(years->currentText(), QStringLiteral("2003/2004"));
    auto *filter = m_window->findChild<QToolButton *>(QStringLiteral("btFilter"));
    QVERIFY(filter->font().bold());
    QVERIFY(m_window->findChild<TKVStatusSymbols *>()->showsFilter());
    QCOMPARE(m_window->findChild<QTableView *>(QStringLiteral("tbDaten"))->model()->rowCount(), 60);
    // With a school open the view menu is visible, unlike in the test without a school.
    QVERIFY(m_window->menuBar()->actions().at(1)->isVisible()); // "Ansicht"
}

void TestMainWindowSchool::rightClickOnFilterShowsAllYears()
{
    openWindow();
    // A right click on the filter button drops the filter entirely and sets the year box to its
    // first item "<alle>"; the status note and the bold font go away with it.
    QTest::mouseClick(m_window->findChild<QToolButton *>(QStringLiteral("btFilter")), Qt::RightButton);
    QVERIFY(m_data->StudentFilter().isEmpty());
    QCOMPARE(KVAktuell().Schuljahr, QStringLiteral("<alle>"));
    QCOMPARE(m_window->findChild<QComboBox *>(QStringLiteral("cbSchuljahr"))->currentText(), QStringLiteral("<alle>"));
    QCOMPARE(statusText(), QString());
    QVERIFY(!m_window->findChild<QToolButton *>(QStringLiteral("btFilter"))->font().bold());
}

void TestMainWindowSchool::markAllWithFilterMarksOnlyTheFiltered()
{
    openWindow();
    // A filter on one class leaves 20 pupils; the queued "Yes" answers the confirmation, so only
    // those 20 are marked.
    m_data->SetStudentFilter(QStringLiteral("Schuljahr='2003/2004' AND (Klasse='4a')"));
    m_prompts->get()->answer(QStringLiteral("Yes"));
    action("acAlleMarkieren")->trigger();
    QCOMPARE(markedPupils(), 20);
    QCOMPARE(m_prompts->get()->shown().last().text,
             QStringLiteral("Möchten Sie alle Einträge in der aktuellen Liste markieren?\r\r(falls der Datenfilter gesetzt ist, werden nur die gefilterten Einträge markiert)"));

    // Showing only the marked pupils replaces the filter with M=True, and the 20 records confirm
    // that nobody outside the class was marked.
    action("acNurMarkierte")->trigger();
    QCOMPARE(m_data->StudentFilter(), QStringLiteral("M=True"));
    QCOMPARE(KVDBStatus().RecordCount, 20);
}

void TestMainWindowSchool::clearAllMarksClearsEveryPupilAndTheFilter()
{
    openWindow();
    // Every row is marked directly in the database, bypassing the window, and then a class filter
    // is set; clearing must reach the rows outside the filter as well and drop the filter, so all
    // 60 are listed again.
    m_data->Database().Execute(QStringLiteral("UPDATE laufbahnempfehlung SET M = 1"));
    m_data->SetStudentFilter(QStringLiteral("Klasse='4c'"));
    m_prompts->get()->answer(QStringLiteral("Yes"));
    action("acAlleMarkierungenEntfernen")->trigger();
    QCOMPARE(markedPupils(), 0);
    QVERIFY(m_data->StudentFilter().isEmpty());
    QCOMPARE(KVDBStatus().RecordCount, 60);
}

void TestMainWindowSchool::markColumnWritesAtOnce()
{
    openWindow();
    QAbstractItemModel *model = m_window->findChild<QTableView *>(QStringLiteral("tbDaten"))->model();
    // Ticking the check box in column 0 of row 5 writes to the database at once: the count is 1
    // without any save step.
    QVERIFY(model->setData(model->index(5, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(markedPupils(), 1);
    QCOMPARE(model->data(model->index(5, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // The command toggles the mark, so the pupil marked through the model is unmarked and the
    // count returns to 0.
    action("acMarkierung")->trigger(); // the current record is the one just marked
    QCOMPARE(markedPupils(), 0);
}

void TestMainWindowSchool::sortingStoresTheIndex()
{
    openWindow();
    // The menu item both orders the table and stores the index name in the program, where the next
    // window picks it up; it is checked alone.
    action("mnuIndexGeschlecht")->trigger();
    QCOMPARE(m_prog->StudentIndex, QStringLiteral("ixGeschlecht"));
    QVERIFY(action("mnuIndexGeschlecht")->isChecked());
    QVERIFY(!action("mnuIndexSchuelerNr")->isChecked());
    QCOMPARE(m_data->tbDaten().IndexName(), QStringLiteral("ixGeschlecht"));

    // A new start with the stored index shows its check.
    m_window.reset();
    openWindow();
    QVERIFY(action("mnuIndexGeschlecht")->isChecked());
    QAbstractItemModel *model = m_window->findChild<QTableView *>(QStringLiteral("tbDaten"))->model();
    QCOMPARE(model->data(model->index(0, 4)).toString(), QStringLiteral("4a"));
}

void TestMainWindowSchool::sortMenuAndHeaderTellTheListsOrder()
{
    openWindow();
    auto *list = m_window->findChild<QTableView *>(QStringLiteral("tbDaten"));
    QHeaderView *header = list->horizontalHeader();
    // Collects which of the four sort items are checked; the test expects either none or exactly
    // one.
    auto checkedItems = [this] {
        QStringList checked;
        for (const char *name : {"mnuIndexSchuelerNr", "mnuIndexName", "mnuIndexKlasse", "mnuIndexGeschlecht"})
            if (action(name)->isChecked())
                checked << QLatin1String(name);
        return checked;
    };
    // Clicks the middle of the column's section in viewport coordinates, as a user would, so that
    // the header's own click handling is exercised.
    auto clickHeader = [header](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
    };
    // Opened in the stored order: no item claims an order the list does not have.
    QCOMPARE(m_data->tbDaten().IndexName(), QString());
    QCOMPARE(checkedItems(), QStringList());
    QVERIFY(!header->isSortIndicatorShown());

    struct Click { int column; const char *index; const char *item; };
    // Each click gives the column, the index expected afterwards and the only checked item; for
    // column 5 the list orders by pupil number, so the indicator must stand on column 1, not 5.
    for (const Click &click : {Click{2, "ixName", "mnuIndexName"}, Click{4, "ixKlasse", "mnuIndexKlasse"},
                               Click{3, "ixGeschlecht", "mnuIndexGeschlecht"}, Click{1, "ixSchuelerNr", "mnuIndexSchuelerNr"},
                               Click{5, "ixSchuelerNr", "mnuIndexSchuelerNr"}}) { // "Schuljahr" has no index
        clickHeader(click.column);
        QCOMPARE(m_data->tbDaten().IndexName(), QLatin1String(click.index));
        QCOMPARE(m_prog->StudentIndex, QLatin1String(click.index));
        QCOMPARE(checkedItems(), QStringList{QLatin1String(click.item)});
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), click.column == 5 ? 1 : click.column);
    }
    QAbstractItemModel *model = list->model();
    // After the last click the list is ordered by pupil number, so column 1 never decreases from
    // one row to the next.
    for (int row = 1; row < model->rowCount(); ++row)
        QVERIFY(model->data(model->index(row - 1, 1)).toInt() <= model->data(model->index(row, 1)).toInt());
}

void TestMainWindowSchool::schoolWithoutItsNameAsksForItOnOpening()
{
    // A school whose settings name no school: letters would print the sample letterhead.
    const QString settings = JoinPath(m_prog->DataFolder(), QStringLiteral("Musterschule/schule.ini"));
    // Without schule.ini the school has no name, so opening must ask for one exactly once.
    QVERIFY(QFile::remove(settings));
    int asked = 0;
    // The handler fills in the school data dialog and accepts it, which must write the settings
    // file back.
    WhenShown([&asked](QDialog *dialog) {
        ++asked;
        QCOMPARE(dialog->windowTitle(), QStringLiteral(" Schuldaten"));
        dialog->findChild<QLineEdit *>(QStringLiteral("edSchulname1"))->setText(QStringLiteral("Grundschule Am Park"));
        dialog->findChild<QLineEdit *>(QStringLiteral("edOrt"))->setText(QStringLiteral("Celle"));
        dialog->accept();
    });
    openWindow();
    QCOMPARE(asked, 1);
    QCOMPARE(KVSchule().Schulname1, QStringLiteral("Grundschule Am Park"));
    QVERIFY(QFile::exists(settings));

    // Once the school has its name, opening it asks nothing.
    m_window.reset();
    // The school is closed before reopening, so OpenSchool reads the saved file again and no
    // dialog may be left open.
    m_data->CloseSchool();
    openWindow();
    QCOMPARE(KVSchule().Schulname1, QStringLiteral("Grundschule Am Park"));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestMainWindowSchool::readOnlySchoolDisablesChangingCommands()
{
#ifdef Q_OS_UNIX
    // Root is not bound by file rights, so the test starts its own binary again as the user with
    // id 65534 through setpriv, passing only this test function's name so that only it runs.
    if (::geteuid() == 0) {
        // Root writes everywhere: the test runs again as a user the folder's rights bind.
        QTemporaryDir home;
        // The child needs a home folder it may write, so the new folder is handed over to that
        // user.
        QVERIFY(::chown(QFile::encodeName(home.path()).constData(), kNobody, kNobody) == 0);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // These variables point at root's folders; with them removed the child falls back to
        // locations under the new HOME, which it can write.
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("HOME"), home.path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        const QString id = QString::number(kNobody);
        child.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                                                QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                                                QStringLiteral("readOnlySchoolDisablesChangingCommands")});
        // Output is merged so that a failure in the child appears as the message of this check;
        // the parent passes or fails on the child's result alone.
        QVERIFY(child.waitForFinished(50000));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, child.readAll().constData());
        return;
    }
    // A second school the user may change, then no more rights on the first one.
    const QString schools = m_prog->DataFolder();
    // A writable copy named "Zweite" is made while the sample school is still intact; it serves as
    // the school to switch to at the end.
    QVERIFY(CopyFolder(JoinPath(schools, QStringLiteral("Musterschule")), JoinPath(schools, QStringLiteral("Zweite"))));
    const QString readOnly = JoinPath(schools, QStringLiteral("Musterschule"));
    // Files become read-only for everyone, and the folder loses its write right too, so nothing
    // can be created or removed in it either.
    for (const QFileInfo &file : QDir(readOnly).entryInfoList(QDir::Files))
        QVERIFY(QFile::setPermissions(file.filePath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    // Gives the owner back write access to the folder on every return, so cleanup can delete the
    // folder, and with it the read-only files inside.
    const auto giveBack = qScopeGuard([&] {
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
#else
    QSKIP("The school folder's rights are set with POSIX permissions here.");
#endif
    openWindow();
    // The read-only state is announced in three places: the status text suffix, the status symbol,
    // and a prompt with a shield icon.
    QVERIFY(statusText().endsWith(QStringLiteral("    Schreibschutz EIN")));
    for (const char *name : {"acMarkierung", "acKlassenweise", "acKonferenzdatum", "acSchuelerLoeschen", "acFormulareInstallieren"})
        QVERIFY2(!action(name)->isEnabled(), name);
    QVERIFY(m_window->findChild<TKVStatusSymbols *>()->showsReadOnly());
    QCOMPARE(m_prompts->get()->shown().last().instruction, QStringLiteral("Datenbank schreibgeschützt!"));
    QCOMPARE(m_prompts->get()->shown().last().icon, TKVPromptIcon::Shield);
    // Opened at start, the school is shown in full: header, list, view and extras.
    QVERIFY(m_window->findChild<QWidget *>(QStringLiteral("pnHeader"))->isVisible());
    QVERIFY(m_window->findChild<QTableView *>(QStringLiteral("tbDaten"))->isVisible());
    QVERIFY(action("acEmpfehlung")->isVisible());
    for (QAction *menu : m_window->menuBar()->actions()) {
        QVERIFY2(menu->isVisible(), qPrintable(menu->text()));
        QVERIFY2(menu->isEnabled(), qPrintable(menu->text()));
    }

    // Choosing another school: the read-only state of the one before does not stick.
    WhenShown([](QDialog *selection) {
        auto *list = selection->findChild<QTreeWidget *>(QStringLiteral("tvSchulen"));
        list->setCurrentItem(list->findItems(QStringLiteral("Zweite"), Qt::MatchExactly).value(0));
        selection->findChild<QPushButton *>(QStringLiteral("btOK"))->click();
    });
    action("acSchuleAuswaehlen")->trigger();
    // Switching to a writable school clears the flag, enables marking again and removes the status
    // note.
    QVERIFY(!m_prog->ReadOnly);
    QVERIFY(action("acMarkierung")->isEnabled());
    QVERIFY(!statusText().contains(QStringLiteral("Schreibschutz")));
}

void TestMainWindowSchool::gradesNeedAPupil()
{
    openWindow();
    // No pupil of the sample school matches this filter, so the list is empty.
    m_data->SetStudentFilter(QStringLiteral("Klasse='9z'"));
    m_window->RefreshData();
    // The grade command must add exactly one prompt to the record, the hint to choose a pupil,
    // rather than open a window.
    const int shown = int(m_prompts->get()->shown().size());
    action("acZeugnisnoten")->trigger();
    QCOMPARE(m_prompts->get()->shown().size(), shown + 1);
    QCOMPARE(m_prompts->get()->shown().last().text, QStringLiteral("Bitte zunächst Schüler auswählen oder neu eingeben."));
}

void TestMainWindowSchool::markingAnEmptyListMakesNoPupil()
{
    openWindow();
    // Marking with an empty list must not add a record, and the table must end in Browse rather
    // than in an edit or insert state.
    const int stored = m_data->Database().Value(QStringLiteral("SELECT COUNT(*) FROM laufbahnempfehlung")).toInt();
    m_data->SetStudentFilter(QStringLiteral("Klasse='9z'"));
    m_window->RefreshData();
    action("acMarkierung")->trigger();
    QCOMPARE(m_data->Database().Value(QStringLiteral("SELECT COUNT(*) FROM laufbahnempfehlung")).toInt(), stored);
    QCOMPARE(m_data->tbDaten().State(), TKVTableState::Browse);
}

void TestMainWindowSchool::recommendationFromTheList_data()
{
    // Each row holds a Qt::Key value; 0 is no key, so that row emits a double click instead.
    QTest::addColumn<int>("key"); // 0: double click
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("double click") << 0;
}

void TestMainWindowSchool::recommendationFromTheList()
{
    QFETCH(int, key);
    openWindow();
    auto *list = m_window->findChild<QTableView *>(QStringLiteral("tbDaten"));
    // The window must be active for key clicks to reach the list, which holds the focus from the
    // start.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(QApplication::focusWidget(), list);
    auto open = [&] {
        if (key)
            QTest::keyClick(list, Qt::Key(key));
        else
            emit list->doubleClicked(list->currentIndex());
    };
    QString caption;
    // The handler records the caption of the window that opens and rejects it at once.
    WhenShown([&caption](QDialog *window) {
        caption = window->windowTitle();
        window->reject();
    });
    open();
    QCOMPARE(caption, QStringLiteral("Deredozidivozidivevirev"));
    // After the window the keys go to the list again, as they did at the start.
    QCOMPARE(m_window->focusWidget(), list);

    // With an empty list the same ways of opening give a task prompt that points to the pupils'
    // data and to the data exchange.
    m_data->SetStudentFilter(QStringLiteral("Klasse='9z'"));
    m_window->RefreshData();
    open();
    // The way to the pupils' data, not a bare line.
    const TKVShownPrompt &shown = m_prompts->get()->shown().last();
    QCOMPARE(shown.kind, QStringLiteral("task"));
    QCOMPARE(shown.instruction, QStringLiteral("Keine Schülerdaten vorhanden"));
    QVERIFY(shown.text.contains(QStringLiteral("<i>Ansicht>Schülerdaten</i>")));
    QVERIFY(shown.text.contains(QStringLiteral("<i>Extras>Datenaustausch</i>")));
}

void TestMainWindowSchool::searchByPupilNumberKeepsTheSortMenu()
{
    openWindow();
    // Types "12" into the search field and confirms.
    WhenShown([](QDialog *search) {
        QTest::keyClicks(search->findChild<QLineEdit *>(QStringLiteral("edSuchtext")), QStringLiteral("12"));
        search->findChild<QPushButton *>(QStringLiteral("btOK"))->click();
    });
    action("acSuchen")->trigger();
    // The search moves to pupil 12 using the pupil-number index without storing it in the program
    // or setting a filter; the sort menu follows the index in use, and the view's current row
    // matches the data's.
    QCOMPARE(m_data->tbDaten().FieldValue(QStringLiteral("SNR")).toInt(), 12);
    QCOMPARE(m_data->tbDaten().IndexName(), QStringLiteral("ixSchuelerNr"));
    QVERIFY(m_data->StudentFilter().isEmpty());
    QCOMPARE(m_prog->StudentIndex, QString());
    QVERIFY(action("mnuIndexSchuelerNr")->isChecked());
    QVERIFY(!action("mnuIndexName")->isChecked());
    auto *list = m_window->findChild<QTableView *>(QStringLiteral("tbDaten"));
    QCOMPARE(list->currentIndex().row(), m_data->tbDaten().CurrentRow());
}

void TestMainWindowSchool::printCommandStartsTheChosenPrintout()
{
    openWindow();
    QVERIFY(action("acDrucken")->isEnabled());
    QString started;
    WhenShown([&started](QDialog *chooser) {
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Drucken"));
        // Picks "Gutachtenliste" anywhere in the tree; the next handler is registered before the
        // print button is clicked, so the preview window that the click opens is caught and its
        // object name recorded.
        auto *tree = chooser->findChild<QTreeWidget *>(QStringLiteral("tvAuswahl"));
        tree->setCurrentItem(tree->findItems(QStringLiteral("Gutachtenliste"), Qt::MatchExactly | Qt::MatchRecursive).value(0));
        WhenShown([&started](QDialog *preview) {
            started = preview->objectName();
            preview->reject();
        });
        chooser->findChild<QPushButton *>(QStringLiteral("btDrucken"))->click();
    });
    action("acDrucken")->trigger();
    QCOMPARE(started, QStringLiteral("frmSTextReport"));
}

void TestMainWindowSchool::backupCommandClosesAndReopensTheSchool()
{
    openWindow();
    bool closedWhileShown = false;
    WhenShown([&](QDialog *dialog) {
        // The handler records whether the school is closed while the backup dialog shows, then
        // ends the dialog with btSchliessen; after the command the school must be open again with
        // its 60 rows.
        closedWhileShown = !KVDBStatus().Open; // no file of the school may be open while it is saved
        QCOMPARE(dialog->objectName(), QStringLiteral("frmKVDBBackup"));
        dialog->findChild<QPushButton *>(QStringLiteral("btSchliessen"))->click();
    });
    action("acDatensicherung")->trigger();
    QVERIFY(closedWhileShown);
    QVERIFY(KVDBStatus().Open);
    QCOMPARE(m_window->findChild<QTableView *>(QStringLiteral("tbDaten"))->model()->rowCount(), 60);
}

QTEST_MAIN(TestMainWindowSchool)
#include "tst_mainwindowschool.moc"
