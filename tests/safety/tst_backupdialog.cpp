// The backup dialog and the backup at close, driven as a user would, with the
// prompts scripted.

#include "KVDbFixture.h"
#include "KVSampleSchoolFixture.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVProgress.h"
#include "core/db/KVSchoolTable.h"
#include "model/Data.h"
#include "safety/KVBackup.h"
#include "safety/KVPasswordFile.h"
#include "safety/fKVDBBackup.h"
#include "safety/fKVDirBackupZIP.h"
#include "KVModalDialogs.h"
#include "KVScriptedPrompts.h"
#include "KVTestFiles.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Collects, in tab order, the captions of the "pcBackup" tabs that are visible; hidden tabs are
// skipped, so a test can compare exactly which tabs the dialog offers for a given school,
// read-only flag or portable mode.
QStringList visibleTabs(QDialog *dialog)
{
    auto *tabs = child<QTabWidget>(dialog, "pcBackup");
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i))
            names << tabs->tabText(i);
    return names;
}

} // namespace

// Each slot starts from a fresh sample school that init opens and then closes. Prompts the dialog
// raises are answered in order by a TKVPromptScope that the test fills beforehand.
class TestBackupDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tabsFollowTheSchoolAndReadOnly();
    void backupAndRestoreThroughTheDialog();
    void restoreOfAnotherProgramsArchiveChangesNothing();
    void repairListAndRepair();
    void repairOfAnEncryptedSchoolAsksForItsPassword();
    void restoreAsANewSchool();
    void deleteAsksAndMovesTheSchoolAway();
    void dataFolderChoice();
    void backupAtClose();
    void moveToTheServerAndBack();

