// The options dialog: what it shows, what "&OK" stores, what "Abbrechen" and
// "Standardwerte" do, and the administrator check before it.

#include "KVSampleSchoolFixture.h"
#include "core/KVIniFile.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "model/Data.h"
#include "model/KVAktuell.h"
#include "safety/KVPasswordFile.h"
#include "safety/fOptions.h"
#include "KVModalDialogs.h"
#include "KVScriptedPrompts.h"
#include "KVTestFiles.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <algorithm>

// Each slot gets a fresh, open sample school in portable mode with a password file installed;
// prompts are answered by a TKVPromptScope where a test scripts them.
class TestOptions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void okStoresSchoolsDatesAndPasswords();
    void cancelChangesNothing();
    void defaultsRemoveOnlyThePasswords();
    void withoutSchoolOnlyProgramSettingsAreStored();
    void adminPasswordIsCheckedFirst();
    void passwordsAreHiddenAndTypedTwice();
    void escapeAsksAndKeepsTheWindowAndItsChanges();
    void passwordsThatCannotBeSavedAreReported();
    void readOnlySchoolStaysReadOnly();

private:
    // Runs the options dialog on the fixture's program and checks Execute's result against
    // `expected`. The result starts as the opposite, so a dialog that never returns a value fails.
    void runDialog(const std::function<void(QDialog *)> &user, bool expected);
    // Valid because init installs a TKVPasswordFile and the one test that replaces the store uses
    // a TKVPasswordFile too.
    TKVPasswordFile &passwords() { return static_cast<TKVPasswordFile &>(m_school->prog().Passwords()); }
    std::unique_ptr<TKVSampleSchoolFixture> m_school;
};

void TestOptions::init()
{
    m_school = std::make_unique<TKVSampleSchoolFixture>();
    QVERIFY(m_school->Open());
    // The USB-stick variant keeps the test away from the machine's registration.
    m_school->prog().Portable = true;
    // Every test starts from the password file installed here; cancelChangesNothing shows the file
    // does not exist until something is saved.
    InstallPasswordFile(m_school->prog());
}

void TestOptions::cleanup()
{
    m_school.reset();
}

void TestOptions::runDialog(const std::function<void(QDialog *)> &user, bool expected)
{
    bool result = !expected;
    RunInWindow([&] {
        TfrmOptions dialog(m_school->prog());
        result = dialog.Execute();
    }, user);
    QCOMPARE(result, expected);
}

void TestOptions::okStoresSchoolsDatesAndPasswords()
{
    TAktuell &aktuell = KVAktuell();
    aktuell.WFSchulen = {QStringLiteral("Realschule Nord")};
    aktuell.ADatumEM = ParseDateText(QStringLiteral("15.02.2004"));
    passwords().SetProgramPassword(QStringLiteral("start"));
    TKVPromptScope prompts;
    runDialog([](QDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Programmeinstellungen"));
        QVERIFY(child<QWidget>(dialog, "tbsLaufbahn")->isEnabled());
        QCOMPARE(child<QLineEdit>(dialog, "eEMADatum")->text(), QStringLiteral("15.02.2004"));
        auto *grid = child<QTableWidget>(dialog, "sgSchulen");
        // The school grid always has 21 rows, here one filled.
        QCOMPARE(grid->rowCount(), 21);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("Realschule Nord"));
        // The password itself is never shown, only that one is set.
        QCOMPARE(child<QLineEdit>(dialog, "edPWProg")->text(), QString());
        QCOMPARE(child<QLabel>(dialog, "lbPWProgGesetzt")->text(), QStringLiteral("Kennwort ist gesetzt"));
        // No administrator password is set, so its label is empty; the program password's label
        // says one is set.
        QCOMPARE(child<QLabel>(dialog, "lbPWAdminGesetzt")->text(), QString());
        // The limit is 10 characters, so the 9-character "Verwalter" typed below is taken whole.
        QCOMPARE(child<QLineEdit>(dialog, "edPWAdmin")->maxLength(), 10);

        // Row 1 is left empty: the stored list is A, B, A, so empty rows are dropped and a
        // repeated name is kept.
        grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("A")));
        grid->setItem(2, 0, new QTableWidgetItem(QStringLiteral("B")));
        grid->setItem(3, 0, new QTableWidgetItem(QStringLiteral("A")));
        // A bare year is read as its first day: "2004" becomes 01.01.2004, in memory and in the
        // settings file.
        child<QLineEdit>(dialog, "eHJADatum")->setText(QStringLiteral("2004"));
        // Text that is no date is stored as TKVDate(0) and written to the settings file as an
        // empty value.
        child<QLineEdit>(dialog, "eEMADatum")->setText(QStringLiteral("kein Datum"));
        child<QLineEdit>(dialog, "eGY")->setText(QStringLiteral("Gymnasium am Markt"));
        QTest::keyClicks(child<QLineEdit>(dialog, "edPWAdmin"), QStringLiteral("Verwalter"));
        QTest::keyClicks(child<QLineEdit>(dialog, "edPWAdmin2"), QStringLiteral("Verwalter"));
        child<QPushButton>(dialog, "btOK")->click();
    }, true);

    QCOMPARE(aktuell.WFSchulen, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")}));
    QCOMPARE(FormatDateText(aktuell.ADatumHJMitteilung), QStringLiteral("01.01.2004"));
    QCOMPARE(aktuell.ADatumEM, TKVDate(0));
    QCOMPARE(aktuell.SchuleGY, QStringLiteral("Gymnasium am Markt"));
    const TKVIniFile ini(aktuell.SettingsFile);
    QCOMPARE(ini.ReadString(QStringLiteral("Laufbahnempfehlung"), QStringLiteral("ADatumHJMitteilung")), QStringLiteral("01.01.2004"));
    QCOMPARE(ini.ReadString(QStringLiteral("Laufbahnempfehlung"), QStringLiteral("ADatumEM")), QString());
    QCOMPARE(ini.ReadString(QStringLiteral("Laufbahnempfehlung"), QStringLiteral("GY")), QStringLiteral("Gymnasium am Markt"));

    // Both passwords in the file, neither in clear text; the untouched one is kept.
    TKVPasswordFile stored(passwords().FileName());
    stored.Load();
    QVERIFY(stored.MatchesAdminPassword(QStringLiteral("Verwalter")));
    QVERIFY(stored.MatchesProgramPassword(QStringLiteral("start")));
    QVERIFY(!readFile(passwords().FileName()).contains("Verwalter"));
    QCOMPARE(prompts->unexpected(), 0);
}

