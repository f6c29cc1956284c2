// The exchange dialogs on the sample school: what they enable when, and a
// run of the dBase import and of a class file through their buttons with
// scripted prompts. With KV_SCREENSHOT_DIR set each dialog is saved there.

#include "KVModalDialogs.h"
#include "KVSampleSchoolFixture.h"
#include "KVScriptedPrompts.h"
#include "KVTestFiles.h"
#include "core/KVDate.h"
#include "core/KVProgress.h"
#include "exchange/KVXmlExport.h"
#include "exchange/fImportData.h"
#include "exchange/fImportSZ4.h"
#include "exchange/fImportSZeugnis.h"
#include "exchange/fKlassendateiAustauschen.h"
#include "exchange/widgets/KVExchangeMenu.h"
#include "model/Data.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kData = QStringLiteral(KV_TEST_DATA);

void screenshot(QDialog *dialog, const QString &name)
{
    const QString folder = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QTest::qWait(200);
    QVERIFY(dialog->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// Runs `user` once, at the first moment a running import or export lets events through.
void duringTheRun(const std::function<void()> &user)
{
    QTimer::singleShot(0, user);
}

QPushButton *cancelButton(QWidget *window)
{
    return window->findChild<QPushButton *>(QStringLiteral("btAbbrechen"));
}

} // namespace

class TestExchangeDialogs : public QObject
{
    Q_OBJECT

private slots:
    void importsDbaseFile();
    void siblingDialogs_data();
    void siblingDialogs();
    void classFileDialog();
    void offersThisSchoolYear_data();
    void offersThisSchoolYear();
    void cancelsAnImportAndKeepsTheWindow();
    void classChoiceReportsDatabaseErrors();
    void xmlImportTellsItsCounts();
    void exportWindowCancels();
};

void TestExchangeDialogs::importsDbaseFile()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    TKVPromptScope prompts;
    prompts->answer(kData + QStringLiteral("/pupils_oem.dbf")); // the file dialog
    prompts->answer(QStringLiteral("OEM"));                     // the character set
    RunInWindow([&] { TfrmImportData::Execute(school.data()); }, [&](QDialog *dialog) {
        auto *btEinlesen = child<QPushButton>(dialog, "btEinlesen");
        QVERIFY(!btEinlesen->isEnabled());
        child<QPushButton>(dialog, "btDatei")->click();
        QVERIFY(btEinlesen->isEnabled());
        QCOMPARE(child<QComboBox>(dialog, "cbKlasse")->count(), 3);
        QCOMPARE(child<QLabel>(dialog, "lbDatei")->text(), QStringLiteral("pupils_oem.dbf"));
        screenshot(dialog, QStringLiteral("dbase-import"));
        btEinlesen->click();
    });
    QCOMPARE(prompts->shown().last().text.section(QStringLiteral("\r\n"), 2, 2), QStringLiteral("3  Datensätze eingefügt"));
    QCOMPARE(school.Count(QStringLiteral("Name = 'Müller' AND Vorname = 'Jürgen'")), 1);
}

void TestExchangeDialogs::siblingDialogs_data()
{
    QTest::addColumn<int>("version"); // 0: the pupil-file program
    QTest::addColumn<QString>("heading");
    QTest::newRow("Schuelerdatei") << 0 << "Schülerdaten aus KVS Voverarerede einlesen";
    QTest::newRow("Zeugnis7") << 7 << "Schülerdaten aus KVS Duzudizoruda 7 einlesen";
    QTest::newRow("Zeugnis6") << 6 << "Schülerdaten aus KVS Duzudizoruda 6 einlesen";
    QTest::newRow("Zeugnis5") << 5 << "Schülerdaten aus KVS Duzudizoruda 5";
}

