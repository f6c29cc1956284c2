// Per-user settings, the two variants and the folder fall-backs.

#include "core/KVIniFile.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVSettingsStore.h"
#include "core/KVWindowPlacement.h"
#include "core/Progini.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A program folder of its own, so that each case decides its variant.
struct ProgramFolder
{
    QTemporaryDir dir;
    QString programFile() const { return JoinPath(dir.path(), QStringLiteral("laufbahnempfehlung")); }
    void makePortable() const
    {
        TKVIniFile setup(JoinPath(dir.path(), QStringLiteral("setup.ini")));
        setup.WriteInteger(QStringLiteral("SETUP"), QStringLiteral("PV"), 1);
        setup.UpdateFile();
    }
};

void clearUserSettings()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kavel Software"),
              QStringLiteral("KVS Deredozidivozidivevirev GS NI"))
        .clear();
}

void storeDataFolderChoice(const QString &code, const QString &folder)
{
    TKVUserSettings settings(QStringLiteral("KVS Deredozidivozidivevirev GS NI"));
    settings.WriteString(QStringLiteral("Datei"), QStringLiteral("DO"), code);
    settings.WriteString(QStringLiteral("Datei"), QStringLiteral("Datenordner"), folder);
    settings.Flush();
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { clearUserSettings(); }
    void usbStickKeepsEverythingBesideTheProgram();
    void installedSettingsSurviveARestart();
    void missingFoldersFallBackToTheStandardFolder_data();
    void missingFoldersFallBackToTheStandardFolder();
    void storedDataFolderTextFollowsTheCode_data();
    void storedDataFolderTextFollowsTheCode();
    void commandLineFolderIsNotStored();
    void spellFolderBesideTheProgramFolder();
    void placementIsPulledBackOntoTheScreen_data();
    void placementIsPulledBackOntoTheScreen();
    void placementRecordRoundTrip();
};

void TestSettings::usbStickKeepsEverythingBesideTheProgram()
{
    ProgramFolder folder;
    folder.makePortable();
    {
        TKVProg prog(folder.programFile());
        QVERIFY(prog.Portable);
        ReadSettings(prog);
        QCOMPARE(prog.DataFolder(), JoinPath(folder.dir.path(), QStringLiteral("Daten/")));
        QVERIFY(QFileInfo(prog.DataFolder()).isDir());
        QCOMPARE(prog.DataFolderCode, QStringLiteral("P"));
        QCOMPARE(prog.FormsFolder(), prog.DataFolder() + QStringLiteral("Formulare/"));
        prog.StudentIndex = QStringLiteral("ixKlasse");
        prog.DatabaseName = QStringLiteral("Musterschule");
        prog.TextZoom = 150;
        WriteSettings(prog);
        QVERIFY(!RegisterProgram(prog));
    }
    const TKVIniFile ini(JoinPath(folder.dir.path(), QStringLiteral("laufbahnempfehlung.ini")));
    QCOMPARE(ini.ReadString(QStringLiteral("Datei"), QStringLiteral("IndexSchueler")), QStringLiteral("ixKlasse"));
    QVERIFY(!ini.ValueExists(QStringLiteral("Datei"), QStringLiteral("DO")));
    QVERIFY(!ini.ValueExists(QStringLiteral("Datei"), QStringLiteral("Datenordner")));
    // Nothing reaches the user's settings.
    const QSettings user(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kavel Software"),
                         QStringLiteral("KVS Deredozidivozidivevirev GS NI"));
    QVERIFY(user.allKeys().isEmpty());

    TKVProg restarted(folder.programFile());
    ReadSettings(restarted);
    QCOMPARE(restarted.StudentIndex, QStringLiteral("ixKlasse"));
    QCOMPARE(restarted.DatabaseName, QStringLiteral("Musterschule"));
    QCOMPARE(restarted.TextZoom, 150);
}

void TestSettings::installedSettingsSurviveARestart()
{
    ProgramFolder folder;
    {
        TKVProg prog(folder.programFile());
        QVERIFY(!prog.Portable);
        ReadSettings(prog);
        QCOMPARE(prog.DataFolder(), prog.StandardDataFolder());
        QVERIFY(prog.DataFolder().endsWith(QStringLiteral("/Kavel Software/KVS Deredozidivozidivevirev GS NI/")));
        QVERIFY(prog.AutoBackup);
        QCOMPARE(prog.TextZoom, 120);
        QCOMPARE(prog.BackupPrefix, QStringLiteral("DAZ_"));
        QCOMPARE(prog.BackupComment, QStringLiteral("Laufbahnempfehlung NI_GS 1"));
        prog.StudentIndex = QStringLiteral("ixGeschlecht");
        prog.TextZoom = 90;
        prog.DatabaseName = QStringLiteral("Grundschule_Süd");
        prog.AutoBackup = false;
        prog.OwnFormHeader = true;
        WriteSettings(prog);
    }
    TKVProg restarted(folder.programFile());
    ReadSettings(restarted);
    QCOMPARE(restarted.StudentIndex, QStringLiteral("ixGeschlecht"));
    QCOMPARE(restarted.TextZoom, 90);
    QCOMPARE(restarted.DatabaseName, QStringLiteral("Grundschule_Süd"));
    QVERIFY(!restarted.AutoBackup);
    QVERIFY(restarted.OwnFormHeader);
}

