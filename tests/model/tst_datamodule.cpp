// The data module on a real school folder: opening, the sample school, the
// rules for new and stored records, passwords and repair.

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/db/KVDatabase.h"
#include "core/db/KVTableProperties.h"
#include "model/Data.h"
#include "model/KVAktuell.h"
#include "model/KVDBStatus.h"
#include "model/TZeugnis.h"
#include "model/kvSchule.h"
#include "KVScriptedPrompts.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Each test gets a new TKVProg and TdmData from init, and cleanup deletes the Daten folder, so
// each test starts without schools; the temporary directory itself lives for the whole run.
class TestDataModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sampleSchoolOpensOnItsSchoolYear();
    void filtersFindTheRightPupils_data();
    void filtersFindTheRightPupils();
    void newSchoolAndItsTwin();
    void newRecordDefaultsAndStoringRules();
    void deletingInAnEmptyTableDoesNothing();
    void unknownStoredIndexFallsBackSilently();
    void encryptedSchoolNeedsItsPassword();
    void olderFormatIsRefusedUntilRepaired();
    void aSchoolNameIsNoPath();
    void aSampleSchoolIsWrittenWholeOrNotAtAll();
    void anInterruptedPasswordChangeLeavesNoClearCopy();
    void aSchoolEncryptedTheOldWayGetsTheNewKey();

private:
    void openSample();
    QTemporaryDir m_dir;
    std::unique_ptr<TKVProg> m_prog;
    std::unique_ptr<TdmData> m_data;
};

void TestDataModule::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestDataModule::init()
{
    // prog is built first because TdmData keeps working with the TKVProg it is given.
    m_prog = std::make_unique<TKVProg>(JoinPath(m_dir.path(), QStringLiteral("laufbahnempfehlung")));
    m_prog->DataFolderOverride = JoinPath(m_dir.path(), QStringLiteral("Daten"));
    m_prog->SetDataFolder(m_prog->DataFolderOverride);
    m_data = std::make_unique<TdmData>(*m_prog);
}

void TestDataModule::cleanup()
{
    // data is destroyed before prog, the object it was built on; the files are removed only after
    // both are gone.
    m_data.reset();
    m_prog.reset();
    QDir(JoinPath(m_dir.path(), QStringLiteral("Daten"))).removeRecursively();
}

void TestDataModule::openSample()
{
    // QVERIFY in a helper returns only from the helper, so after a failure here the calling test
    // goes on and fails on its own checks.
    QVERIFY(m_data->CreateSampleSchool());
    m_prog->DatabaseName = QStringLiteral("Musterschule");
    QVERIFY(m_data->OpenSchool());
}

void TestDataModule::sampleSchoolOpensOnItsSchoolYear()
{
    TKVPromptScope prompts;
    openSample();
    // Opening the sample school shows exactly one notice, which later tests also count on.
    QCOMPARE(prompts->shown().size(), 1);
    QCOMPARE(prompts->shown().first().instruction, QStringLiteral("Achtung Musterdaten!"));
    QVERIFY(KVDBStatus().Open);
    // The filter follows the sample's stored school year, not today's.
    QCOMPARE(m_data->StudentFilter(), QStringLiteral("Schuljahr='2003/2004'"));
    QCOMPARE(KVAktuell().Schuljahr, QStringLiteral("2003/2004"));
    QCOMPARE(KVDBStatus().RecordCount, 60);
    QVERIFY(SchoolYearList().contains(QStringLiteral("2003/2004")));
    QCOMPARE(KVSchule().Schulname1, QStringLiteral("Grundschule Musterhausen"));
    QCOMPARE(KVAktuell().WFSchulen.size(), 4);
    QCOMPARE(m_prog->FormHeaderFile, m_data->DatabaseFolder() + QStringLiteral("/Formularkopf.stv"));
    QVERIFY(QFileInfo(m_prog->FormHeaderFile).size() > 0); // the sample school's own letterhead

    // Calculated name, grades in the record.
    TKVTable &table = m_data->tbDaten();
    table.First();
    // NameVorname is not stored input but is derived as "Name, Vorname".
    QCOMPARE(table.FieldValue(QStringLiteral("NameVorname")).toString(),
             table.FieldValue(QStringLiteral("Name")).toString() + QStringLiteral(", ") + table.FieldValue(QStringLiteral("Vorname")).toString());
    TZeugnis grades;
    // Grades are stored as one serialized byte stream in the Zensuren field.
    QVERIFY(grades.LoadFromStream(table.FieldValue(QStringLiteral("Zensuren")).toByteArray()));
    QCOMPARE(grades.entries().size(), 28);
    QVERIFY(!grades.ValueOf(QStringLiteral("DE"), 4).isEmpty());

    // With AllSchoolYears, LoadClasses collects the classes of every year.
    KVAktuell().Schuljahr = AllSchoolYears;
    m_data->LoadClasses();
    QCOMPARE(KVAktuell().Klassen, (QStringList{"4a", "4b", "4c"}));
}

