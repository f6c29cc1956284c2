// The program object: passwords, closing, desktop icon, update run and the
// single-instance hand-over.

#include "core/KVInstanceGuard.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "KVScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

class TestPasswords : public TKVPasswordStore
{
public:
    QString program;
    QString admin;
    bool HasProgramPassword() const override { return !program.isEmpty(); }
    bool MatchesProgramPassword(const QString &typed) const override { return typed == program; }
    bool HasAdminPassword() const override { return !admin.isEmpty(); }
    bool MatchesAdminPassword(const QString &typed) const override { return typed == admin; }
    bool SetProgramPassword(const QString &password) override
    {
        program = password;
        return true;
    }
    bool SetAdminPassword(const QString &password) override
    {
        admin = password;
        return true;
    }
    bool Save() override { return true; }
};

std::unique_ptr<TestPasswords> passwords(const QString &program, const QString &admin)
{
    auto store = std::make_unique<TestPasswords>();
    store->program = program;
    store->admin = admin;
    return store;
}

} // namespace

class TestProgObject : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void wrongProgramPasswordEndsTheProgram_data();
    void wrongProgramPasswordEndsTheProgram();
    void passwordsGivenBeforehandAreChecked();
    void adminPasswordIsAskedOncePerRun();
    void wrongAdminPasswordIsRefused();
    void backupAtCloseIsNotOffered_data();
    void backupAtCloseIsNotOffered();
    void backupAtCloseDecidesWhenOffered();
    void dataFolderThatCannotBeCreated();
    void desktopIconInTheMakersFolderAndOnTheDesktop();
    void updateRunOnlyForAdministrators();
    void secondInstanceHandsOverToTheFirst();

private:
    QTemporaryDir m_dir;
    QString programFile() const { return JoinPath(m_dir.path(), QStringLiteral("laufbahnempfehlung")); }
};

void TestProgObject::wrongProgramPasswordEndsTheProgram_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right") << QStringList{"geheim"} << true;
    QTest::newRow("right at the third try") << QStringList{"falsch", "Geheim", "geheim"} << true;
    QTest::newRow("wrong three times") << QStringList{"falsch", "Geheim", "gehiem", "geheim"} << false;
    QTest::newRow("cancelled") << QStringList{"", "geheim"} << false;
}

void TestProgObject::wrongProgramPasswordEndsTheProgram()
{
    QFETCH(QStringList, typed);
    QFETCH(bool, accepted);
    TKVProg prog(programFile());
    prog.SetPasswordStore(passwords(QStringLiteral("geheim"), QString()));
    TKVPromptScope prompts;
    for (const QString &entry : typed)
        prompts->answer(entry);
    QCOMPARE(prog.CheckProgramPassword(), accepted);
    const qsizetype asked = std::min<qsizetype>(typed.size(), typed.first().isEmpty() ? 1 : 3);
    QCOMPARE(prompts->pendingAnswers(), typed.size() - asked);
    for (qsizetype i = 0; i < asked; ++i) {
        QCOMPARE(prompts->shown().at(i).kind, QStringLiteral("password"));
        QCOMPARE(prompts->shown().at(i).instruction, QStringLiteral("Programmkennwort"));
    }
    if (!accepted) {
        QCOMPARE(prompts->shown().size(), asked + 1);
        QCOMPARE(prompts->shown().last().text,
                 QStringLiteral("Sie haben ein ungültiges Kennwort eingegeben\rund dürfen das Programm nicht verwenden."));
    } else {
        // The start checks twice; whoever got in is not asked again.
        prompts->clear();
        QVERIFY(prog.CheckProgramPassword());
        QVERIFY(prompts->shown().isEmpty());
    }
    // Without a program password nobody is asked.
    prog.SetPasswordStore(passwords(QString(), QString()));
    prompts->clear();
    QVERIFY(prog.CheckProgramPassword());
    QVERIFY(prompts->shown().isEmpty());
}