void TestExchangeDialogs::siblingDialogs()
{
    QFETCH(int, version);
    QFETCH(QString, heading);
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    QTemporaryDir data;
    QVERIFY(QDir(data.path()).mkpath(QStringLiteral("Grundschule am Park")));
    QVERIFY(QDir(data.path()).mkpath(QStringLiteral("backup")));
    QFile pupils(data.filePath(QStringLiteral("Grundschule am Park/schueler.dat")));
    QVERIFY(pupils.open(QIODevice::WriteOnly));
    pupils.close();
    const TKVSiblingProgram &program = version ? SiblingZeugnis(version) : SiblingSchuelerdatei();
    TKVPromptScope prompts;
    prompts->answer(data.path()); // the folder dialog (the data folder of the settings is missing here)
    RunInWindow([&] { TfrmImportSZeugnis::Execute(program, school.data()); }, [&](QDialog *dialog) {
        QVERIFY(prompts->shown().first().text.startsWith(program.notFoundText));
        const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [&](QLabel *label) { return label->text() == heading; }));
        child<QPushButton>(dialog, "btDatenordnerSZ")->click();
        auto *schools = child<QListWidget>(dialog, "tvSchulen");
        QCOMPARE(schools->count(), 1);
        QVERIFY(!child<QPushButton>(dialog, "btImport")->isEnabled());
        schools->setCurrentRow(0);
        QVERIFY(child<QPushButton>(dialog, "btImport")->isEnabled());
        QCOMPARE(child<QComboBox>(dialog, "cbStufe")->currentText(), QStringLiteral("4"));
        QCOMPARE(dialog->findChild<QCheckBox *>(QStringLiteral("cb31")) != nullptr, version != 0);
        screenshot(dialog, version ? QStringLiteral("import-sz%1").arg(version) : QStringLiteral("import-schuelerdatei"));
    });
}

void TestExchangeDialogs::classFileDialog()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    QTemporaryDir stick;
    const QString file = stick.filePath(QStringLiteral("DAZ_Klasse_4a.dat"));
    TKVPromptScope prompts;
    prompts->answer(file); // save dialog
    prompts->answer(file); // open dialog
    RunInWindow([&] { TfrmKlassendateiAustauschen::Execute(school.data()); }, [&](QDialog *dialog) {
        auto *years = child<QComboBox>(dialog, "cbSchuljahr");
        auto *classes = child<QComboBox>(dialog, "cbKlasse");
        auto *save = child<QPushButton>(dialog, "btSave");
        QCOMPARE(years->currentIndex(), -1);
        QVERIFY(!classes->isEnabled());
        years->setCurrentIndex(years->findText(QStringLiteral("2003/2004")));
        emit years->activated(years->currentIndex());
        QVERIFY(classes->isEnabled());
        QCOMPARE(classes->count(), 3);
        classes->setCurrentIndex(0);
        emit classes->activated(0);
        QVERIFY(save->isEnabled());
        QCOMPARE(child<QLabel>(dialog, "lbCount")->text(), QStringLiteral("20 Schüler"));
        QVERIFY(!child<QCheckBox>(dialog, "cbSchueler")->isEnabled());
        screenshot(dialog, QStringLiteral("klassendatei"));
        save->click();
        QVERIFY(QFile::exists(file));
        child<QPushButton>(dialog, "btOpen")->click();
    });
    QVERIFY(prompts->shown().last().text.contains(QStringLiteral("20  Schüler aktualisiert")));
}

void TestExchangeDialogs::offersThisSchoolYear_data()
{
    QTest::addColumn<int>("dialog");
    QTest::newRow("dBase") << 0;
    QTest::newRow("RizavUDUDADU 4") << 1;
    QTest::newRow("KVS Duzudizoruda 7") << 2;
}

void TestExchangeDialogs::offersThisSchoolYear()
{
    QFETCH(int, dialog);
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    TKVPromptScope prompts; // the sibling program's data folder is not found
    const int year = SchoolYearOf(Today()).left(4).toInt();
    const std::function<void()> execute[] = {[&] { TfrmImportData::Execute(school.data()); },
                                             [&] { TfrmImportSZ4::Execute(school.data()); },
                                             [&] { TfrmImportSZeugnis::Execute(SiblingZeugnis(7), school.data()); }};
    RunInWindow(execute[dialog], [&](QDialog *window) {
        auto *years = child<QComboBox>(window, "cbSchuljahr");
        QCOMPARE(years->itemText(0), QStringLiteral("2002/2003"));
        QCOMPARE(years->itemText(years->count() - 1), QStringLiteral("%1/%2").arg(year + 1).arg(year + 2));
        QCOMPARE(years->currentText(), SchoolYearOf(Today()));
    });
}