void TestOptions::cancelChangesNothing()
{
    KVAktuell().SchuleHS = QStringLiteral("Hauptschule");
    runDialog([](QDialog *dialog) {
        child<QLineEdit>(dialog, "eHS")->setText(QStringLiteral("Andere"));
        // The typed administrator password must not reach the store, and the file must not be
        // created.
        QTest::keyClicks(child<QLineEdit>(dialog, "edPWAdmin"), QStringLiteral("admin"));
        child<QPushButton>(dialog, "btAbbrechen")->click(); // says what it does: no question
    }, false);
    QCOMPARE(KVAktuell().SchuleHS, QStringLiteral("Hauptschule"));
    QVERIFY(!passwords().HasAdminPassword());
    QVERIFY(!QFile::exists(passwords().FileName()));
}

void TestOptions::defaultsRemoveOnlyThePasswords()
{
    passwords().SetAdminPassword(QStringLiteral("admin"));
    passwords().SetProgramPassword(QStringLiteral("start"));
    KVAktuell().WFSchulen = {QStringLiteral("Realschule Nord")};
    TKVPromptScope prompts;
    // "Yes" answers the confirmation question; the password labels are cleared at once and the
    // passwords are removed on "&OK".
    prompts->answer(QStringLiteral("Yes"));
    runDialog([](QDialog *dialog) {
        child<QPushButton>(dialog, "btStandard")->click();
        QCOMPARE(child<QLabel>(dialog, "lbPWAdminGesetzt")->text(), QString());
        child<QPushButton>(dialog, "btOK")->click();
    }, true);
    QCOMPARE(prompts->shown().last().text, QStringLiteral("Möchten Sie die Einstellungen auf die Standardwerte zurücksetzen?"));
    QVERIFY(!passwords().HasAdminPassword());
    QVERIFY(!passwords().HasProgramPassword());
    // The school list is not reset by "Standardwerte".
    QCOMPARE(KVAktuell().WFSchulen, QStringList{QStringLiteral("Realschule Nord")});
}

void TestOptions::withoutSchoolOnlyProgramSettingsAreStored()
{
    m_school->data().CloseSchool();
    TKVPromptScope prompts;
    runDialog([](QDialog *dialog) {
        // Without an open school the Laufbahn tab is disabled, but the program password is still
        // stored.
        QVERIFY(!child<QWidget>(dialog, "tbsLaufbahn")->isEnabled());
        QTest::keyClicks(child<QLineEdit>(dialog, "edPWProg"), QStringLiteral("start"));
        QTest::keyClicks(child<QLineEdit>(dialog, "edPWProg2"), QStringLiteral("start"));
        child<QPushButton>(dialog, "btOK")->click();
    }, true);
    QVERIFY(passwords().MatchesProgramPassword(QStringLiteral("start")));
    // Matching is case-sensitive: "Start" does not open "start".
    QVERIFY(!passwords().MatchesProgramPassword(QStringLiteral("Start")));
    QVERIFY(!m_school->prog().ReadOnly);
    QCOMPARE(prompts->shown().size(), 0); // no access-rights message without a school
}

void TestOptions::adminPasswordIsCheckedFirst()
{
    passwords().SetAdminPassword(QStringLiteral("admin"));
    TKVPromptScope prompts;
    prompts->answer(QStringLiteral("falsch"));
    // The administrator check comes before the dialog: a wrong entry ends with "Kennwort ungültig"
    // and Run returns false.
    QVERIFY(!TfrmOptions::Run(m_school->prog(), nullptr)); // a shown dialog would wait here
    QCOMPARE(prompts->shown().first().kind, QStringLiteral("password"));
    QCOMPARE(prompts->shown().last().instruction, QStringLiteral("Kennwort ungültig"));
}

