// The password file beside the program file, the two password prompts and the
// new-password dialog.

#include "core/KVIniFile.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/fKVGetKennwort.h"
#include "core/fKVPasswordGet.h"
#include "core/fSplash.h"
#include "core/widgets/KVWidgetPrompts.h"
#include "model/fKVPasswordSet.h"
#include "safety/KVPasswordFile.h"
#include "KVModalDialogs.h"
#include "KVScriptedPrompts.h"
#include "KVTestFiles.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Runs `work` with so little address space left that the memory of a
// password hash (64 MiB) cannot be had, as on a machine that runs out of it.
void withoutMemoryForAHash(const std::function<void()> &work)
{
    // The current limits, put back after the work. The hard limit is kept so the soft limit can be
    // raised again.
    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_AS, &saved) == 0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    QVERIFY(statm.open(QIODevice::ReadOnly));
    // The first field of /proc/self/statm is the process's total size in pages; times the page
    // size that gives the bytes of address space in use.
    const rlim_t used = statm.readLine().split(' ').first().toULongLong() * rlim_t(sysconf(_SC_PAGESIZE));
    // Only 16 MiB above current use: for example, at 300 MiB in use the limit is 316 MiB, so a 64
    // MiB hash allocation cannot succeed.
    const rlimit tight{used + 16 * 1024 * 1024, saved.rlim_max};
    QVERIFY(setrlimit(RLIMIT_AS, &tight) == 0);
    work();
    setrlimit(RLIMIT_AS, &saved);
}

} // namespace

