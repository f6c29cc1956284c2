// The main window without a school: what a user sees and can use.

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVSettingsStore.h"
#include "core/Progini.h"
#include "app/fmain.h"
#include "model/Data.h"
#include "KVScriptedPrompts.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// Qt Test class whose private slots each run as one test case, initTestCase first; every test
// builds its own program object, data module and main window, but all of them share the one
// temporary folder m_dir, so files written under it by one test are still there for the next.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Test mode points the QStandardPaths locations at separate test folders, so anything the
    // program writes there during these tests stays apart from the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void showsOnlyMenuAndStatusBarWithoutASchool();
    void menusHoldEveryCommandInOrder();
    void helpCommandsWork();
    void closingWritesTheSettings();

private:
    // Returns null when the window has no QAction with that object name, and the callers use the
    // result directly, so every name passed here must exist in the window.
    QAction *action(TfrmMain &window, const char *name) { return window.findChild<QAction *>(QString::fromLatin1(name)); }
    // Created once with the test object and removed with it, so the program folder
    // "laufbahnempfehlung" built under it is the same path in every test.
    QTemporaryDir m_dir;
};

void TestMainWindow::showsOnlyMenuAndStatusBarWithoutASchool()
{
    // Neither a data folder nor a database name is set on the program, which is why the window
    // comes up without a school.
    TKVProg prog(JoinPath(m_dir.path(), QStringLiteral("laufbahnempfehlung")));
    ReadSettings(prog);
    TdmData data(prog);
    TfrmMain window(prog, data);
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Vuvevererovadiruvurevadir - [Schule auswählen]"));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("pnStatus3"))->text(),
             QStringLiteral(" Klicken Sie auf Datei>Schule auswählen..., um eine Schuldatenbank auszuwählen."));
    // Without a school the left status part stays empty and only pnStatus3 carries the hint.
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("pnStatus0"))->text().isEmpty());

    QMenu *ansicht = nullptr;
    QMenu *extras = nullptr;
    // Menus are found by their caption including the "&" accelerator marker, so "Ansicht" (without
    // one) and "&Extras" (with one) must match the captions exactly.
    for (QAction *menu : window.menuBar()->actions()) {
        if (menu->text() == QLatin1String("Ansicht"))
            ansicht = menu->menu();
        if (menu->text() == QLatin1String("&Extras"))
            extras = menu->menu();
    }
    // Without a school the view menu is hidden entirely, while the extras menu stays visible but
    // disabled.
    QVERIFY(ansicht && !ansicht->menuAction()->isVisible());
    QVERIFY(extras && !extras->isEnabled());
    QVERIFY(!window.findChild<QWidget *>(QStringLiteral("pnHeader"))->isVisible());
    QVERIFY(!window.findChild<QWidget *>(QStringLiteral("pnToolBar"))->isVisible());
    QVERIFY(!window.findChild<QWidget *>(QStringLiteral("tbDaten"))->isVisible());
    // The program-level commands stay usable without a school, while marking a pupil does not.
    QVERIFY(action(window, "acBeenden")->isEnabled());
    QVERIFY(action(window, "acInfo")->isEnabled());
    QVERIFY(action(window, "acUpdates")->isEnabled());
    QVERIFY(!action(window, "acMarkierung")->isEnabled());
}