void TestOptions::passwordsAreHiddenAndTypedTwice()
{
    TKVPromptScope prompts;
    runDialog([&](QDialog *dialog) {
        for (const char *name : {"edPWAdmin", "edPWAdmin2", "edPWProg", "edPWProg2"})
            QCOMPARE(child<QLineEdit>(dialog, name)->echoMode(), QLineEdit::Password);
        // The menu the database password is set in.
        const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel *label) {
            return label->text() == QStringLiteral("---> Menüpunkt:\nDatei>Datensicherung>Kennwort");
        }));
        // The two entries differ only in case, so "&OK" keeps the dialog open with a single
        // message and stores nothing.
        QTest::keyClicks(child<QLineEdit>(dialog, "edPWProg"), QStringLiteral("Start"));
        QTest::keyClicks(child<QLineEdit>(dialog, "edPWProg2"), QStringLiteral("start"));
        child<QPushButton>(dialog, "btOK")->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(prompts->shown().size(), 1);
        QVERIFY(prompts->shown().first().text.startsWith(QStringLiteral("Die Wiederholung stimmt nicht mit dem neuen Programmkennwort überein.")));
        QVERIFY(!passwords().HasProgramPassword());
        // With both entries equal the second "&OK" closes the dialog with true and the password is
        // stored.
        child<QLineEdit>(dialog, "edPWProg2")->setText(QStringLiteral("Start"));
        child<QPushButton>(dialog, "btOK")->click();
    }, true);
    QVERIFY(passwords().MatchesProgramPassword(QStringLiteral("Start")));
}

void TestOptions::escapeAsksAndKeepsTheWindowAndItsChanges()
{
    KVAktuell().SchuleHS = QStringLiteral("Hauptschule");
    TKVPromptScope prompts;
    // Answers are used in order: "Cancel" at the Escape question, then "No" at the question raised
    // by the close box.
    prompts->answer(QStringLiteral("Cancel")); // Escape or the close box at the question
    prompts->answer(QStringLiteral("No"));
    runDialog([&](QDialog *dialog) {
        auto *school = child<QLineEdit>(dialog, "eHS");
        school->setText(QStringLiteral("Andere"));
        // With a change pending, Escape asks once. "Cancel" keeps the window and the typed text.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCOMPARE(prompts->shown().size(), 1);
        QCOMPARE(prompts->shown().first().kind, QStringLiteral("question"));
        QCOMPARE(prompts->shown().first().text, QStringLiteral("Möchten Sie die geänderten Einstellungen speichern?"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(school->text(), QStringLiteral("Andere"));
        dialog->close(); // the close box: "Nein" drops the changes
    }, false);
    // No answer is left over, so the close box asked exactly once.
    QCOMPARE(prompts->pendingAnswers(), 0);
    QCOMPARE(KVAktuell().SchuleHS, QStringLiteral("Hauptschule"));

    // Nothing changed: Escape closes without a question; "Ja" stores.
    prompts->clear();
    // Nothing changed, so Escape closes at once with false and no question.
    runDialog([](QDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }, false);
    QVERIFY(prompts->shown().isEmpty());
    // "Yes" at the close box stores the change and makes Execute return true.
    prompts->answer(QStringLiteral("Yes"));
    runDialog([](QDialog *dialog) {
        child<QLineEdit>(dialog, "eHS")->setText(QStringLiteral("Andere"));
        dialog->close();
    }, true);
    QCOMPARE(KVAktuell().SchuleHS, QStringLiteral("Andere"));
}

void TestOptions::passwordsThatCannotBeSavedAreReported()
{
    // Where an installed program's file would be written by nobody but an administrator.
    m_school->prog().SetPasswordStore(std::make_unique<TKVPasswordFile>(JoinPath(m_school->prog().DataFolder(), QStringLiteral("fehlt/x.kvl"))));
    TKVPromptScope prompts;
    runDialog([](QDialog *dialog) {
        QTest::keyClicks(child<QLineEdit>(dialog, "edPWProg"), QStringLiteral("start"));
        QTest::keyClicks(child<QLineEdit>(dialog, "edPWProg2"), QStringLiteral("start"));
        child<QPushButton>(dialog, "btOK")->click();
    }, true);
    // "&OK" still closes with true; the failure is reported in one error prompt.
    QCOMPARE(prompts->shown().size(), 1);
    QCOMPARE(prompts->shown().first().icon, TKVPromptIcon::Error);
    QVERIFY(prompts->shown().first().text.startsWith(QStringLiteral("Die Kennwörter konnten nicht gespeichert werden")));
}

void TestOptions::readOnlySchoolStaysReadOnly()
{
    // "&OK" must not clear the read-only flag.
    m_school->prog().ReadOnly = true;
    TKVPromptScope prompts;
    runDialog([](QDialog *dialog) { child<QPushButton>(dialog, "btOK")->click(); }, true);
    QVERIFY(m_school->prog().ReadOnly);
}

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