private:
    // Builds the backup dialog on the fixture's program and data objects and executes it for the
    // current DatabaseName inside RunInWindow. The callback is handed the shown dialog to drive;
    // Execute's result is returned, which is true after "btSchliessen" and false after reject().
    bool execute(const std::function<void(QDialog *)> &user);
    // Recomputed on each call from DataFolder(), so it follows the program's current data folder
    // rather than the one at setup.
    QString school() const { return JoinPath(m_school->prog().DataFolder(), QStringLiteral("Musterschule")); }

    // Replaced in every init and destroyed in cleanup, so no test sees the files another one
    // changed.
    std::unique_ptr<TKVSampleSchoolFixture> m_school;
    // Holds the archives a test writes; a new temporary folder is made in each init.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestBackupDialog::init()
{
    m_school = std::make_unique<TKVSampleSchoolFixture>();
    QVERIFY(m_school->Open());
    // From here on the dialog sees a closed school, so each test works with DatabaseName but no
    // open school; tests that need it open reopen it themselves.
    m_school->data().CloseSchool(); // as the main window's command does
    // The comment is written into each archive this dialog makes and compared on restore: an
    // archive made with "Anderes Programm" is refused, one made with this comment is accepted.
    m_school->prog().BackupComment = QStringLiteral("Laufbahnempfehlung NI_GS 1");
    // The prefix appears in the suggested archive name, which is checked later as
    // "Backup/DAZ_Musterschule_".
    m_school->prog().BackupPrefix = QStringLiteral("DAZ_");
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestBackupDialog::cleanup()
{
    m_school.reset();
}

bool TestBackupDialog::execute(const std::function<void(QDialog *)> &user)
{
    // Stays false if the dialog never returns a value, so the callers' QVERIFY on the result
    // fails.
    bool closed = false;
    RunInWindow([&] {
        TfrmKVDBBackup dialog(m_school->prog(), m_school->data());
        closed = dialog.Execute(m_school->prog().DatabaseName);
    }, user);
    return closed;
}

void TestBackupDialog::tabsFollowTheSchoolAndReadOnly()
{
    TKVProg &prog = m_school->prog();
    QVERIFY(execute([&](QDialog *dialog) {
        // The title starts with a single space before the product name; with Portable set, "  (P)"
        // is inserted before " - Datensicherung".
        QCOMPARE(dialog->windowTitle(), QStringLiteral(" ") + prog.ProductName + QStringLiteral(" - Datensicherung"));
        // With a named, writable school all six tabs are visible and "Sichern" is the current one.
        QCOMPARE(visibleTabs(dialog), (QStringList{QStringLiteral("Sichern"), QStringLiteral("Wiederherstellen"), QStringLiteral("Reparieren"),
                                                   QStringLiteral("Kennwort"), QStringLiteral("Speichern"), QStringLiteral("Server")}));
        QCOMPARE(child<QTabWidget>(dialog, "pcBackup")->currentWidget()->objectName(), QStringLiteral("tbsSichern"));
        // Unticking the box and closing with "btSchliessen" stores the choice: prog.AutoBackup is
        // false afterwards and Execute returns true.
        child<QCheckBox>(dialog, "cbAutoBackup")->setChecked(false);
        child<QPushButton>(dialog, "btSchliessen")->click();
    }));
    QVERIFY(!prog.AutoBackup);

    // Read-only keeps only Sichern, Reparieren and Speichern; in the list, repair stays possible
    // but delete is disabled.
    prog.ReadOnly = true;
    QVERIFY(!execute([](QDialog *dialog) {
        QCOMPARE(visibleTabs(dialog), (QStringList{QStringLiteral("Sichern"), QStringLiteral("Reparieren"), QStringLiteral("Speichern")}));
        auto *list = child<QListWidget>(dialog, "lbDatenbanken");
        list->setCurrentRow(0);
        QVERIFY(child<QPushButton>(dialog, "btReparieren")->isEnabled());
        QVERIFY(!child<QPushButton>(dialog, "btLoeschen")->isEnabled());
        dialog->reject();
    }));

    prog.ReadOnly = false;
    // Without a database name there is nothing to back up: "Sichern" is hidden and
    // "Wiederherstellen" becomes the current tab.
    prog.DatabaseName.clear();
    QVERIFY(!execute([](QDialog *dialog) {
        QCOMPARE(visibleTabs(dialog), (QStringList{QStringLiteral("Wiederherstellen"), QStringLiteral("Reparieren"), QStringLiteral("Speichern")}));
        QCOMPARE(child<QTabWidget>(dialog, "pcBackup")->currentWidget()->objectName(), QStringLiteral("tbsWiederherstellen"));
        dialog->reject();
    }));

    // DatabaseName is still empty here; in portable mode the data folder is fixed to the program's
    // folder, so "rbProgramm" is checked and the other three choices are disabled.
    prog.Portable = true;
    QVERIFY(!execute([&](QDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral(" ") + prog.ProductName + QStringLiteral("  (P) - Datensicherung"));
        QVERIFY(child<QRadioButton>(dialog, "rbProgramm")->isChecked());
        for (const char *name : {"rbStandard", "rbEigene", "rbAnderer"})
            QVERIFY(!child<QRadioButton>(dialog, name)->isEnabled());
        dialog->reject();
    }));
}