void TestProgObject::passwordsGivenBeforehandAreChecked()
{
    TKVProg prog(programFile());
    prog.SetPasswordStore(passwords(QStringLiteral("geheim"), QStringLiteral("admin")));
    TKVPromptScope prompts;
    prog.EnterPasswords(QStringLiteral("geheim"), QStringLiteral("admin"));
    QVERIFY(prog.CheckProgramPassword());
    QVERIFY(prog.CheckAdminPassword());
    QVERIFY(prompts->shown().isEmpty());
    // A wrong one is asked for as if none had been given.
    prog.EnterPasswords(QStringLiteral("falsch"), QStringLiteral("falsch"));
    prompts->answer(QStringLiteral("rate"));
    QVERIFY(!prog.CheckAdminPassword());
    QCOMPARE(prompts->shown().first().instruction, QStringLiteral("Administratorkennwort"));
}

void TestProgObject::adminPasswordIsAskedOncePerRun()
{
    TKVProg prog(programFile());
    prog.SetPasswordStore(passwords(QString(), QStringLiteral("admin")));
    TKVPromptScope prompts;
    prompts->answer(QStringLiteral("admin"));
    QVERIFY(prog.CheckAdminPassword());
    QVERIFY(prog.CheckAdminPassword());
    QCOMPARE(prompts->shown().size(), 1);
    QCOMPARE(prompts->shown().first().instruction, QStringLiteral("Administratorkennwort"));
}

void TestProgObject::wrongAdminPasswordIsRefused()
{
    TKVProg prog(programFile());
    prog.SetPasswordStore(passwords(QString(), QStringLiteral("admin")));
    TKVPromptScope prompts;
    prompts->answer(QStringLiteral("rate"));
    prompts->answer(QStringLiteral("admin"));
    QVERIFY(!prog.CheckAdminPassword());
    const TKVShownPrompt refusal = prompts->shown().at(1);
    QCOMPARE(refusal.kind, QStringLiteral("task"));
    QCOMPARE(refusal.icon, TKVPromptIcon::Warning);
    QCOMPARE(refusal.instruction, QStringLiteral("Kennwort ungültig"));
    QCOMPARE(refusal.text, QStringLiteral("Sie haben ein ungültiges Administratorkennwort eingegeben und dürfen die gewünschte Funktion nicht ausführen.<br><br>Bitte wenden Sie sich an den Administrator."));
    // A wrong entry is not cached: the next command asks again.
    QVERIFY(prog.CheckAdminPassword());
}

void TestProgObject::backupAtCloseIsNotOffered_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("admin");
    QTest::addColumn<bool>("dataFolderExists");
    QTest::newRow("read-only school") << true << "Schule" << "" << true;
    QTest::newRow("no school chosen") << false << "" << "" << true;
    QTest::newRow("administrator password set") << false << "Schule" << "admin" << true;
    QTest::newRow("data folder gone") << false << "Schule" << "" << false;
}

void TestProgObject::backupAtCloseIsNotOffered()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, database);
    QFETCH(QString, admin);
    QFETCH(bool, dataFolderExists);
    TKVProg prog(programFile());
    prog.SetPasswordStore(passwords(QString(), admin));
    prog.ReadOnly = readOnly;
    prog.DatabaseName = database;
    prog.SetDataFolder(JoinPath(m_dir.path(), dataFolderExists ? QString() : QStringLiteral("fehlt")));
    bool offered = false;
    prog.SetBackupAtClose([&](const QString &, const QString &, const QString &) { return offered = true, false; });
    QVERIFY(prog.BackupOnClose());
    QVERIFY(!offered);
}

void TestProgObject::backupAtCloseDecidesWhenOffered()
{
    TKVProg prog(programFile());
    prog.DatabaseName = QStringLiteral("Schule");
    prog.BackupComment = QStringLiteral("Laufbahnempfehlung NI_GS 1");
    prog.SetDataFolder(m_dir.path());
    QStringList seen;
    prog.SetBackupAtClose([&](const QString &folder, const QString &database, const QString &comment) {
        seen = {folder, database, comment};
        return false;
    });
    QVERIFY(!prog.BackupOnClose());
    QCOMPARE(seen, (QStringList{IncludeBackslash(m_dir.path()), QStringLiteral("Schule"), QStringLiteral("Laufbahnempfehlung NI_GS 1")}));
}