// Each test gets a new temporary folder holding the password file that file() names.
class TestPasswords : public QObject
{
    Q_OBJECT

private slots:
    // Test mode sends QStandardPaths locations to test folders, so per-user files written here
    // stay out of the real ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void passwordsAreStoredAsHashesOnly();
    void clearTextFileOfAnOlderInstallationIsUpgraded();
    void missingFileOrKeyMeansNoPassword();
    void emptyPasswordRemovesIt();
    void readOnlyFileIsWrittenAndMissingFolderIsAFailure();
    void programObjectChecksAgainstTheFile();
    void failedHashKeepsThePasswordsAndTheFile();
    void installedProgramKeepsThePasswordsPerUser();
    void splashGivesWayToThePasswordPrompt();
    void adminPromptTakesTitleAndText();
    void closingTheAdminPromptIsCancel();
    void databasePromptNamesTheDatabase();
    void newPasswordDialogCancelsOnEnterAndComparesCase();

private:
    QString file() const { return JoinPath(m_dir->path(), QStringLiteral("laufbahnempfehlung.kvl")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPasswords::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The user's own password file (of the test's HOME) that an earlier test wrote.
    QFile::remove(JoinPath(TKVProg(file()).OwnFilesFolder(), QStringLiteral("laufbahnempfehlung.kvl")));
}

void TestPasswords::passwordsAreStoredAsHashesOnly()
{
    // FileOf keeps the folder and base name of the program file and swaps its extension for
    // ".kvl".
    QCOMPARE(TKVPasswordFile::FileOf(JoinPath(m_dir->path(), QStringLiteral("laufbahnempfehlung.exe"))), file());
    TKVPasswordFile store(file());
    store.SetAdminPassword(QStringLiteral("Verwalter7"));
    store.SetProgramPassword(QStringLiteral("Schule"));
    QVERIFY(store.Save());

    const QByteArray bytes = readFile(file());
    QVERIFY(!bytes.contains("Verwalter7"));
    QVERIFY(!bytes.contains("Schule"));
    // One argon2id hash for each of the two passwords, and neither password in clear text.
    QCOMPARE(bytes.count("$argon2id$"), 2);

    TKVPasswordFile reloaded(file());
    reloaded.Load();
    QVERIFY(reloaded.HasAdminPassword());
    QVERIFY(reloaded.HasProgramPassword());
    QVERIFY(reloaded.MatchesAdminPassword(QStringLiteral("Verwalter7")));
    QVERIFY(reloaded.MatchesProgramPassword(QStringLiteral("Schule")));
    // Exact and case-sensitive; one password never opens the other door.
    for (const QString &wrong : {QStringLiteral("verwalter7"), QStringLiteral("Verwalter"), QString(), QStringLiteral("Schule")})
        QVERIFY2(!reloaded.MatchesAdminPassword(wrong), qPrintable(wrong));
    QVERIFY(!reloaded.MatchesProgramPassword(QStringLiteral("Verwalter7")));
    // Every hash has its own salt: the same password gives another hash.
    QVERIFY(HashPassword(QStringLiteral("Schule")) != HashPassword(QStringLiteral("Schule")));
}

void TestPasswords::clearTextFileOfAnOlderInstallationIsUpgraded()
{
    // The clear-text format uses keys PWAdmin and PWProg in section Kennwort; a second section
    // checks that the upgrade keeps other entries.
    QVERIFY(writeFile(file(), "[Kennwort]\r\nPWAdmin=admin\r\nPWProg=start\r\n[Andere]\r\nX=1\r\n"));
    TKVPasswordFile store(file());
    // Loading clear text rewrites both values as argon2id hashes, while matching stays exact and
    // case-sensitive.
    store.Load();
    QVERIFY(store.MatchesAdminPassword(QStringLiteral("admin")));
    QVERIFY(store.MatchesProgramPassword(QStringLiteral("start")));
    QVERIFY(!store.MatchesAdminPassword(QStringLiteral("Admin")));

    const TKVIniFile ini(file());
    QVERIFY(ini.ReadString(QStringLiteral("Kennwort"), QStringLiteral("PWAdmin")).startsWith(QLatin1String("$argon2id$")));
    QVERIFY(ini.ReadString(QStringLiteral("Kennwort"), QStringLiteral("PWProg")).startsWith(QLatin1String("$argon2id$")));
    QVERIFY(!readFile(file()).contains("=admin"));
    QVERIFY(!readFile(file()).contains("=start"));
    QCOMPARE(ini.ReadString(QStringLiteral("Andere"), QStringLiteral("X")), QStringLiteral("1"));
}

void TestPasswords::missingFileOrKeyMeansNoPassword()
{
    // No file means no passwords: an empty entry passes the program check, and Load does not
    // create the file.
    TKVPasswordFile none(file());
    none.Load();
    QVERIFY(!none.HasAdminPassword());
    QVERIFY(!none.HasProgramPassword());
    QVERIFY(none.MatchesProgramPassword(QString()));
    QVERIFY(!QFile::exists(file()));

    // An empty value counts as no password.
    QVERIFY(writeFile(file(), "[Kennwort]\r\nPWProg=\r\n"));
    TKVPasswordFile empty(file());
    empty.Load();
    QVERIFY(!empty.HasAdminPassword());
    QVERIFY(!empty.HasProgramPassword());
}

void TestPasswords::emptyPasswordRemovesIt()
{
    TKVPasswordFile store(file());
    store.SetAdminPassword(QStringLiteral("admin"));
    QVERIFY(store.Save());
    // Setting an empty password removes it, in memory and in the saved file.
    store.SetAdminPassword(QString());
    QVERIFY(!store.HasAdminPassword());
    QVERIFY(store.Save());
    TKVPasswordFile reloaded(file());
    reloaded.Load();
    QVERIFY(!reloaded.HasAdminPassword());
}

void TestPasswords::readOnlyFileIsWrittenAndMissingFolderIsAFailure()
{
    QVERIFY(writeFile(file(), "[Kennwort]\r\n"));
    // The file is read-only for its owner, yet Save succeeds and the new password is read back.
    QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::ReadUser);
    TKVPasswordFile store(file());
    store.SetProgramPassword(QStringLiteral("start"));
    QVERIFY(store.Save());
    TKVPasswordFile reloaded(file());
    reloaded.Load();
    QVERIFY(reloaded.MatchesProgramPassword(QStringLiteral("start")));