void TestSettings::missingFoldersFallBackToTheStandardFolder_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("own documents without a program folder") << "E";
    QTest::newRow("chosen folder deleted meanwhile") << "A";
}

void TestSettings::missingFoldersFallBackToTheStandardFolder()
{
    QFETCH(QString, code);
    ProgramFolder folder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir(JoinPath(documents, QStringLiteral("KVS Deredozidivozidivevirev GS NI"))).removeRecursively();
    storeDataFolderChoice(code, JoinPath(folder.dir.path(), QStringLiteral("geloescht/")));

    TKVProg prog(folder.programFile());
    ReadSettings(prog);
    QCOMPARE(prog.DataFolder(), prog.StandardDataFolder());
    QVERIFY(QFileInfo(prog.StandardDataFolder()).isDir());
    QVERIFY(!QFileInfo::exists(JoinPath(documents, QStringLiteral("KVS Deredozidivozidivevirev GS NI"))));
    QVERIFY(!QFileInfo::exists(JoinPath(folder.dir.path(), QStringLiteral("geloescht"))));
}

void TestSettings::storedDataFolderTextFollowsTheCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("stored");
    QTest::newRow("standard") << "S" << "";
    QTest::newRow("program folder") << "P" << "<Programm>";
    QTest::newRow("own documents") << "E" << "<Eigene Dateien>";
}

void TestSettings::storedDataFolderTextFollowsTheCode()
{
    QFETCH(QString, code);
    QFETCH(QString, stored);
    ProgramFolder folder;
    TKVProg prog(folder.programFile());
    ReadSettings(prog);
    prog.DataFolderCode = code;
    WriteSettings(prog);
    const TKVUserSettings settings(prog.ProductName);
    QCOMPARE(settings.ReadString(QStringLiteral("Datei"), QStringLiteral("DO"), QStringLiteral("?")), code);
    QCOMPARE(settings.ReadString(QStringLiteral("Datei"), QStringLiteral("Datenordner"), QStringLiteral("?")), stored);

    // Any other folder is stored as its path and used at the next start.
    QTemporaryDir chosen;
    prog.DataFolderCode = QStringLiteral("A");
    prog.SetDataFolder(chosen.path());
    WriteSettings(prog);
    TKVProg restarted(folder.programFile());
    ReadSettings(restarted);
    QCOMPARE(restarted.DataFolder(), IncludeBackslash(chosen.path()));
}

void TestSettings::commandLineFolderIsNotStored()
{
    ProgramFolder folder;
    QTemporaryDir data;
    TKVProg prog(folder.programFile());
    prog.DataFolderOverride = JoinPath(data.path(), QStringLiteral("Schulen"));
    ReadSettings(prog);
    QCOMPARE(prog.DataFolder(), JoinPath(data.path(), QStringLiteral("Schulen/")));
    QVERIFY(QFileInfo(prog.FormsFolder()).isDir());
    WriteSettings(prog);
    const TKVUserSettings settings(prog.ProductName);
    QCOMPARE(settings.ReadString(QStringLiteral("Datei"), QStringLiteral("Datenordner"), QStringLiteral("nie")),
             QStringLiteral("nie"));
}

void TestSettings::spellFolderBesideTheProgramFolder()
{
    QTemporaryDir root;
    const QString programFolder = JoinPath(root.path(), QStringLiteral("Programm/"));
    QDir().mkpath(programFolder);
    TKVProg prog(JoinPath(programFolder, QStringLiteral("laufbahnempfehlung")));
    LocateSpellFolder(prog);
    QCOMPARE(prog.SpellFolder, programFolder);
    QDir().mkpath(JoinPath(root.path(), QStringLiteral("Rechtschreibung")));
    LocateSpellFolder(prog);
    QCOMPARE(prog.SpellFolder, JoinPath(root.path(), QStringLiteral("Rechtschreibung/")));
}

void TestSettings::placementIsPulledBackOntoTheScreen_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QRect>("shown");
    const QSize screen(1280, 1024);
    QTest::newRow("on screen") << QRect(100, 50, 800, 600) << QRect(100, 50, 800, 600);
    QTest::newRow("left beyond the width") << QRect(1500, 50, 800, 600) << QRect(0, 50, 800, 600);
    QTest::newRow("left below zero") << QRect(-20, 50, 800, 600) << QRect(0, 50, 800, 600);
    QTest::newRow("top beyond the height") << QRect(100, 2000, 800, 600) << QRect(100, 0, 800, 600);
    QTest::newRow("wider than the screen") << QRect(100, 50, 1600, 600) << QRect(0, 0, 1280, 600);
}

void TestSettings::placementIsPulledBackOntoTheScreen()
{
    QFETCH(QRect, stored);
    QFETCH(QRect, shown);
    QCOMPARE(PullOntoScreen(stored, QSize(1280, 1024)), shown);
}

void TestSettings::placementRecordRoundTrip()
{
    TKVWindowPlacement placement;
    placement.maximized = true;
    placement.normal = QRect(10, 20, 640, 480);
    const QByteArray bytes = placement.toBytes();
    QCOMPARE(bytes.size(), 44);
    QCOMPARE(bytes.left(4), QByteArray("\x2C\0\0\0", 4));
    TKVWindowPlacement read;
    QVERIFY(read.fromBytes(bytes));
    QVERIFY(read.maximized);
    QCOMPARE(read.normal, placement.normal);
    QVERIFY(!read.fromBytes(QByteArray(43, '\0')));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