void TestBackupDialog::backupAndRestoreThroughTheDialog()
{
    TKVProg &prog = m_school->prog();
    const QString archive = m_dir->filePath(QStringLiteral("Sicherung"));
    // Table file before the backup; the restore must bring exactly these bytes back.
    const QByteArray table = readFile(TdmData::TableFileOf(school()));
    // Ownership passes to prog through the unique_ptr below; with an administrator password set,
    // the scripted "admin" answer is used at the password prompt.
    TKVPasswordFile *store = new TKVPasswordFile(m_dir->filePath(QStringLiteral("laufbahnempfehlung.kvl")));
    store->SetAdminPassword(QStringLiteral("admin"));
    prog.SetPasswordStore(std::unique_ptr<TKVPasswordStore>(store));
    // Answers are used in the order the prompts appear: save path, administrator password, archive
    // to open, then the button of the restore question.
    TKVPromptScope prompts;
    // The save answer has no extension; the archive is found as "Sicherung.zip", which is also the
    // path given when it is opened again.
    prompts->answer(archive); // the save dialog; ".zip" is added
    prompts->answer(QStringLiteral("admin"));
    prompts->answer(archive + QStringLiteral(".zip"));
    prompts->answer(QStringLiteral("Datenbank wiederherstellen"));
    execute([&](QDialog *dialog) {
        child<QPushButton>(dialog, "btSichern")->click();
        QVERIFY(QFile::exists(archive + QStringLiteral(".zip")));
        // The school changes after the backup; the restore brings the backed-up one back.
        QVERIFY(writeFile(TdmData::TableFileOf(school()), "kaputt"));
        child<QPushButton>(dialog, "btWiederherstellen")->click();
    });
    // Every prompt shown during the run, scripted or not, in order of appearance.
    const QList<TKVShownPrompt> &shown = prompts->shown();
    QCOMPARE(prompts->unexpected(), 0);
    QCOMPARE(shown[0].kind, QStringLiteral("save"));
    QCOMPARE(shown[0].title, QStringLiteral("Sicherungsdatei speichern unter"));
    // The first prompt is the save dialog; its suggestion lies in the Backup folder and is built
    // from BackupPrefix and the school name.
    QVERIFY(shown[0].text.contains(QLatin1String("Backup/DAZ_Musterschule_")));
    // Searched for rather than indexed, because other prompts such as waits may come between.
    const auto done = std::find_if(shown.begin(), shown.end(), [](const TKVShownPrompt &p) {
        return p.instruction == QStringLiteral("Datensicherung durchgeführt");
    });
    QVERIFY(done != shown.end());
    QVERIFY(done->text.contains(QLatin1String("<b>Sicherung.zip</b>")));
    QVERIFY(done->text.contains(QLatin1String("Einzeldateien)")));
    const TKVShownPrompt &ask = *std::find_if(shown.begin(), shown.end(), [](const TKVShownPrompt &p) {
        return p.instruction == QLatin1String("Datenbank aus Sicherungsdatei wiederherstellen?");
    });
    QVERIFY(ask.text.contains(QLatin1String("<B>Musterschule</B>")));
    // The restore question offers three buttons; the script picks the first, which restores over
    // the existing school.
    QCOMPARE(ask.buttons, (QStringList{QStringLiteral("Datenbank wiederherstellen"), QStringLiteral("als neue Schule wiederherstellen"), QStringLiteral("Abbrechen")}));
    QCOMPARE(shown.last().instruction, QStringLiteral("Wiederherstellung durchgeführt"));
    QVERIFY(shown.last().text.contains(QStringLiteral("Über <i>Datei>Schule auswählen</i>"))); // the menu's real path
    QCOMPARE(readFile(TdmData::TableFileOf(school())), table);
}