void TestMainWindow::menusHoldEveryCommandInOrder()
{
    TKVProg prog(JoinPath(m_dir.path(), QStringLiteral("laufbahnempfehlung")));
    TdmData data(prog);
    // The window is never shown here: menus, shortcuts, icons and the list header already exist
    // once it is constructed.
    TfrmMain window(prog, data);
    QStringList menus;
    for (QAction *menu : window.menuBar()->actions())
        menus << menu->text();
    // The menu order is fixed, and the indexes 0, 2 and 3 used below depend on it.
    QCOMPARE(menus, (QStringList{"&Datei", "Ansicht", "&Extras", "Hilfe"}));

    const auto captions = [](QMenu *menu) {
        QStringList items;
        for (QAction *item : menu->actions())
            items << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return items;
    };
    QCOMPARE(captions(window.menuBar()->actions().at(0)->menu()),
             (QStringList{"Schule &auswählen...", "Daten&sicherung...", "-", "&Drucken...", "-", "&Beenden"}));
    QCOMPARE(captions(window.menuBar()->actions().at(3)->menu()),
             (QStringList{"Anleitung zum Programm", "Hilfe und &Updates im Internet...", "Programmsymbol auf Desktop",
                          "Updates...", "-", "&Info..."}));
    // The first entry of the extras menu is itself a submenu; it is checked only by its size of 15
    // and its last caption.
    QMenu *exchange = window.menuBar()->actions().at(2)->menu()->actions().first()->menu();
    QCOMPARE(captions(exchange).size(), 15);
    QCOMPARE(captions(exchange).last(), QStringLiteral("Datenaustausch"));
    QCOMPARE(action(window, "acZeugnisnoten")->shortcut(), QKeySequence(Qt::Key_F8));
    QCOMPARE(action(window, "acSuchen")->shortcut(), QKeySequence(Qt::Key_F7));
    QCOMPARE(action(window, "acDrucken")->shortcut(), QKeySequence(QKeySequence::Print));
    QCOMPARE(action(window, "acBeenden")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    QCOMPARE(action(window, "acSchuelerdaten")->shortcut(), QKeySequence(Qt::Key_F2));
    // Printing shows a printer, not the save button's disk.
    const QImage printIcon = action(window, "acDrucken")->icon().pixmap(32).toImage();
    QVERIFY(!printIcon.isNull());
    QVERIFY(printIcon != window.style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(32).toImage());
    // Column 2 of the list's header already has its caption without a school, because the model
    // exists from construction on.
    QCOMPARE(window.findChild<QTableView *>(QStringLiteral("tbDaten"))->model()->headerData(2, Qt::Horizontal).toString(),
             QStringLiteral("Name, Vorname"));
    QCOMPARE(window.findChild<QToolButton *>(QStringLiteral("btAustausch"))->toolTip(),
             QStringLiteral("Datenaustausch innerhalb der Schule\r\n\r\n\"Zeugnisdatei\" mit allen Schülern und Zeugnissen einer Klasse erzeugen,\r\nzur Mitnahme an andere Rechner."));
}

void TestMainWindow::helpCommandsWork()
{
    TKVProg prog(JoinPath(m_dir.path(), QStringLiteral("laufbahnempfehlung")));
    TdmData data(prog);
    TfrmMain window(prog, data);
    // Prompts raised while this scope lives are recorded, and shown().last() is always the latest
    // one.
    TKVPromptScope prompts;
    action(window, "acInfo")->trigger();
    QCOMPARE(prompts->shown().last().instruction, prog.ProductName);
    QVERIFY(prompts->shown().last().text.startsWith(QStringLiteral("Version ") + prog.ProductVersion + QStringLiteral("<br>(c) Kavel Software")));

    // No manual beside the program: the hint where to find one.
    action(window, "acAnleitung")->trigger();
    QCOMPARE(prompts->shown().last().instruction, QStringLiteral("Handbuch zum Ausdrucken"));

    // The reply is queued before the trigger, so the question the internet command asks gets
    // "Cancel" and the command goes no further.
    prompts->answer(QStringLiteral("Cancel"));
    action(window, "acHilfeInternet")->trigger();
    QCOMPARE(prompts->shown().last().kind, QStringLiteral("question"));
    QCOMPARE(prompts->unexpected(), 0);
}

void TestMainWindow::closingWritesTheSettings()
{
    TKVProg prog(JoinPath(m_dir.path(), QStringLiteral("laufbahnempfehlung")));
    ReadSettings(prog);
    // Both values are changed in memory before the window exists, so they can reach the settings
    // only through what closing writes.
    prog.AutoBackup = true;
    prog.TextZoom = 135;
    TKVPromptScope prompts;
    {
        TdmData data(prog);
    TfrmMain window(prog, data);
        window.show();
        // close() returns true only when the window accepted its close event.
        QVERIFY(window.close());
        QCOMPARE(prompts->shown().last().kind, QStringLiteral("wait"));
        QCOMPARE(prompts->shown().last().text, QStringLiteral("Programm wird beendet"));
        // The wait message shown while closing must be gone again once close() returns.
        QVERIFY(!prompts->waitInfoVisible());
    }
    QCOMPARE(TKVUserSettings(prog.ProductName).ReadInteger(QStringLiteral("Programm"), QStringLiteral("ZoomText"), 0), 135);
    // Only a missing key yields the null default, so any stored view value passes this check, even
    // an empty one.
    QVERIFY(!TKVUserSettings(prog.ProductName).ReadString(QStringLiteral("Ansicht"), QStringLiteral("frmMain"), QString()).isNull());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
