// The password file beside the program file, the two password prompts and the
// new-password dialog.

#include "core/KVIniFile.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/fKVGetKennwort.h"
#include "core/fKVPasswordGet.h"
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

class TestPasswords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void passwordsAreStoredAsHashesOnly();
    void clearTextFileOfAnOlderInstallationIsUpgraded();
    void missingFileOrKeyMeansNoPassword();
    void emptyPasswordRemovesIt();
    void readOnlyFileIsWrittenAndMissingFolderIsAFailure();
    void programObjectChecksAgainstTheFile();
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
}

void TestPasswords::passwordsAreStoredAsHashesOnly()
{
    QCOMPARE(TKVPasswordFile::FileOf(JoinPath(m_dir->path(), QStringLiteral("laufbahnempfehlung.exe"))), file());
    TKVPasswordFile store(file());
    store.SetAdminPassword(QStringLiteral("Verwalter7"));
    store.SetProgramPassword(QStringLiteral("Schule"));
    QVERIFY(store.Save());

    const QByteArray bytes = readFile(file());
    QVERIFY(!bytes.contains("Verwalter7"));
    QVERIFY(!bytes.contains("Schule"));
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
    QVERIFY(writeFile(file(), "[Kennwort]\r\nPWAdmin=admin\r\nPWProg=start\r\n[Andere]\r\nX=1\r\n"));
    TKVPasswordFile store(file());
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
    TKVPasswordFile none(file());
    none.Load();
    QVERIFY(!none.HasAdminPassword());
    QVERIFY(!none.HasProgramPassword());
    QVERIFY(none.MatchesProgramPassword(QString()));
    QVERIFY(!QFile::exists(file()));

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
    QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::ReadUser);
    TKVPasswordFile store(file());
    store.SetProgramPassword(QStringLiteral("start"));
    QVERIFY(store.Save());
    TKVPasswordFile reloaded(file());
    reloaded.Load();
    QVERIFY(reloaded.MatchesProgramPassword(QStringLiteral("start")));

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
    prompts->answer(QString()); // an empty entry is a wrong one
    QVERIFY(!prog.CheckProgramPassword());
    prompts->answer(QStringLiteral("start"));
    QVERIFY(prog.CheckProgramPassword());
    prompts->answer(QStringLiteral("admin"));
    QVERIFY(prog.CheckAdminPassword());
    QCOMPARE(prompts->unexpected(), 0);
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
    QCOMPARE(dialog.Execute(QStringLiteral("Programmkennwort")), QStringLiteral("start"));
    QCOMPARE(explanation, QStringLiteral("Die gewünschte Funktion ist nur für Personen mit entsprechender Berechtigung verfügbar. Bitte geben Sie das gültige Kennwort ein."));

    WhenShown([&](QDialog *shown) {
        explanation = child<QLabel>(shown, "lbInfo")->text();
        shown->accept();
    });
    QCOMPARE(dialog.Execute(QStringLiteral("Administratorkennwort"), QStringLiteral("Nur für Lehrkräfte")), QString());
    QCOMPARE(explanation, QStringLiteral("Nur für Lehrkräfte"));
}

void TestPasswords::closingTheAdminPromptIsCancel()
{
    TfrmKVGetKennwort dialog;
    WhenShown([](QDialog *shown) {
        QTest::keyClicks(child<QLineEdit>(shown, "ePW"), QStringLiteral("admin"));
        shown->close();
    });
    QCOMPARE(dialog.Execute(QStringLiteral("Administratorkennwort")), QString());
}

void TestPasswords::databasePromptNamesTheDatabase()
{
    TfrmKVPasswordGet dialog;
    WhenShown([](QDialog *shown) {
        QCOMPARE(shown->windowTitle(), QStringLiteral("Laufbahnempfehlung"));
        QVERIFY(shown->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(child<QLabel>(shown, "lbTitel")->text(), QStringLiteral("Laufbahnempfehlung - Musterschule"));
        QCOMPARE(child<QLabel>(shown, "lbProgramm")->text(), QString());
        QCOMPARE(child<QLabel>(shown, "lbDatenbank")->text(), QStringLiteral("Musterschule"));
        QTest::keyClicks(child<QLineEdit>(shown, "edPassword"), QStringLiteral("geheim"));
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
        QVERIFY(ok->isEnabled()); // both empty: confirming would remove the password
        QTest::keyClicks(first, QStringLiteral("Geheim"));
        QTest::keyClicks(second, QStringLiteral("geheim"));
        QVERIFY(!ok->isEnabled());
        second->setText(QStringLiteral("Geheim"));
        QVERIFY(ok->isEnabled());
        QTest::keyClick(second, Qt::Key_Return);
    });
    QVERIFY(!dialog.Execute(password));
    QCOMPARE(password, QStringLiteral("unverändert"));
}

QTEST_MAIN(TestPasswords)
#include "tst_passwords.moc"