void TestBackupDialog::restoreOfAnotherProgramsArchiveChangesNothing()
{
    TKVProg &prog = m_school->prog();
    const QString archive = m_dir->filePath(QStringLiteral("fremd.kvz"));
    // The comment "Anderes Programm" differs from prog.BackupComment, so the restore takes this
    // archive as another program's. The last field is left empty.
    TKVBackupRequest request{prog.DataFolder(), QStringLiteral("Musterschule"), QStringLiteral("Anderes Programm"), archive, QString()};
    TKVNoProgress progress;
    QCOMPARE(MakeBackup(request, progress).status, TKVBackupOutcome::Done);
    // Changed after the backup, so a restore that wrote anything would replace these bytes.
    QVERIFY(writeFile(JoinPath(school(), QStringLiteral("schule.ini")), "[Schule]\r\nName=Neu\r\n"));
    TKVPromptScope prompts;
    prompts->answer(archive);
    prompts->answer(QStringLiteral("Datenbank wiederherstellen"));
    execute([](QDialog *dialog) { child<QPushButton>(dialog, "btWiederherstellen")->click(); });
    // The refusal comes as a "Hinweis" notice after the question, and schule.ini keeps the new
    // contents.
    QCOMPARE(prompts->shown().last().title, QStringLiteral("Hinweis"));
    QCOMPARE(prompts->shown().last().instruction, QStringLiteral("Zurückholen nicht möglich"));
    QCOMPARE(readFile(JoinPath(school(), QStringLiteral("schule.ini"))), QByteArray("[Schule]\r\nName=Neu\r\n"));

    // A file that is no archive at all.
    QVERIFY(writeFile(archive, "keine Sicherung"));
    // Only the open dialog is scripted this time, because a file that is no archive is rejected
    // before the restore question.
    prompts->clear();
    prompts->answer(archive);
    execute([](QDialog *dialog) { child<QPushButton>(dialog, "btWiederherstellen")->click(); });
    QCOMPARE(prompts->shown().last().text, QStringLiteral("Die ausgewählte Sicherungsdatei enthält keine verwendbaren Daten."));
}

void TestBackupDialog::repairListAndRepair()
{
    const QString data = m_school->prog().DataFolder();
    // Three of these are the program's own folders and are not listed; the empty "Zweite Schule"
    // is listed as a school.
    for (const char *folder : {"PDF", "Backup", "Formulare", "Zweite Schule"})
        QVERIFY(ForceFolder(JoinPath(data, QLatin1String(folder))));
    TKVPromptScope prompts;
    prompts->answer(QStringLiteral("Reparaturfunktion starten"));
    execute([](QDialog *dialog) {
        auto *list = child<QListWidget>(dialog, "lbDatenbanken");
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        QCOMPARE(names, (QStringList{QStringLiteral("Musterschule"), QStringLiteral("Zweite Schule")}));
        // Repair needs a selected school, so the button is disabled until a row is chosen.
        QVERIFY(!child<QPushButton>(dialog, "btReparieren")->isEnabled());
        list->setCurrentRow(0);
        child<QPushButton>(dialog, "btReparieren")->click();
    });
    // Only the wait messages are collected; the repair reports three steps, numbered 1 to 3 of 3,
    // in order.
    QStringList waits;
    for (const TKVShownPrompt &prompt : prompts->shown())
        if (prompt.kind == QLatin1String("wait"))
            waits << prompt.text;
    QCOMPARE(waits, (QStringList{QStringLiteral("Datenbankreparatur: Schritt 1 von 3"), QStringLiteral("Datenbankreparatur: Schritt 2 von 3"),
                                 QStringLiteral("Datenbankreparatur: Schritt 3 von 3")}));
    QCOMPARE(prompts->shown().last().instruction, QStringLiteral("Datenbankreparatur durchgeführt"));
    // The repaired school still opens.
    QVERIFY(m_school->data().OpenSchool());
}