    // A file in a missing folder cannot be saved, and Save returns false.
    TKVPasswordFile nowhere(JoinPath(m_dir->path(), QStringLiteral("fehlt/laufbahnempfehlung.kvl")));
    nowhere.SetProgramPassword(QStringLiteral("start"));
    QVERIFY(!nowhere.Save());
}

void TestPasswords::programObjectChecksAgainstTheFile()
{
    TKVProg prog(JoinPath(m_dir->path(), QStringLiteral("laufbahnempfehlung")));
    QVERIFY(writeFile(file(), "[Kennwort]\r\nPWProg=start\r\nPWAdmin=admin\r\n"));
    InstallPasswordFile(prog);
    TKVPromptScope prompts;
    // Each check uses the next scripted answer: empty fails, "start" passes, and "admin" passes
    // the administrator check.
    prompts->answer(QString()); // an empty entry is a wrong one
    QVERIFY(!prog.CheckProgramPassword());
    prompts->answer(QStringLiteral("start"));
    QVERIFY(prog.CheckProgramPassword());
    prompts->answer(QStringLiteral("admin"));
    QVERIFY(prog.CheckAdminPassword());
    QCOMPARE(prompts->unexpected(), 0);
}

void TestPasswords::failedHashKeepsThePasswordsAndTheFile()
{
    QVERIFY(writeFile(file(), "[Kennwort]\r\nPWAdmin=admin\r\nPWProg=start\r\n"));
    const QByteArray clearText = readFile(file());
    TKVPasswordFile older(file());
    // Under the limit Load cannot hash the clear-text passwords. The file stays unchanged and the
    // passwords still match exactly; empty or partial entries do not match.
    withoutMemoryForAHash([&] { older.Load(); });
    // Not hashed, so not rewritten; the passwords still hold, none of them lets everybody in.
    QCOMPARE(readFile(file()), clearText);
    QVERIFY(older.MatchesAdminPassword(QStringLiteral("admin")));
    QVERIFY(older.MatchesProgramPassword(QStringLiteral("start")));
    QVERIFY(!older.MatchesProgramPassword(QString()));
    QVERIFY(!older.MatchesProgramPassword(QStringLiteral("star")));

    TKVPasswordFile store(file());
    // Without the limit this Load hashes the file; the hashed contents are the baseline for the
    // failed change below.
    store.Load();
    const QByteArray hashed = readFile(file());
    bool taken = true;
    // The new password cannot be hashed, so SetProgramPassword returns false, the old password
    // still holds and the file stays as it was.
    withoutMemoryForAHash([&] { taken = store.SetProgramPassword(QStringLiteral("neu")); });
    QVERIFY(!taken);
    QVERIFY(store.MatchesProgramPassword(QStringLiteral("start")));
    QVERIFY(!store.MatchesProgramPassword(QStringLiteral("neu")));
    // Once the limit is lifted, hashing works again.
    QVERIFY(!HashPassword(QStringLiteral("neu")).value().isEmpty());
    QCOMPARE(readFile(file()), hashed);
}