void TestDataModule::filtersFindTheRightPupils_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("count");
    QTest::newRow("school year") << "(Schuljahr='2003/2004')" << 60;
    QTest::newRow("other school year") << "(Schuljahr='2024/2025')" << 0;
    QTest::newRow("class") << "Schuljahr='2003/2004' AND (Klasse='4b')" << 21;
    // An empty string in the filter is expected to match NULL fields too, so both count here.
    QTest::newRow("no registration, NULL included") << "AM_SF=''" << 2;
    QTest::newRow("wish differs from trend") << "EW_SF<>HJ_SF" << 22;
    QTest::newRow("marked") << "M=True" << 0;
    // All 60 match, so no pupil has M set to True.
    QTest::newRow("not marked") << "NOT (M=True)" << 60;
}

void TestDataModule::filtersFindTheRightPupils()
{
    QFETCH(QString, filter);
    QFETCH(int, count);
    TKVPromptScope prompts;
    openSample();
    m_data->SetStudentFilter(filter);
    QCOMPARE(m_data->tbDaten().RecordCount(), count);
    // The table's count and the shared status count must agree after every filter change.
    QCOMPARE(KVDBStatus().RecordCount, count);
}

void TestDataModule::newSchoolAndItsTwin()
{
    TKVPromptScope prompts;
    QVERIFY(m_data->CreateSchoolFiles(QStringLiteral("Grundschule_Süd")));
    // Creating a school also creates its "Eigene Vorlagen" folder.
    QVERIFY(QFileInfo(JoinPath(m_prog->DataFolder(), QStringLiteral("Grundschule_Süd/Eigene Vorlagen"))).isDir());
    // A second school with the same name is refused with a message and leaves the first one
    // intact.
    QVERIFY(!m_data->CreateSchoolFiles(QStringLiteral("Grundschule_Süd")));
    QCOMPARE(prompts->shown().last().text, QStringLiteral("Datenbank existiert bereits."));

    m_prog->DatabaseName = QStringLiteral("Grundschule_Süd");
    QVERIFY(m_data->OpenSchool());
    // A school without pupils opens on the school year of today's date.
    QCOMPARE(m_data->StudentFilter(), QStringLiteral("Schuljahr='") + SchoolYearOf(Today()) + QLatin1Char('\''));
    QCOMPARE(m_data->tbDaten().RecordCount(), 0);
    // A new school has no settings file: the defaults apply.
    QVERIFY(!QFileInfo::exists(JoinPath(m_data->DatabaseFolder(), QStringLiteral("schule.ini"))));
}