void TestBackupDialog::repairOfAnEncryptedSchoolAsksForItsPassword()
{
    {
        TKVPromptScope prompts; // "Das Datenbankkennwort wurde geändert."
        QVERIFY(m_school->data().OpenSchool());
        // From now on the school needs "geheim" to open; the scope above takes the confirmation
        // message.
        m_school->data().ChangeDatabasePassword(QStringLiteral("geheim"));
    }
    // A run that has not opened the school yet.
    TdmData fresh(m_school->prog());
    // Runs one repair with a new scripted scope, answering the start question and then the
    // password prompt with `typed`. It returns the last instruction shown, or an empty string if
    // no password was asked, so a repair that never asked fails both comparisons.
    const auto repair = [&](const QString &typed) {
        TKVPromptScope prompts;
        prompts->answer(QStringLiteral("Reparaturfunktion starten"));
        prompts->answer(typed);
        // The dialog gets `fresh`, not the fixture's data object, so the password is not already
        // known when the repair opens the database.
        RunInWindow([&] { TfrmKVDBBackup(m_school->prog(), fresh).Execute(m_school->prog().DatabaseName); }, [](QDialog *dialog) {
            child<QListWidget>(dialog, "lbDatenbanken")->setCurrentRow(0);
            child<QPushButton>(dialog, "btReparieren")->click();
        });
        const auto asked = std::find_if(prompts->shown().begin(), prompts->shown().end(),
                                        [](const TKVShownPrompt &prompt) { return prompt.kind == QLatin1String("password"); });
        return asked == prompts->shown().end() ? QString() : prompts->shown().last().instruction;
    };
    // An empty password fails the repair; the right one lets it finish.
    QCOMPARE(repair(QString()), QStringLiteral("Fehler: Datenbankreparatur nicht durchgeführt"));
    QCOMPARE(repair(QStringLiteral("geheim")), QStringLiteral("Datenbankreparatur durchgeführt"));
}

void TestBackupDialog::restoreAsANewSchool()
{
    TKVProg &prog = m_school->prog();
    const QString archive = m_dir->filePath(QStringLiteral("s.zip"));
    TKVNoProgress progress;
    // Made with prog.BackupComment, so the restore accepts this archive as its own program's.
    QCOMPARE(MakeBackup({prog.DataFolder(), QStringLiteral("Musterschule"), prog.BackupComment, archive, QString()}, progress).status,
             TKVBackupOutcome::Done);
    const QByteArray table = readFile(TdmData::TableFileOf(school()));
    QVERIFY(writeFile(JoinPath(school(), QStringLiteral("schule.ini")), "[Schule]\r\nName=Neu\r\n"));
    // The prompts shown; none when anything was asked that the user did not expect.
    const auto restoreAs = [&](const QStringList &names) {
        TKVPromptScope prompts;
        prompts->answer(archive);
        prompts->answer(QStringLiteral("als neue Schule wiederherstellen"));
        for (const QString &name : names)
            prompts->answer(name);
        execute([](QDialog *dialog) { child<QPushButton>(dialog, "btWiederherstellen")->click(); });
        return prompts->unexpected() == 0 ? prompts->shown() : QList<TKVShownPrompt>{};
    };
    QList<TKVShownPrompt> shown = restoreAs({QStringLiteral("Musterschule 2")});
    // Index 0 is the open dialog, 1 the restore question, 2 the name input. "Musterschule" exists,
    // so the first free name offered is "Musterschule 2".
    QCOMPARE(shown.value(2).instruction, QStringLiteral("Musterschule 2")); // the first free name is offered
    QCOMPARE(shown.last().instruction, QStringLiteral("Wiederherstellung durchgeführt"));
    QCOMPARE(readFile(TdmData::TableFileOf(JoinPath(prog.DataFolder(), QStringLiteral("Musterschule 2")))), table);
    // The school of the archive's name stays as it is.
    QCOMPARE(readFile(JoinPath(school(), QStringLiteral("schule.ini"))), QByteArray("[Schule]\r\nName=Neu\r\n"));

    // A name is checked as every school name (no path, none that is taken), and a wrong one is asked for again.
    shown = restoreAs({QStringLiteral("../Fremd"), QStringLiteral("Musterschule 2"), QStringLiteral("Musterschule 4")});
    QCOMPARE(shown.value(2).instruction, QStringLiteral("Musterschule 3"));
    QCOMPARE(shown.value(3).text, QStringLiteral("Der Name der Schule darf keine Pfadangabe enthalten: ../Fremd"));
    QCOMPARE(shown.value(4).instruction, QStringLiteral("../Fremd"));
    QCOMPARE(shown.value(5).text, QStringLiteral("Datenbank existiert bereits."));
    QCOMPARE(shown.last().instruction, QStringLiteral("Wiederherstellung durchgeführt"));
    QVERIFY(QFileInfo(JoinPath(prog.DataFolder(), QStringLiteral("Musterschule 4"))).isDir());
    // The refused path left nothing outside the data folder.
    QVERIFY(!QFileInfo::exists(JoinPath(prog.DataFolder(), QStringLiteral("../Fremd"))));
    // Giving up at the name restores nothing.
    shown = restoreAs({QString()});
    QCOMPARE(shown.last().kind, QStringLiteral("input"));
}