void TestPasswords::installedProgramKeepsThePasswordsPerUser()
{
    // The program folder of an installed program is no user's to write.
    const QString programFolder = JoinPath(m_dir->path(), QStringLiteral("usr/bin"));
    QVERIFY(ForceFolder(programFolder));
    QVERIFY(writeFile(JoinPath(programFolder, QStringLiteral("laufbahnempfehlung.kvl")), "[Kennwort]\r\nPWProg=alt\r\n"));
    // Read and enter only: the program folder cannot be written, which makes the store write the
    // user's own file.
    QFile::setPermissions(programFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    TKVProg prog(JoinPath(programFolder, QStringLiteral("laufbahnempfehlung")));
    InstallPasswordFile(prog);
    // The older installation's password is read ...
    QVERIFY(prog.Passwords().MatchesProgramPassword(QStringLiteral("alt")));
    // ... and a new one is kept in the user's folder, where the next start finds it.
    QVERIFY(prog.Passwords().SetProgramPassword(QStringLiteral("neu")));
    QVERIFY(prog.Passwords().Save());
    const QString own = JoinPath(prog.OwnFilesFolder(), QStringLiteral("laufbahnempfehlung.kvl"));
    // The new file lies outside the program folder.
    QVERIFY(!own.startsWith(IncludeBackslash(programFolder)));
    QVERIFY(readFile(own).contains("$argon2id$"));
    TKVProg next(JoinPath(programFolder, QStringLiteral("laufbahnempfehlung")));
    InstallPasswordFile(next);
    QVERIFY(next.Passwords().MatchesProgramPassword(QStringLiteral("neu")));
    // Write permission comes back so the temporary folder can be removed; the older file in the
    // program folder is unchanged.
    QFile::setPermissions(programFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(readFile(JoinPath(programFolder, QStringLiteral("laufbahnempfehlung.kvl"))), QByteArray("[Kennwort]\r\nPWProg=alt\r\n"));
}

void TestPasswords::splashGivesWayToThePasswordPrompt()
{
    TfrmSplash splash(QStringLiteral("Laufbahnempfehlung"));
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    TKVProg prog(JoinPath(m_dir->path(), QStringLiteral("laufbahnempfehlung")));
    auto store = std::make_unique<TKVPasswordFile>(file());
    QVERIFY(store->SetProgramPassword(QStringLiteral("start")));
    prog.SetPasswordStore(std::move(store));
    // Real widget prompts replace the scripted ones for this test, and the previous ones are put
    // back afterwards.
    auto previous = InstallPrompts(std::make_unique<TKVWidgetPrompts>());
    bool splashHidden = false;
    // Runs when the password prompt appears. It records whether the splash is hidden at that
    // moment, then types the password and presses Return.
    WhenShown([&](QDialog *prompt) {
        splashHidden = !splash.isVisible();
        QVERIFY(QTest::qWaitForWindowActive(prompt));
        QTest::keyClicks(child<QLineEdit>(prompt, "ePW"), QStringLiteral("start"));
        QTest::keyClick(child<QLineEdit>(prompt, "ePW"), Qt::Key_Return);
    });
    const bool accepted = prog.CheckProgramPassword();
    InstallPrompts(std::move(previous));
    QVERIFY(splashHidden);
    QVERIFY(accepted);
}

void TestPasswords::adminPromptTakesTitleAndText()
{
    TfrmKVGetKennwort dialog;
    QString explanation;
    WhenShown([&](QDialog *shown) {
        QCOMPARE(shown->windowTitle(), QStringLiteral("Bitte Kennwort eingeben"));
        QCOMPARE(child<QLabel>(shown, "lbTitel")->text(), QStringLiteral("Programmkennwort"));
        explanation = child<QLabel>(shown, "lbInfo")->text();
        auto *entry = child<QLineEdit>(shown, "ePW");
        QCOMPARE(entry->echoMode(), QLineEdit::Password);
        QTest::keyClicks(entry, QStringLiteral("start"));
        QTest::keyClick(entry, Qt::Key_Return); // "&OK" is the default button
    });
    // Without a text of its own the prompt shows the standard explanation; the title argument goes
    // to "lbTitel".
    QCOMPARE(dialog.Execute(QStringLiteral("Programmkennwort")), QStringLiteral("start"));
    QCOMPARE(explanation, QStringLiteral("Die gewünschte Funktion ist nur für Personen mit entsprechender Berechtigung verfügbar. Bitte geben Sie das gültige Kennwort ein."));

    WhenShown([&](QDialog *shown) {
        explanation = child<QLabel>(shown, "lbInfo")->text();
        shown->accept();
    });
    // A given text replaces the explanation. Accepting with an empty entry returns an empty
    // string.
    QCOMPARE(dialog.Execute(QStringLiteral("Administratorkennwort"), QStringLiteral("Nur für Lehrkräfte")), QString());
    QCOMPARE(explanation, QStringLiteral("Nur für Lehrkräfte"));
}

void TestPasswords::closingTheAdminPromptIsCancel()
{
    TfrmKVGetKennwort dialog;
    WhenShown([](QDialog *shown) {
        QTest::keyClicks(child<QLineEdit>(shown, "ePW"), QStringLiteral("admin"));
        // Closing the window returns an empty string, even with text typed in.
        shown->close();
    });
    QCOMPARE(dialog.Execute(QStringLiteral("Administratorkennwort")), QString());
}

void TestPasswords::databasePromptNamesTheDatabase()
{
    TfrmKVPasswordGet dialog;
    WhenShown([](QDialog *shown) {
        QCOMPARE(shown->windowTitle(), QStringLiteral("Laufbahnempfehlung"));
        // The database prompt stays on top and leaves "lbProgramm" empty.
        QVERIFY(shown->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(child<QLabel>(shown, "lbTitel")->text(), QStringLiteral("Laufbahnempfehlung - Musterschule"));
        QCOMPARE(child<QLabel>(shown, "lbProgramm")->text(), QString());
        QCOMPARE(child<QLabel>(shown, "lbDatenbank")->text(), QStringLiteral("Musterschule"));
        QTest::keyClicks(child<QLineEdit>(shown, "edPassword"), QStringLiteral("geheim"));
        // Cancel returns an empty string, even with a password typed; Return in the entry returns
        // it.
        child<QPushButton>(shown, "btCancel")->click();
    });
    QCOMPARE(dialog.Execute(QStringLiteral("Laufbahnempfehlung"), QStringLiteral("Laufbahnempfehlung - Musterschule"),
                            QStringLiteral("Musterschule")),
             QString());
    WhenShown([](QDialog *shown) {
        QTest::keyClicks(child<QLineEdit>(shown, "edPassword"), QStringLiteral("geheim"));
        QTest::keyClick(child<QLineEdit>(shown, "edPassword"), Qt::Key_Return);
    });
    QCOMPARE(dialog.Execute(QStringLiteral("Laufbahnempfehlung"), QStringLiteral("Datenbankkennwort"), QStringLiteral("Musterschule")),
             QStringLiteral("geheim"));
}

void TestPasswords::newPasswordDialogCancelsOnEnterAndComparesCase()
{
    TKVPasswordSetFRM dialog;
    QString password = QStringLiteral("unverändert");
    WhenShown([](QDialog *shown) {
        auto *first = child<QLineEdit>(shown, "edPassword");
        auto *second = child<QLineEdit>(shown, "edPassword2");
        auto *ok = child<QPushButton>(shown, "btOK");
        // With both entries empty, confirming is possible. Entries that differ only in case
        // disable "&OK", and equal ones enable it again.
        QVERIFY(ok->isEnabled()); // both empty: confirming would remove the password
        QTest::keyClicks(first, QStringLiteral("Geheim"));
        QTest::keyClicks(second, QStringLiteral("geheim"));
        QVERIFY(!ok->isEnabled());
        second->setText(QStringLiteral("Geheim"));
        QVERIFY(ok->isEnabled());
        // Return in the second entry ends the dialog as a cancel: Execute returns false and the
        // password passed in stays unchanged.
        QTest::keyClick(second, Qt::Key_Return);
    });
    QVERIFY(!dialog.Execute(password));
    QCOMPARE(password, QStringLiteral("unverändert"));
}

QTEST_MAIN(TestPasswords)
#include "tst_passwords.moc"