void TestDataModule::newRecordDefaultsAndStoringRules()
{
    TKVPromptScope prompts;
    openSample();
    // Without this the new pupil, whose school year changes below, could fall outside the filter.
    m_data->SetStudentFilter(QString()); // the new pupil stays in view
    TKVTable &table = m_data->tbDaten();
    table.Insert();
    QCOMPARE(table.FieldValue(QStringLiteral("ID")).toString().size(), 38);
    QCOMPARE(table.FieldValue(QStringLiteral("Geschlecht")).toString(), QStringLiteral("M"));
    QCOMPARE(table.FieldValue(QStringLiteral("Schuljahr")).toString(), SchoolYearOf(Today()));
    TZeugnis blank;
    QVERIFY(blank.LoadFromStream(table.FieldValue(QStringLiteral("Zensuren")).toByteArray()));
    QCOMPARE(blank.entries().size(), 28);

    table.SetFieldValue(QStringLiteral("Name"), QStringLiteral("Neumann"));
    // On Post the placeholder "--" values and the date 1949-12-31 are expected to be stored as
    // NULL, while a real code such as GY is kept.
    table.SetFieldValue(QStringLiteral("Staat"), QStringLiteral("--"));
    table.SetFieldValue(QStringLiteral("HJ_SF"), QStringLiteral("--"));
    table.SetFieldValue(QStringLiteral("EM_SF"), QStringLiteral("GY"));
    table.SetFieldValue(QStringLiteral("Geburtsdatum"), DateFromQDate(QDate(1949, 12, 31)));
    table.SetFieldValue(QStringLiteral("Schuljahr"), QStringLiteral("2030/2031"));
    QVERIFY(table.Post());
    QVERIFY(table.FieldValue(QStringLiteral("Staat")).isNull());
    QVERIFY(table.FieldValue(QStringLiteral("HJ_SF")).isNull());
    QCOMPARE(table.FieldValue(QStringLiteral("EM_SF")).toString(), QStringLiteral("GY"));
    QVERIFY(table.FieldValue(QStringLiteral("Geburtsdatum")).isNull());
    // A school year first used by a stored record appears in the year list right after Post.
    QVERIFY(SchoolYearList().contains(QStringLiteral("2030/2031")));
}

void TestDataModule::deletingInAnEmptyTableDoesNothing()
{
    TKVPromptScope prompts;
    openSample();
    m_data->SetStudentFilter(QStringLiteral("Schuljahr='1999/2000'"));
    // Delete with no record in view returns false and shows no dialog.
    QVERIFY(!m_data->tbDaten().Delete());
    m_data->SetStudentFilter(QString());
    QCOMPARE(m_data->tbDaten().RecordCount(), 60);
    QCOMPARE(prompts->shown().size(), 1); // the sample-school notice only
}

void TestDataModule::unknownStoredIndexFallsBackSilently()
{
    TKVPromptScope prompts;
    m_prog->StudentIndex = QStringLiteral("ixGibtEsNicht");
    openSample();
    // An index name the table does not know leaves it without an index instead of failing.
    QCOMPARE(m_data->tbDaten().IndexName(), QString());
    m_prog->StudentIndex = QStringLiteral("ixName");
    // OpenSchool may be called on an open school and applies the index set since.
    QVERIFY(m_data->OpenSchool());
    QCOMPARE(m_data->tbDaten().IndexName(), QStringLiteral("ixName"));
}

void TestDataModule::encryptedSchoolNeedsItsPassword()
{
    TKVPromptScope prompts;
    openSample();
    m_data->ChangeDatabasePassword(QStringLiteral("geheim"));
    QCOMPARE(prompts->shown().last().text, QStringLiteral("Das Datenbankkennwort wurde geändert."));
    // Changing the password closes the school.
    QVERIFY(!KVDBStatus().Open);
    QFile raw(TdmData::TableFileOf(m_data->DatabaseFolder()));
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    raw.close();
    // None of these plain texts, not even the SQLite file header, may appear in the raw file. The
    // last literal is split so that the hex escape ends before the following letters, which are
    // themselves hex digits.
    for (const char *clear : {"Musterhausen", "Realschule", "SQLite format 3", "Sch\xC3\xB6" "der"})
        QVERIFY2(!bytes.contains(clear), clear);

    // A wrong password is asked again; cancelling ends with message 200.
    m_data->ForgetPasswords();
    prompts->clear();
    // The scripted answers give a wrong password first, then an empty answer that cancels.
    prompts->answer(QStringLiteral("falsch"));
    prompts->answer(QString());
    QVERIFY(!m_data->OpenSchool());
    QCOMPARE(prompts->shown().at(0).kind, QStringLiteral("password"));
    QCOMPARE(prompts->shown().at(0).instruction, m_prog->ProductName + QStringLiteral(" - Musterschule"));
    QCOMPARE(prompts->shown().last().instruction, QStringLiteral("Datenbank konnte nicht geöffnet werden (Fehler 200)"));
    // A failed open clears DatabaseName, so it is set again before the next attempt.
    QVERIFY(m_prog->DatabaseName.isEmpty());

    m_prog->DatabaseName = QStringLiteral("Musterschule");
    prompts->answer(QStringLiteral("geheim"));
    QVERIFY(m_data->OpenSchool());
    QCOMPARE(m_data->tbDaten().RecordCount(), 60);

    // And back to a plain file.
    m_data->ChangeDatabasePassword(QString());
    m_data->ForgetPasswords();
    QVERIFY(m_data->OpenSchool());
    // No dialog may have come up without a scripted answer.
    QCOMPARE(prompts->unexpected(), 0);
}