void TestBackupDialog::deleteAsksAndMovesTheSchoolAway()
{
    TKVPromptScope prompts;
    // The first click is answered "Nein" and the folder stays; the second is answered "Ja",
    // removing it from the data folder and emptying the list.
    prompts->answer(QStringLiteral("Nein"));
    prompts->answer(QStringLiteral("Ja"));
    execute([&](QDialog *dialog) {
        auto *list = child<QListWidget>(dialog, "lbDatenbanken");
        list->setCurrentRow(0);
        child<QPushButton>(dialog, "btLoeschen")->click();
        QVERIFY(QFileInfo(school()).isDir());
        child<QPushButton>(dialog, "btLoeschen")->click();
        QVERIFY(!QFileInfo::exists(school()));
        QCOMPARE(list->count(), 0);
    });
    QCOMPARE(prompts->shown().first().instruction, QStringLiteral("Datenbank löschen?"));
    QCOMPARE(prompts->unexpected(), 0);
}

void TestBackupDialog::dataFolderChoice()
{
    TKVProg &prog = m_school->prog();
    prog.DataFolderOverride.clear(); // a folder given for the run is never replaced by a stored one
    const QString other = m_dir->filePath(QStringLiteral("Anderer Ordner"));
    QVERIFY(ForceFolder(other));
    TKVPromptScope prompts;
    prompts->answer(other);
    execute([&](QDialog *dialog) {
        // "rbEigene" sets code "E" and points the data folder at the product's folder under
        // Documents, creating it if needed.
        child<QRadioButton>(dialog, "rbEigene")->click();
        QCOMPARE(prog.DataFolderCode, QStringLiteral("E"));
        QCOMPARE(prog.DataFolder(), JoinPath(SpecialFolder(TKVSpecialFolder::Documents), prog.ProductName + QLatin1Char('/')));
        QVERIFY(QFileInfo(prog.DataFolder()).isDir());
        // The folder chosen here holds no school, so the tabs are the same as without a database:
        // "Sichern" is hidden.
        child<QPushButton>(dialog, "btDatenordner")->click();
        QVERIFY(child<QRadioButton>(dialog, "rbAnderer")->isChecked());
        QCOMPARE(visibleTabs(dialog), (QStringList{QStringLiteral("Wiederherstellen"), QStringLiteral("Reparieren"), QStringLiteral("Speichern")}));
    });
    // The choice of "A" outlasts the dialog.
    QCOMPARE(prog.DataFolderCode, QStringLiteral("A"));
    QCOMPARE(prompts->shown().first().title, QStringLiteral("Datenordner auswählen"));
}

