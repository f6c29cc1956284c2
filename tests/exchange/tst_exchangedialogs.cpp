// The exchange dialogs on the sample school: what they enable when, and a
// run of the dBase import and of a class file through their buttons with
// scripted prompts. With KV_SCREENSHOT_DIR set each dialog is saved there.

#include "KVModalDialogs.h"
#include "KVSampleSchoolFixture.h"
#include "KVScriptedPrompts.h"
#include "exchange/fImportData.h"
#include "exchange/fImportSZeugnis.h"
#include "exchange/fKlassendateiAustauschen.h"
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

} // namespace

class TestExchangeDialogs : public QObject
{
    Q_OBJECT

private slots:
    void importsDbaseFile();
    void siblingDialogs_data();
    void siblingDialogs();
    void classFileDialog();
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

QTEST_MAIN(TestExchangeDialogs)
#include "tst_exchangedialogs.moc"