// "Abbrechen" takes the import back; Escape during the run neither stops it nor closes the window.
void TestExchangeDialogs::cancelsAnImportAndKeepsTheWindow()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    const int stored = school.Count(QStringLiteral("1"));
    TKVPromptScope prompts;
    prompts->answer(kData + QStringLiteral("/pupils_oem.dbf"));
    prompts->answer(QStringLiteral("OEM"));
    RunInWindow([&] { TfrmImportData::Execute(school.data()); }, [&](QDialog *dialog) {
        child<QPushButton>(dialog, "btDatei")->click();
        QPushButton *cancel = cancelButton(dialog);
        QVERIFY(cancel);
        QVERIFY(!cancel->isVisible());
        bool seen = false;
        duringTheRun([&] {
            seen = cancel->isVisible();
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
            cancel->click();
        });
        child<QPushButton>(dialog, "btEinlesen")->click();
        QVERIFY(seen);
        QVERIFY(dialog->isVisible());
        QVERIFY(!cancel->isVisible());
    });
    QVERIFY2(prompts->shown().last().text.contains(QStringLiteral("abgebrochen")), qPrintable(prompts->shown().last().text));
    QCOMPARE(school.Count(QStringLiteral("1")), stored);
}

void TestExchangeDialogs::classChoiceReportsDatabaseErrors()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    TKVPromptScope prompts;
    RunInWindow([&] { TfrmKlassendateiAustauschen::Execute(school.data()); }, [&](QDialog *dialog) {
        auto *years = child<QComboBox>(dialog, "cbSchuljahr");
        years->setCurrentIndex(years->findText(QStringLiteral("2003/2004")));
        emit years->activated(years->currentIndex());
        school.data().Database().Execute(QStringLiteral("ALTER TABLE laufbahnempfehlung RENAME TO verschoben"));
        auto *classes = child<QComboBox>(dialog, "cbKlasse");
        classes->setCurrentIndex(0);
        emit classes->activated(0);
        QVERIFY(!child<QPushButton>(dialog, "btSave")->isEnabled());
        school.data().Database().Execute(QStringLiteral("ALTER TABLE verschoben RENAME TO laufbahnempfehlung"));
    });
    QCOMPARE(prompts->shown().last().text, QStringLiteral("Fehler 301: Klassendaten können nicht gelesen werden"));
}

void TestExchangeDialogs::xmlImportTellsItsCounts()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("schule.xml"));
    TKVNoProgress quiet;
    ExportXml(school.data(), QStringLiteral("2003/2004"), file, quiet, QStringLiteral("4a"));
    TKVPromptScope prompts;
    prompts->answer(file);
    RunExchangeCommand(TKVExchangeCommand::Xml, school.data(), nullptr);
    QCOMPARE(prompts->shown().last().text, QStringLiteral("Datenimport abgeschlossen:\r\n\r\n0  Schüler eingefügt\r\n20  Schüler "
                                                          "aktualisiert\r\n0  unbrauchbare Schüler ausgelassen\r\n"));
    QCOMPARE(prompts->unexpected(), 0);
}

// The exports of the menu run in a small window whose "Abbrechen" leaves no file.
void TestExchangeDialogs::exportWindowCancels()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("schule.xml"));
    TKVPromptScope prompts;
    prompts->answer(file);
    bool seen = false;
    duringTheRun([&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("TKVExchangeProgress") && window->isVisible() && cancelButton(window)) {
                seen = true;
                screenshot(qobject_cast<QDialog *>(window), QStringLiteral("export-progress"));
                cancelButton(window)->click();
            }
    });
    RunExchangeCommand(TKVExchangeCommand::ExportXml, school.data(), nullptr);
    QVERIFY(seen);
    QCOMPARE(prompts->shown().last().text, QStringLiteral("Der Datenexport wurde abgebrochen. Es wurde keine Datei geschrieben."));
    QVERIFY(QDir(dir.path()).isEmpty());
}

QTEST_MAIN(TestExchangeDialogs)
#include "tst_exchangedialogs.moc"
