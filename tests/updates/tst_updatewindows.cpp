// The update dialog and the wizard, driven like a user against a local server.
// With KV_SCREENSHOT_DIR set, every page is saved there as a picture.

#include "KVModalDialogs.h"
#include "KVScriptedPrompts.h"
#include "KVTestFiles.h"
#include "KVTestUpdateServer.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVSettingsStore.h"
#include "updates/KVUpdater.h"
#include "updates/fOnlineUpdate.h"
#include "updates/fUpdates.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Saves a picture only when KV_SCREENSHOT_DIR is set and not empty; a failed save is not reported.
void screenshot(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        window->grab().save(JoinPath(folder, name + QStringLiteral(".png")));
}

} // namespace

// Drives TfrmOnlineUpdate and TfrmUpdates through their buttons against an offer published once in
// initTestCase, and checks pages, texts, prompts and the program file.
class TestUpdateWindows : public QObject
{
    Q_OBJECT

private:
    TKVTestUpdateServer m_server;
    QTemporaryDir m_dir;
    // Created once in initTestCase from the program file path; updater() takes its folders from
    // it.
    std::unique_ptr<TKVProg> m_prog;

    QString programFile() const { return m_dir.filePath(QStringLiteral("Programm/laufbahnempfehlung")); }
    TKVUpdater updater() const
    {
        TKVUpdateSettings settings;
        settings.server = m_server.Server();
        // Two seconds for these downloads.
        settings.timeoutSeconds = 2;
        return TKVUpdater(settings, m_server.PublicKey(), TKVUpdateFolders::Of(*m_prog));
    }

private slots:
    void initTestCase()
    {
        // Test mode keeps the settings written in updatesDialog apart from the user's real ones.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_server.Start());
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("Programm"))));
        m_prog = std::make_unique<TKVProg>(programFile());
        // 300 * 1024 bytes is shown as "300 KB" in the component list of the wizard.
        const QJsonArray files{m_server.File(QStringLiteral("{APP}/laufbahnempfehlung"), QStringLiteral("laufbahnempfehlung-2.0"),
                                             QByteArray(300 * 1024, 'n'))};
        // Published once for all tests; init restores "old program" before each one.
        m_server.Publish(m_server.Signed(TKVTestUpdateServer::Offer(QStringLiteral("2.0.1"), files)));
    }

    void init() { QVERIFY(writeFile(programFile(), "old program")); }

    void wizardInstallsTheUpdate()
    {
        // Collects the message boxes shown inside this scope; the queued "OK" answers the restart
        // confirmation.
        TKVPromptScope prompts;
        prompts->answer(QStringLiteral("OK"));
        TKVUpdater update = updater();
        bool restart = false;
        // The first lambda opens the modal wizard; the second receives that window and clicks
        // through it.
        RunInWindow([&] { restart = TfrmOnlineUpdate::Execute(update, QStringLiteral("1.0.0"), false, nullptr); },
                    [](QDialog *window) {
                        auto *wizard = qobject_cast<TfrmOnlineUpdate *>(window);
                        QVERIFY(wizard);
                        QCOMPARE(wizard->windowTitle(), QStringLiteral("Online-Update"));
                        screenshot(wizard, QStringLiteral("assistent-1-start"));
                        // Start checks the server and moves to pgVersion; Weiter then shows the
                        // components and Update installs them.
                        wizard->btStart->click();
                        QCOMPARE(wizard->pages->currentWidget(), wizard->pgVersion);
                        QCOMPARE(wizard->lbStatus->text(), QStringLiteral("Neue Version gefunden"));
                        QCOMPARE(wizard->lbAktuelleVersion->text(), QStringLiteral("Aktuelle Version: 1.0.0"));
                        QCOMPARE(wizard->lbNeueVersion->text(), QStringLiteral("Neue Version verfügbar: 2.0.1 (14.12.2026)"));
                        QVERIFY(wizard->meWasIstNeu->toPlainText().contains(QStringLiteral("Updates werden geprüft")));
                        // The last Execute argument is false, so the package source label stays
                        // hidden and Weiter is offered.
                        QVERIFY(wizard->btWeiter->isVisible() && !wizard->lbPaketquelle->isVisible());
                        screenshot(wizard, QStringLiteral("assistent-2-neue-version"));
                        wizard->btWeiter->click();
                        QCOMPARE(wizard->lsKomponenten->item(0)->text(), QStringLiteral("laufbahnempfehlung (300 KB)"));
                        screenshot(wizard, QStringLiteral("assistent-3-komponenten"));
                        wizard->btUpdate->click();
                        QCOMPARE(wizard->pages->currentWidget(), wizard->pgFertig);
                        // A full bar shows that the whole 300 KB was installed.
                        QCOMPARE(wizard->pbUpdate->value(), wizard->pbUpdate->maximum());
                        screenshot(wizard, QStringLiteral("assistent-5-fertig"));
                        // Closing through the restart button makes Execute return true after one
                        // confirmation prompt.
                        wizard->btNeuStarten->click();
                    });
        QVERIFY(restart);
        QCOMPARE(readFile(programFile()), QByteArray(300 * 1024, 'n'));
        QCOMPARE(prompts->shown().size(), 1);
        QCOMPARE(prompts->shown().first().text, QStringLiteral("Bestätigen Sie den Neustart."));
    }

    // A file that does not match its checksum: the wizard says so, nothing is installed.
    void wizardRefusesABrokenFile()
    {
        // A separate server with its own key and files, so the offer shared by the other tests
        // stays unchanged.
        TKVTestUpdateServer broken;
        QVERIFY(broken.Start());
        QJsonObject file = broken.File(QStringLiteral("{APP}/laufbahnempfehlung"), QStringLiteral("neu"), "new program");
        // "new progrAm" has the same length as "new program", so only the checksum exposes the
        // change.
        broken.http.Serve(QStringLiteral("/software/updates/neu"), QByteArray("new progrAm"));
        broken.Publish(broken.Signed(TKVTestUpdateServer::Offer(QStringLiteral("2.0.1"), {file})));
        // No timeout is set, so the default one applies.
        TKVUpdateSettings settings;
        settings.server = broken.Server();
        TKVUpdater update(settings, broken.PublicKey(), TKVUpdateFolders::Of(*m_prog));
        TKVPromptScope prompts;
        RunInWindow([&] { QVERIFY(!TfrmOnlineUpdate::Execute(update, QStringLiteral("1.0.0"), false, nullptr)); },
                    [](QDialog *window) {
                        auto *wizard = qobject_cast<TfrmOnlineUpdate *>(window);
                        wizard->btStart->click();
                        wizard->btWeiter->click();
                        wizard->btUpdate->click();
                        QCOMPARE(wizard->pages->currentWidget(), wizard->pgDownload);
                        QCOMPARE(wizard->lbDownload->text(), QStringLiteral("Fehler beim Download des Updates"));
                        QVERIFY(wizard->lbFehler->text().contains(QStringLiteral("SHA-256")));
                        // After the failure only Verlassen is offered and the cancel button is
                        // hidden.
                        QVERIFY(wizard->btVerlassen->isVisible() && !wizard->btAbbruch->isVisible());
                        screenshot(wizard, QStringLiteral("assistent-4-fehler"));
                        wizard->btVerlassen->click();
                    });
        // The same failure is also shown once as a message box, with the file's name in its text.
        QCOMPARE(prompts->shown().size(), 1);
        QCOMPARE(prompts->shown().first().instruction, QStringLiteral("Fehler beim Download des Updates"));
        QVERIFY(prompts->shown().first().text.startsWith(QStringLiteral("Die Datei \"laufbahnempfehlung\" ist beschädigt")));
        QCOMPARE(readFile(programFile()), QByteArray("old program"));
        // Hidden files are listed too, so no partly downloaded file may remain beside the program.
        QCOMPARE(QDir(m_dir.filePath(QStringLiteral("Programm"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("laufbahnempfehlung")});
    }

    // Installed by the package manager: the offer and where to get it, no files touched.
    void packageInstallationOnlyShowsTheOffer()
    {
        TKVPromptScope prompts;
        TKVUpdater update = updater();
        // With true the program counts as installed by the package manager: the wizard shows the
        // offer and a package source instead of installing.
        RunInWindow([&] { QVERIFY(!TfrmOnlineUpdate::Execute(update, QStringLiteral("1.0.0"), true, nullptr)); },
                    [](QDialog *window) {
                        auto *wizard = qobject_cast<TfrmOnlineUpdate *>(window);
                        wizard->btStart->click();
                        QCOMPARE(wizard->pages->currentWidget(), wizard->pgVersion);
                        QVERIFY(wizard->lbPaketquelle->isVisible());
                        QVERIFY(wizard->lbPaketquelle->text().contains(QStringLiteral("https://www.kavel-software.de/software/linux/")));
                        QVERIFY(!wizard->btWeiter->isVisible() && wizard->btVerlassen->isVisible());
                        screenshot(wizard, QStringLiteral("assistent-paketverwaltung"));
                        wizard->btVerlassen->click();
                    });
        QCOMPARE(readFile(programFile()), QByteArray("old program"));
    }

    // The dialog of the main window: its texts, only " Schließen" closes it, and
    // "Update suchen" reaches the wizard, which refuses the control file because
    // this build carries no update key.
    void updatesDialog()
    {
        // TfrmUpdates reads the server address from the user settings, so it is written and
        // flushed before the dialog opens.
        TKVUserSettings settings(m_prog->ProductName);
        settings.WriteString(QStringLiteral("Update"), QStringLiteral("Server"), m_server.Server().toString());
        QVERIFY(settings.Flush());
        TKVPromptScope prompts;
        bool closed = false;
        RunInWindow([&] { closed = TfrmUpdates::Execute(nullptr); }, [&](QDialog *window) {
            auto *dialog = qobject_cast<TfrmUpdates *>(window);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), m_prog->ProductName);
            QCOMPARE(dialog->lbVersion->text(), QStringLiteral("installierte Version:    ") + m_prog->ProductVersion);
            // Without a close button and with Escape ignored, only the close button inside the
            // dialog ends it.
            QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
            screenshot(dialog, QStringLiteral("updates-dialog"));
            QTest::keyClick(dialog, Qt::Key_Escape);
            QVERIFY(dialog->isVisible());

            // Registered before btUpdate is clicked, so it handles the wizard that this click
            // opens from within the dialog.
            WhenShown([](QDialog *wizard) {
                static_cast<TfrmOnlineUpdate *>(wizard)->btStart->click();
                // The signature check fails, so the wizard stays on its first page.
                QCOMPARE(static_cast<TfrmOnlineUpdate *>(wizard)->pages->currentIndex(), 0);
                wizard->reject();
            });
            dialog->btUpdate->click();
            dialog->btClose->click();
        });
        QVERIFY(closed);
        const bool administrator = TKVProg::IsAdministrator();
        // Users who are not administrators first get an extra notice about installing updates.
        QCOMPARE(prompts->shown().size(), administrator ? 1 : 2);
        if (!administrator)
            QCOMPARE(prompts->shown().first().instruction, QStringLiteral("Hinweis: Installation Softwareupdates"));
        QCOMPARE(prompts->shown().last().instruction, QStringLiteral("Fehler beim Download des Updates"));
        QVERIFY(prompts->shown().last().text.startsWith(QStringLiteral("Die Update-Beschreibung trägt keine gültige Signatur.")));
        QCOMPARE(readFile(programFile()), QByteArray("old program"));
    }
};

QTEST_MAIN(TestUpdateWindows)
#include "tst_updatewindows.moc"