void TestBackupDialog::backupAtClose()
{
    TKVProg &prog = m_school->prog();
    bool result = false;
    // "btWeiter" ends the dialog with true; dismissing it returns false.
    RunInWindow([&] { result = TfrmKVDirBackupZIP::BackupAtClose(prog.DataFolder(), QStringLiteral("Musterschule"), prog.BackupComment); },
                [](QDialog *dialog) { child<QPushButton>(dialog, "btWeiter")->click(); });
    QVERIFY(result);
    RunInWindow([&] { result = TfrmKVDirBackupZIP::BackupAtClose(prog.DataFolder(), QStringLiteral("Musterschule"), prog.BackupComment); },
                [](QDialog *dialog) { dialog->reject(); });
    QVERIFY(!result);

    TKVPromptScope prompts;
    const QString archive = m_dir->filePath(QStringLiteral("Ende.zip"));
    prompts->answer(archive);
    // "btSichern" asks for a path with its own title, writes the archive there and returns true.
    RunInWindow([&] { result = TfrmKVDirBackupZIP::BackupAtClose(prog.DataFolder(), QStringLiteral("Musterschule"), prog.BackupComment); },
                [](QDialog *dialog) { child<QPushButton>(dialog, "btSichern")->click(); });
    QVERIFY(result);
    QCOMPARE(prompts->shown().first().title, QStringLiteral("KVS Sicherungsdatei speichern unter"));
    QCOMPARE(prompts->shown().last().instruction, QStringLiteral("Datensicherung durchgeführt"));
    QVERIFY(QFile::exists(archive));
}


void TestBackupDialog::moveToTheServerAndBack()
{
    KV_REQUIRE_ENGINE(true);
    QString why;
    // The address of the server the test uses; `why` is filled but not used here.
    TKVServerAddress server = *TestServer(why);
    // A schema per process id, so parallel runs do not share tables; it is dropped at the end.
    server.schema = QStringLiteral("kvdialog_%1").arg(QCoreApplication::applicationPid());
    TKVPromptScope prompts;
    QVERIFY(execute([&](QDialog *dialog) {
        child<QTabWidget>(dialog, "pcBackup")->setCurrentWidget(child<QWidget>(dialog, "tbsServer"));
        auto *there = child<QPushButton>(dialog, "btZumServer");
        auto *back = child<QPushButton>(dialog, "btZurDatei");
        auto *where = child<QLabel>(dialog, "lbSpeicherort");
        // Moving needs the server fields filled in; both directions are disabled until then.
        QVERIFY(!there->isEnabled()); // no server named yet
        QVERIFY(!back->isEnabled());
        child<QLineEdit>(dialog, "edRechner")->setText(server.host);
        child<QSpinBox>(dialog, "edPort")->setValue(server.port);
        child<QLineEdit>(dialog, "edDatenbank")->setText(server.database);
        child<QLineEdit>(dialog, "edSchema")->setText(server.schema);
        child<QLineEdit>(dialog, "edBenutzer")->setText(server.user);
        QVERIFY(there->isEnabled());
        there->click();
        // After the move the location label names the server. Only the move back is enabled, and
        // the school's table reports that it lives on the server.
        QVERIFY2(where->text().contains(QStringLiteral("Server ")), qPrintable(where->text()));
        QVERIFY(!there->isEnabled());
        QVERIFY(back->isEnabled());
        QVERIFY(TKVSchoolTable::Of(school()).OnServer());
        back->click();
        QVERIFY2(where->text().contains(QStringLiteral("<b>Datei</b>")), qPrintable(where->text()));
        child<QPushButton>(dialog, "btSchliessen")->click();
    }));
    // Two prompts in all: the first reports the 60 records moved and the new location, and the
    // second must name the schema.
    QCOMPARE(prompts->shown().size(), 2);
    QVERIFY2(prompts->shown()[0].text.startsWith(QStringLiteral("60 Datensätze übertragen. Speicherort jetzt: Server ")), qPrintable(prompts->shown()[0].text));
    QVERIFY2(prompts->shown()[1].text.contains(server.schema), qPrintable(prompts->shown()[1].text));
    QVERIFY(!TKVSchoolTable::Of(school()).OnServer());
    // The test schema is dropped through a connection to "public"; CASCADE removes the tables the
    // move created in it.
    TKVDatabase db;
    server.schema = QStringLiteral("public");
    db.OpenServer(server);
    db.Execute(QStringLiteral("DROP SCHEMA kvdialog_%1 CASCADE").arg(QCoreApplication::applicationPid()));
}

QTEST_MAIN(TestBackupDialog)
#include "tst_backupdialog.moc"