void TestProgObject::dataFolderThatCannotBeCreated()
{
    // A file where the folder should be: creating it fails, also for root.
    const QString blocker = JoinPath(m_dir.path(), QStringLiteral("datei"));
    QFile(blocker).open(QIODevice::WriteOnly);
    TKVProg prog(programFile());
    prog.SetDataFolder(JoinPath(blocker, QStringLiteral("Daten")));
    TKVPromptScope prompts;
    QVERIFY(!prog.EnsureDataFolder());
    QCOMPARE(prompts->shown().size(), 1);
    QCOMPARE(prompts->shown().first().instruction, QStringLiteral("Datenordner kann nicht angelegt werden (Fehler 201)"));
    QVERIFY(prompts->shown().first().text.startsWith(QStringLiteral("Der ausgewählte Datenordner \"") + prog.DataFolder() + QStringLiteral("\" kann nicht")));
    QVERIFY(prompts->shown().first().text.endsWith(QStringLiteral("\"Standardinstallation auf Festplatte\".")));

    prog.SetDataFolder(JoinPath(m_dir.path(), QStringLiteral("neu/tief")));
    QVERIFY(prog.EnsureDataFolder());
}

void TestProgObject::desktopIconInTheMakersFolderAndOnTheDesktop()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QVERIFY(QDir().mkpath(JoinPath(desktop, QStringLiteral("Kavel Software"))));
    TKVProg prog(programFile());
    TKVPromptScope prompts;
    prompts->answer(QStringLiteral("Yes"));
    prog.CreateDesktopIcon();

    const QString name = prog.ProductName + QStringLiteral(".desktop");
    QVERIFY(QFileInfo::exists(JoinPath(desktop, QStringLiteral("Kavel Software/") + name)));
    QVERIFY(QFileInfo::exists(JoinPath(desktop, name)));
    QFile launcher(JoinPath(desktop, name));
    QVERIFY(launcher.open(QIODevice::ReadOnly));
    QVERIFY(launcher.readAll().contains("Exec=\"" + programFile().toUtf8() + "\""));
    QCOMPARE(prompts->shown().at(0).text, QStringLiteral("Möchten Sie auch ein Symbol auf dem Desktop einfügen?"));
    QCOMPARE(prompts->shown().last().instruction, QStringLiteral("Programmsymbol angelegt"));
    QCOMPARE(prompts->shown().last().text,
             QStringLiteral("Auf dem Desktop wurde ein Programmsymbol mit dem Namen <b>KVS Deredozidivozidivevirev GS NI</b> angelegt.<br><br>Zukünftig können Sie das Programm durch Klick auf dieses Symbol starten."));
    QDir(desktop).removeRecursively();
}

void TestProgObject::updateRunOnlyForAdministrators()
{
    TKVProg prog(programFile());
    TKVPromptScope prompts;
    QVERIFY(!prog.CheckUpdateRun({QStringLiteral("Schule")}));
    QVERIFY(!prog.CheckUpdateRun({}));
    QCOMPARE(prog.CheckUpdateRun({QStringLiteral("/UPDATE")}), TKVProg::IsAdministrator());
    if (TKVProg::IsAdministrator())
        QCOMPARE(prompts->shown().first().text,
                 QStringLiteral("Programmversion ") + prog.ProductVersion
                     + QStringLiteral(" wurde installiert.\r\n\r\nKlicken Sie auf OK, um den Vorgang abzuschließen\r\nund starten Sie dann das Progamm unter Ihrem gewohnten Windows-Benutzerkonto neu."));
    else
        QVERIFY(prompts->shown().isEmpty());
}

void TestProgObject::secondInstanceHandsOverToTheFirst()
{
    const QString title = QStringLiteral("Test-Instanz ") + QString::number(QCoreApplication::applicationPid());
    TKVInstanceGuard first(title);
    QVERIFY(first.Acquire());
    QSignalSpy activated(&first, &TKVInstanceGuard::activationRequested);
    TKVInstanceGuard second(title);
    TKVPromptScope prompts;
    QVERIFY(!second.Acquire());
    QVERIFY(activated.wait(3000));
    QCOMPARE(prompts->shown().size(), 1);
    QCOMPARE(prompts->shown().first().text, QStringLiteral("Das Programm läuft bereits"));

    // Another title is another program.
    TKVInstanceGuard other(title + QStringLiteral(" B"));
    QVERIFY(other.Acquire());
}

QTEST_GUILESS_MAIN(TestProgObject)
#include "tst_progobject.moc"