void TestDataModule::olderFormatIsRefusedUntilRepaired()
{
    TKVPromptScope prompts;
    openSample();
    // The school is closed so that the table properties can be rewritten through a direct
    // connection.
    m_data->CloseSchool();
    {
        TKVDatabase db;
        db.Open(TdmData::TableFileOf(m_data->DatabaseFolder()));
        TKVTableProperties properties = ReadTableProperties(db);
        // An older format version makes OpenSchool refuse the file, yet, unlike a password
        // failure, it keeps DatabaseName.
        properties.formatVersion = QStringLiteral("4.00");
        WriteTableProperties(db, properties);
    }
    prompts->clear();
    QVERIFY(!m_data->OpenSchool());
    QCOMPARE(prompts->shown().last().instruction, QStringLiteral("Die Datenbankversion ist veraltet."));
    QCOMPARE(m_prog->DatabaseName, QStringLiteral("Musterschule"));
    QVERIFY(!KVDBStatus().Open);

    // Repair rewrites the table so that it opens with all pupils.
    QVERIFY(m_data->RepairStudentTable(m_data->DatabaseFolder()));
    QVERIFY(m_data->OpenSchool());
    QCOMPARE(m_data->tbDaten().RecordCount(), 60);

    // An empty file is no outdated school but one that cannot be opened.
    m_data->CloseSchool();
    QFile empty(TdmData::TableFileOf(m_data->DatabaseFolder()));
    QVERIFY(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
    empty.close();
    prompts->clear();
    QVERIFY(!m_data->OpenSchool());
    // An empty file gets the general error 200 instead of the message about an outdated version.
    QCOMPARE(prompts->shown().last().instruction, QStringLiteral("Datenbank konnte nicht geöffnet werden (Fehler 200)"));
}

// A name from the settings file could point anywhere: only folders of the
// data folder open.
void TestDataModule::aSchoolNameIsNoPath()
{
    TKVPromptScope prompts;
    QVERIFY(m_data->CreateSampleSchool());
    m_prog->DatabaseName = QStringLiteral("../Daten/Musterschule");
    QVERIFY(!m_data->OpenSchool());
    QCOMPARE(prompts->shown().last().text,
             QStringLiteral("Der Name der Schule darf keine Pfadangabe enthalten: ../Daten/Musterschule"));
    QVERIFY(m_prog->DatabaseName.isEmpty());
    // Rejected: dot names, a drive prefix, a backslash and the empty name.
    for (const char *name : {"..", ".", "C:Schule", "a\\b", ""})
        QVERIFY2(!TdmData::IsSchoolName(QString::fromLatin1(name)), name);
    // Spaces and umlauts are allowed in a school name.
    QVERIFY(TdmData::IsSchoolName(QStringLiteral("Grundschule Süd")));
}

// Something in the way after the table is written: no table may stay behind
// without the rest of the school, nor the folder it was built in.
void TestDataModule::aSampleSchoolIsWrittenWholeOrNotAtAll()
{
    const QString school = JoinPath(m_prog->DataFolder(), QStringLiteral("Musterschule"));
    // A folder named like the settings file makes the step after writing the table fail.
    QVERIFY(QDir().mkpath(JoinPath(school, QStringLiteral("schule.ini"))));
    QVERIFY(!m_data->CreateSampleSchool());
    // An empty result means no table file was left in the school folder.
    QVERIFY(TdmData::TableFileOf(school).isEmpty());
    // Only the folder made by mkpath remains, with no hidden build folder beside it.
    QCOMPARE(QDir(m_prog->DataFolder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Musterschule")});

    QVERIFY(QDir(JoinPath(school, QStringLiteral("schule.ini"))).removeRecursively());
    QVERIFY(m_data->CreateSampleSchool());
    m_prog->DatabaseName = QStringLiteral("Musterschule");
    TKVPromptScope prompts;
    QVERIFY(m_data->OpenSchool());
    QCOMPARE(m_data->tbDaten().RecordCount(), 60);
}

// A password change that was killed before its rename leaves the clear copy
// of every pupil beside the school: the next start and the next opening remove it.
void TestDataModule::anInterruptedPasswordChangeLeavesNoClearCopy()
{
    QVERIFY(m_data->CreateSampleSchool());
    const QString table = TdmData::TableFileOf(JoinPath(m_prog->DataFolder(), QStringLiteral("Musterschule")));
    // The leftover copy carries the ".neu" suffix of an interrupted password change.
    const QString leftOver = table + QStringLiteral(".neu");
    QVERIFY(QFile::copy(table, leftOver));
    // Cleaning the whole data folder, as done at start, removes the leftover.
    TdmData::RemoveStaleSideFiles(m_prog->DataFolder());
    QVERIFY(!QFile::exists(leftOver));

    QVERIFY(QFile::copy(table, leftOver));
    TKVPromptScope prompts;
    m_prog->DatabaseName = QStringLiteral("Musterschule");
    // Opening the school removes a leftover too, while the table itself stays.
    QVERIFY(m_data->OpenSchool());
    QVERIFY(!QFile::exists(leftOver));
    QVERIFY(QFile::exists(table));
}

// A school that an older version encrypted (the engine keyed with the
// password itself) opens with its password and is then rewritten with the
// Argon2id key.
void TestDataModule::aSchoolEncryptedTheOldWayGetsTheNewKey()
{
    QVERIFY(m_data->CreateSampleSchool());
    const QString table = TdmData::TableFileOf(JoinPath(m_prog->DataFolder(), QStringLiteral("Musterschule")));
    const QString old = table + QStringLiteral(".alt");
    {
        TKVDatabase plain;
        plain.Open(table, {.create = true}); // ATTACH may make the new file
        // sqlcipher_export copies the plain file into the attached file keyed with the password
        // itself, using the iteration count set first; the file is detached before it is renamed.
        plain.Execute(QStringLiteral("ATTACH DATABASE ?1 AS alt KEY 'geheim'"), {old});
        plain.Execute(QStringLiteral("PRAGMA alt.kdf_iter = %1").arg(CipherKdfIterations));
        plain.Execute(QStringLiteral("SELECT sqlcipher_export('alt')"));
        plain.Execute(QStringLiteral("DETACH DATABASE alt"));
    }
    // The encrypted copy replaces the plain table under the table's name.
    QVERIFY(QFile::remove(table) && QFile::rename(old, table));
    {
        TKVDatabase check;
        check.Open(table, {.password = QStringLiteral("geheim")});
        // Confirms the file really uses the old key before the test relies on it.
        QVERIFY(check.UsesOldKey());
    }

    TKVPromptScope prompts;
    // The remembered password lets OpenSchool open without a dialog.
    m_data->RememberPassword(table, QStringLiteral("geheim"));
    m_prog->DatabaseName = QStringLiteral("Musterschule");
    QVERIFY(m_data->OpenSchool());
    QCOMPARE(m_data->tbDaten().RecordCount(), 60);
    // Closing releases the rewritten file so a separate connection can check its key.
    m_data->CloseSchool();
    TKVDatabase renewed;
    renewed.Open(table, {.password = QStringLiteral("geheim")});
    QVERIFY(!renewed.UsesOldKey());
}

// Runs the slots in declaration order, with init and cleanup around each one.
QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
