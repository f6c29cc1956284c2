// Choosing and creating school databases through their dialogs.

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "model/Data.h"
#include "model/KVDBStatus.h"
#include "model/fDBNew.h"
#include "model/fDBSelect.h"
#include "model/fKVPasswordSet.h"
#include "KVModalDialogs.h"
#include "KVScriptedPrompts.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

class TestSchoolSelection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();
    void emptyDataFolderGetsTheSampleSchool();
    void schoolNamesAllowOnlyFolderSafeCharacters_data();
    void schoolNamesAllowOnlyFolderSafeCharacters();
    void folderWithoutTableBecomesANewSchool();
    void passwordDialogWantsTwoEqualEntries();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TKVProg> m_prog;
    std::unique_ptr<TdmData> m_data;
};

void TestSchoolSelection::init()
{
    m_prog = std::make_unique<TKVProg>(JoinPath(m_dir.path(), QStringLiteral("laufbahnempfehlung")));
    m_prog->SetDataFolder(JoinPath(m_dir.path(), QStringLiteral("Daten")));
    // The program's own folders, never schools: forms, backups and form downloads.
    for (const char *own : {"Formulare", "Backup", "Download"})
        QDir().mkpath(m_prog->DataFolder() + QLatin1String(own));
    m_data = std::make_unique<TdmData>(*m_prog);
}

void TestSchoolSelection::cleanup()
{
    m_data.reset();
    m_prog.reset();
    QDir(JoinPath(m_dir.path(), QStringLiteral("Daten"))).removeRecursively();
}

void TestSchoolSelection::emptyDataFolderGetsTheSampleSchool()
{
    TKVPromptScope prompts;
    QStringList listed;
    WhenShown([&](QDialog *dialog) {
        auto *list = dialog->findChild<QTreeWidget *>(QStringLiteral("tvSchulen"));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            listed << list->topLevelItem(i)->text(0);
        list->setCurrentItem(list->topLevelItem(0));
        dialog->findChild<QPushButton *>(QStringLiteral("btOK"))->click();
    });
    SelectSchool(*m_data, nullptr);
    QCOMPARE(listed, QStringList{QStringLiteral("Musterschule")}); // the program's own folders are never offered
    QCOMPARE(m_prog->DatabaseName, QStringLiteral("Musterschule"));
    QVERIFY(KVDBStatus().Open);
    QCOMPARE(prompts->shown().last().instruction, QStringLiteral("Achtung Musterdaten!"));
}

void TestSchoolSelection::schoolNamesAllowOnlyFolderSafeCharacters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("blank and digit") << "Klasse 4b" << "Klasse 4b";
    QTest::newRow("umlaut and underscore") << "Grundschule_Süd" << "Grundschule_Süd";
    QTest::newRow("dot and dash refused") << "GS.Nord-1" << "GSNord1";
    QTest::newRow("path refused") << "../böse" << "böse";
    QTest::newRow("at most 25") << "Grundschule am Mühlenteich Ost" << "Grundschule am Mühlenteic";
}

void TestSchoolSelection::schoolNamesAllowOnlyFolderSafeCharacters()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    TfrmDBNew dialog{QString()};
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("edName"));
    QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("btOK"))->isEnabled());
    for (const QChar ch : typed) // typed one by one, as the validator sees keys
        name->insert(QString(ch));
    QCOMPARE(name->text(), kept);
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("btOK"))->isEnabled());
}

void TestSchoolSelection::folderWithoutTableBecomesANewSchool()
{
    TKVPromptScope prompts;
    QVERIFY(QDir().mkpath(m_prog->DataFolder() + QStringLiteral("Grundschule Nord")));
    QString proposed;
    QWidget mainWindow; // both dialogs open over the window they were called from, not just anywhere on the screen
    WhenShown([&](QDialog *selection) {
        QCOMPARE(selection->parentWidget(), &mainWindow);
        auto *list = selection->findChild<QTreeWidget *>(QStringLiteral("tvSchulen"));
        list->setCurrentItem(list->findItems(QStringLiteral("Grundschule Nord"), Qt::MatchExactly).first());
        WhenShown([&](QDialog *newSchool) {
            QCOMPARE(newSchool->parentWidget(), &mainWindow);
            proposed = newSchool->findChild<QLineEdit *>(QStringLiteral("edName"))->text();
            newSchool->findChild<QPushButton *>(QStringLiteral("btOK"))->click();
        });
        selection->findChild<QPushButton *>(QStringLiteral("btOK"))->click();
    });
    SelectSchool(*m_data, &mainWindow);
    QCOMPARE(proposed, QStringLiteral("Grundschule Nord"));
    QVERIFY(KVDBStatus().Open);
    QCOMPARE(m_prog->DatabaseName, QStringLiteral("Grundschule Nord"));
    QCOMPARE(m_data->tbDaten().RecordCount(), 0);
}

void TestSchoolSelection::passwordDialogWantsTwoEqualEntries()
{
    TKVPasswordSetFRM dialog;
    QString password;
    WhenShown([&](QDialog *shown) {
        auto *first = shown->findChild<QLineEdit *>(QStringLiteral("edPassword"));
        auto *second = shown->findChild<QLineEdit *>(QStringLiteral("edPassword2"));
        auto *ok = shown->findChild<QPushButton *>(QStringLiteral("btOK"));
        QTest::keyClicks(first, QStringLiteral("geheim"));
        QVERIFY(!ok->isEnabled());
        QTest::keyClicks(second, QStringLiteral("geheim"));
        QVERIFY(ok->isEnabled());
        ok->click();
    });
    QVERIFY(dialog.Execute(password));
    QCOMPARE(password, QStringLiteral("geheim"));
}

QTEST_MAIN(TestSchoolSelection)
#include "tst_schoolselection.moc"
