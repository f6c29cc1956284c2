// Backups and restores of a school: what goes into the archive, that a restore
// gives back the same school, and that no failure, refusal or killed run ever
// leaves a school half replaced.

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVProgress.h"
#include "core/KVZip.h"
#include "core/db/KVDatabase.h"
#include "model/Data.h"
#include "model/KVSampleSchool.h"
#include "safety/KVBackup.h"
#include "safety/KVRestore.h"
#include "KVScriptedPrompts.h"
#include "KVTestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using TKVSnapshot = QMap<QString, QByteArray>;

// Every file below a folder with its content.
TKVSnapshot snapshot(const QString &folder)
{
    // Keys are paths relative to the folder, so snapshots of two different roots, such as
    // "Musterschule" and "Kopie", compare equal when their layout and bytes match. Empty folders
    // never appear, which is why the tests also list the folders of the data folder.
    TKVSnapshot files;
    // Hidden and System are needed so ".versteckt.ini" and the restore's dot-named work folders
    // are seen. Subdirectories takes in "PDF/".
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        files.insert(QDir(folder).relativeFilePath(file), readFile(file));
    }
    return files;
}

// Counts the rows of laufbahnempfehlung. changeOldSchool deletes class 4a, so this count tells the
// backed-up school from the changed one.
int pupilCount(const QString &schoolFolder)
{
    TKVDatabase db;
    db.Open(TdmData::TableFileOf(schoolFolder), {QString(), true, false, false});
    return db.Value(QStringLiteral("SELECT COUNT(*) FROM laufbahnempfehlung")).toInt();
}

// Stops at a given step, as "Abbrechen" does.
class CancelAt : public TKVProgress
{
public:
    explicit CancelAt(int step) : m_step(step) {}
    void start(const QString &, int) override {}
    // Returns false from position m_step on. CancelAt(0) stops at the first report, and
    // CancelAt(3) lets positions 0, 1 and 2 pass and stops at 3.
    bool step(int position, const QString &) override { return position < m_step; }
    void finish() override {}

private:
    int m_step;
};

// Written as the archive comment by every backup here, and by the helper program.
// backupHoldsTheSchoolAndRestoresIt reads it back from the ZIP and from ReadBackupContents.
const QString kComment = QStringLiteral("Laufbahnempfehlung NI_GS 1");

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    // Qt's test mode points the standard locations at test folders, so no run reads or writes the
    // user's own settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void proposedNameAndBackupFolder();
    void backupHoldsTheSchoolAndRestoresIt();
    void restoreUnderAnotherName();
    void entriesWithBackslashesOfOlderInstallations();
    void unsafeEntriesAreRefused_data();
    void unsafeEntriesAreRefused();
    void truncatedOrDamagedArchiveChangesNothing();
    void cancelledRestoreChangesNothing();
    void killedRestoreLeavesOldOrNewSchool_data();
    void killedRestoreLeavesOldOrNewSchool();
    void cutOffSwapIsPutBackAtStart();
    void fullDiskGivesMessageAndNoArchive();
    void failedCheckKeepsTheEarlierBackup();
    void restoreOnAFullDiskSaysSo();
    void restoreRefusedWhileAnotherInstanceHasTheSchool();
    void killedBackupsPartsGoWithTheNextBackup();
    void schoolWithoutFilesGivesNoBackup();
    void encryptedBackupNeedsItsPassword();

private:
    // The sample school lies in m_data, which itself lies in the per-test temporary folder.
    QString school() const { return JoinPath(m_data, QStringLiteral("Musterschule")); }
    QString archive(const QString &name = QStringLiteral("backup.zip")) const { return JoinPath(m_dir->path(), name); }
    TKVBackupOutcome backup(const QString &file, const QString &password = {});
    void writeArchive(const QString &file, const QStringList &names);
    void changeOldSchool();
    // The helper program is expected next to this test's executable. The kill and full-disk tests
    // run it as a separate process so a SIGKILL or file-size limit hits only it.
    QString childProgram() const { return JoinPath(QCoreApplication::applicationDirPath(), QStringLiteral("kvsafetychild")); }

    // Replaced in init for each test function; the previous QTemporaryDir removes its folder when
    // it is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TKVPromptScope> m_prompts;
    QString m_data;
};

void TestBackup::init()
{
    // Made before the school is written, so the scope covers everything the test does afterwards.
    m_prompts = std::make_unique<TKVPromptScope>();
    m_dir = std::make_unique<QTemporaryDir>();
    // Every test starts from a fresh data folder "Daten/" holding only the sample school and the
    // extra files below.
    m_data = JoinPath(m_dir->path(), QStringLiteral("Daten/"));
    QVERIFY(WriteSampleSchool(IncludeBackslash(school())));
    // What a school folder also holds: PDF files in a sub-folder, a hidden and
    // a read-only file, and a file that is no part of a backup.
    QVERIFY(ForceFolder(JoinPath(school(), QStringLiteral("PDF"))));
    QVERIFY(writeFile(JoinPath(school(), QStringLiteral("PDF/Klasse 4a.pdf")), "%PDF-1.4 Klasse 4a"));
    QVERIFY(writeFile(JoinPath(school(), QStringLiteral(".versteckt.ini")), "[X]\r\nY=1\r\n"));
    QVERIFY(writeFile(JoinPath(school(), QStringLiteral("Notiz.txt")), "nur lesen"));
    // Made read-only after it is written. The backup must still read it, and a restore must give
    // back its bytes (snapshots compare content only).
    QFile::setPermissions(JoinPath(school(), QStringLiteral("Notiz.txt")), QFileDevice::ReadOwner);
    // The backup must leave this file out (checked in backupHoldsTheSchoolAndRestoresIt). A
    // restore into the same folder keeps it because the archive holds nothing to replace it.
    QVERIFY(writeFile(JoinPath(school(), QStringLiteral("Arbeitsdatei.tmp")), "keine Sicherung"));
}

TKVBackupOutcome TestBackup::backup(const QString &file, const QString &password)
{
    // Fields in order: data folder, database (school folder name), comment, archive path,
    // password. An empty password gives an unencrypted archive.
    TKVBackupRequest request{m_data, QStringLiteral("Musterschule"), kComment, file, password};
    TKVNoProgress progress;
    return MakeBackup(request, progress);
}

void TestBackup::writeArchive(const QString &file, const QStringList &names)
{
    // Builds an archive by hand so that entry names the backup itself never writes can be fed to
    // the restore. Every entry holds "Inhalt".
    TKVZipWriter writer(file);
    writer.setComment(kComment);
    for (const QString &name : names)
        QVERIFY(writer.addData(name, "Inhalt"));
    QVERIFY(writer.close());
}

// The school in the data folder becomes another one than the backup holds.
void TestBackup::changeOldSchool()
{
    TKVDatabase db;
    db.Open(TdmData::TableFileOf(school()));
    // Relies on the sample school having pupils in class 4a; backupHoldsTheSchoolAndRestoresIt
    // checks that the count really drops.
    db.Execute(QStringLiteral("DELETE FROM laufbahnempfehlung WHERE Klasse = '4a'"));
    db.Close();
    // Changes a plain file too, so the snapshot differs even outside the database.
    QVERIFY(writeFile(JoinPath(school(), QStringLiteral("schule.ini")), "[Schule]\r\nName=Geändert\r\n"));
}

void TestBackup::proposedNameAndBackupFolder()
{
    // Prefix, school and "_yyyyMMdd_HHmm": 14:15:59 gives "1415", with the seconds dropped and not
    // rounded up.
    QCOMPARE(ProposedBackupName(QStringLiteral("DAZ_"), QStringLiteral("Musterschule"), QDateTime(QDate(2024, 1, 31), QTime(14, 15, 59))),
             QStringLiteral("DAZ_Musterschule_20240131_1415.zip"));
    TKVProg prog(JoinPath(m_dir->path(), QStringLiteral("laufbahnempfehlung")));
    prog.SetDataFolder(m_data);
    // With no backup folder set, the data folder's "Backup/" is used and created (checked on the
    // next line).
    QCOMPARE(BackupFolderOf(prog), JoinPath(m_data, QStringLiteral("Backup/")));
    QVERIFY(QFileInfo(JoinPath(m_data, QStringLiteral("Backup"))).isDir());
    // A set folder that does not exist also falls back to "Backup/" of the data folder.
    prog.SetBackupFolder(JoinPath(m_dir->path(), QStringLiteral("fehlt")));
    QCOMPARE(BackupFolderOf(prog), JoinPath(m_data, QStringLiteral("Backup/")));
    prog.SetBackupFolder(m_dir->path());
    // An existing set folder is returned as is, with a trailing separator.
    QCOMPARE(BackupFolderOf(prog), IncludeBackslash(m_dir->path()));
}

void TestBackup::backupHoldsTheSchoolAndRestoresIt()
{
    const TKVSnapshot original = snapshot(school());
    const int pupils = pupilCount(school());
    const TKVBackupOutcome outcome = backup(archive());
    QCOMPARE(outcome.status, TKVBackupOutcome::Done);

    TKVZipReader reader;
    QVERIFY(reader.open(archive()));
    QCOMPARE(reader.comment(), kComment);
    QStringList names;
    for (const TKVZipEntry &entry : reader.entries())
        names << entry.name;
    // The outcome's file count is the number of entries in the archive; the kill test uses it to
    // find the restore's later steps.
    QCOMPARE(outcome.files, names.size());
    QVERIFY(names.contains(QStringLiteral("Musterschule/") + QFileInfo(TdmData::TableFileOf(school())).fileName()));
    QVERIFY(names.contains(QStringLiteral("Musterschule/PDF/Klasse 4a.pdf")));
    QVERIFY(names.contains(QStringLiteral("Musterschule/.versteckt.ini")));
    QVERIFY(names.contains(QStringLiteral("Musterschule/Notiz.txt")));
    QVERIFY(!names.contains(QStringLiteral("Musterschule/Arbeitsdatei.tmp")));
    // Every entry lies under the school's folder name, the form ReadBackupContents takes the
    // database name from.
    for (const QString &name : std::as_const(names))
        QVERIFY2(name.startsWith(QLatin1String("Musterschule/")), qPrintable(name));

    // An outside check of the ZIP format, run only where unzip is installed; otherwise it is
    // skipped without a warning.
    if (!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), archive()});
        QVERIFY(unzip.waitForFinished(30000));
        QCOMPARE(unzip.exitCode(), 0);
    }

    const TKVBackupContents contents = ReadBackupContents(archive());
    QCOMPARE(contents.database, QStringLiteral("Musterschule"));
    QCOMPARE(contents.comment, kComment);
    QVERIFY(!contents.encrypted);

    changeOldSchool();
    // A file the backup never held; the restore must leave it in place (added to the expected
    // snapshot below).
    QVERIFY(writeFile(JoinPath(school(), QStringLiteral("Eigene Vorlagen/Brief.stv")), "eigene Vorlage"));
    QVERIFY(pupilCount(school()) < pupils);
    TKVNoProgress progress;
    const TKVRestoreOutcome restored = RestoreBackup({archive(), QString(), m_data, QStringLiteral("Musterschule")}, progress);
    QCOMPARE(restored.status, TKVRestoreOutcome::Done);
    // The school as it was backed up; files the backup does not hold stay with it.
    TKVSnapshot expected = original;
    expected.insert(QStringLiteral("Eigene Vorlagen/Brief.stv"), "eigene Vorlage");
    QCOMPARE(snapshot(school()), expected);
    QCOMPARE(pupilCount(school()), pupils);
    // Hidden is needed so a leftover ".kvrestore-…" work folder would show. After a restore only
    // the school itself may remain.
    QCOMPARE(QDir(m_data).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Musterschule")});
}

void TestBackup::restoreUnderAnotherName()
{
    QCOMPARE(backup(archive()).status, TKVBackupOutcome::Done);
    const TKVSnapshot original = snapshot(school());
    TKVNoProgress progress;
    // Restoring into another name writes a new folder and leaves "Musterschule" byte for byte as
    // it was.
    QCOMPARE(RestoreBackup({archive(), QString(), m_data, QStringLiteral("Kopie")}, progress).status, TKVRestoreOutcome::Done);
    TKVSnapshot copy = original;
    // The copy is made only from the archive, so the file left out of the backup is not there.
    copy.remove(QStringLiteral("Arbeitsdatei.tmp")); // no part of a backup
    QCOMPARE(snapshot(JoinPath(m_data, QStringLiteral("Kopie"))), copy);
    QCOMPARE(snapshot(school()), original);
    // A target name that leads out of the data folder is refused.
    QCOMPARE(RestoreBackup({archive(), QString(), m_data, QStringLiteral("../Kopie")}, progress).status, TKVRestoreOutcome::Refused);
}

void TestBackup::entriesWithBackslashesOfOlderInstallations()
{
    // Backslash entries are read as folders: the first part "Altschule" becomes the database, and
    // "PDF\\Liste.pdf" is written as "PDF/Liste.pdf".
    writeArchive(archive(), {QStringLiteral("Altschule\\schule.ini"), QStringLiteral("Altschule\\PDF\\Liste.pdf")});
    QCOMPARE(ReadBackupContents(archive()).database, QStringLiteral("Altschule"));
    TKVNoProgress progress;
    QCOMPARE(RestoreBackup({archive(), QString(), m_data, QStringLiteral("Altschule")}, progress).status, TKVRestoreOutcome::Done);
    QCOMPARE(readFile(JoinPath(m_data, QStringLiteral("Altschule/PDF/Liste.pdf"))), QByteArray("Inhalt"));
}

void TestBackup::unsafeEntriesAreRefused_data()
{
    QTest::addColumn<QStringList>("entries");
    // Each row but the last four puts a valid entry first, so the refusal must come from a later
    // entry and not only from the first.
    const QString ok = QStringLiteral("Musterschule/schule.ini");
    QTest::newRow("parent") << QStringList{ok, QStringLiteral("../boese.ini")};
    QTest::newRow("parent inside") << QStringList{ok, QStringLiteral("Musterschule/../../boese.ini")};
    QTest::newRow("parent backslash") << QStringList{ok, QStringLiteral("Musterschule\\..\\..\\boese.ini")};
    QTest::newRow("absolute") << QStringList{ok, QStringLiteral("/tmp/boese.ini")};
    QTest::newRow("drive") << QStringList{ok, QStringLiteral("C:/boese.ini")};
    QTest::newRow("drive backslash") << QStringList{ok, QStringLiteral("C:\\Musterschule\\boese.ini")};
    QTest::newRow("other folder") << QStringList{ok, QStringLiteral("Andere/schule.ini")};
    QTest::newRow("first entry leads out") << QStringList{QStringLiteral("../Musterschule/schule.ini")};
    // The last three rows name folders of the data folder that are not a school.
    // ".kvrestore-Musterschule.old" is the name the restore itself uses to set the old school
    // aside (see cutOffSwapIsPutBackAtStart).
    QTest::newRow("the backup folder") << QStringList{QStringLiteral("Backup/schule.ini")};
    QTest::newRow("the forms folder") << QStringList{QStringLiteral("formulare/F1.stv")};
    QTest::newRow("a hidden folder") << QStringList{QStringLiteral(".kvrestore-Musterschule.old/schule.ini")};
}

void TestBackup::unsafeEntriesAreRefused()
{
    QFETCH(QStringList, entries);
    writeArchive(archive(), entries);
    // The whole temporary folder, not just m_data, so a file written next to the archive through
    // "../" would also show.
    const TKVSnapshot before = snapshot(m_dir->path());
    const TKVBackupContents contents = ReadBackupContents(archive());
    QVERIFY(contents.database.isEmpty());
    QVERIFY2(contents.error.contains(QStringLiteral("unzulässigen Eintrag")), qPrintable(contents.error));
    TKVNoProgress progress;
    const TKVRestoreOutcome outcome = RestoreBackup({archive(), QString(), m_data, QStringLiteral("Musterschule")}, progress);
    QCOMPARE(outcome.status, TKVRestoreOutcome::Refused);
    QCOMPARE(snapshot(m_dir->path()), before);
    // Checks the real /tmp as well, for the "absolute" row.
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/boese.ini")));
}

void TestBackup::truncatedOrDamagedArchiveChangesNothing()
{
    QCOMPARE(backup(archive()).status, TKVBackupOutcome::Done);
    changeOldSchool();
    const TKVSnapshot before = snapshot(m_data);
    const QByteArray whole = readFile(archive());
    TKVNoProgress progress;

    // Half an archive lacks the central directory at the end of a ZIP, so ReadBackupContents finds
    // no database and the restore fails without touching the data folder.
    QVERIFY(writeFile(archive(QStringLiteral("kurz.zip")), whole.left(whole.size() / 2)));
    QVERIFY(ReadBackupContents(archive(QStringLiteral("kurz.zip"))).database.isEmpty());
    QCOMPARE(RestoreBackup({archive(QStringLiteral("kurz.zip")), QString(), m_data, QStringLiteral("Musterschule")}, progress).status,
             TKVRestoreOutcome::Failed);
    QCOMPARE(snapshot(m_data), before);

    // The directory is whole, a file's data is not: its CRC fails while it is read.
    QByteArray damaged = whole;
    // The first occurrence of the table file's name is its local header, which comes ahead of its
    // data and of the central directory. 200 bytes past it is meant to lie in that file's data,
    // and inverting 64 bytes there changes every byte.
    const qsizetype middle = damaged.indexOf(QFileInfo(TdmData::TableFileOf(school())).fileName().toUtf8()) + 200;
    for (qsizetype i = middle; i < middle + 64; ++i)
        damaged[i] = char(~damaged[i]);
    QVERIFY(writeFile(archive(QStringLiteral("kaputt.zip")), damaged));
    const TKVRestoreOutcome outcome = RestoreBackup({archive(QStringLiteral("kaputt.zip")), QString(), m_data, QStringLiteral("Musterschule")}, progress);
    QCOMPARE(outcome.status, TKVRestoreOutcome::Failed);
    QVERIFY(!outcome.error.isEmpty());
    QCOMPARE(snapshot(m_data), before);
}

void TestBackup::cancelledRestoreChangesNothing()
{
    QCOMPARE(backup(archive()).status, TKVBackupOutcome::Done);
    changeOldSchool();
    const TKVSnapshot before = snapshot(m_data);
    // Cancelled at the first report and again a few reports in; both times the data folder must
    // stay byte for byte the same.
    for (int step : {0, 3}) {
        CancelAt cancel(step);
        QCOMPARE(RestoreBackup({archive(), QString(), m_data, QStringLiteral("Musterschule")}, cancel).status,
                 TKVRestoreOutcome::Cancelled);
        QCOMPARE(snapshot(m_data), before);
    }
}

void TestBackup::killedRestoreLeavesOldOrNewSchool_data()
{
    // The steps of a restore: one per file, then extracted, old school set
    // aside, new school in place.
    QTest::addColumn<int>("afterFiles");
    QTest::addColumn<bool>("newSchool");
    // afterFiles is counted from the file count of the backup; -1 stands for step 0, a kill at the
    // very first report.
    QTest::newRow("first file") << -1 << false;
    QTest::newRow("all extracted") << 0 << false;
    QTest::newRow("old school set aside") << 1 << false;
    QTest::newRow("new school in place") << 2 << true;
}

void TestBackup::killedRestoreLeavesOldOrNewSchool()
{
    QFETCH(int, afterFiles);
    QFETCH(bool, newSchool);
    const TKVBackupOutcome made = backup(archive());
    QCOMPARE(made.status, TKVBackupOutcome::Done);
    TKVSnapshot restored = snapshot(school());
    const int newPupils = pupilCount(school());
    changeOldSchool();
    const TKVSnapshot old = snapshot(school());
    const int oldPupils = pupilCount(school());
    // For a backup of 10 files the rows give the steps 0, 10, 11 and 12. Only step 12 comes after
    // the new school is in place.
    const int step = afterFiles < 0 ? 0 : made.files + afterFiles;

    QProcess child;
    child.start(childProgram(), {QStringLiteral("restore"), m_data, archive(), QStringLiteral("Musterschule"), QString::number(step)});
    QVERIFY(child.waitForFinished(30000));
    // CrashExit shows that the child died by the signal and did not return normally.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // Done as the program would at its next start: it resolves whatever work folders the killed
    // restore left.
    RecoverInterruptedRestores(m_data);
    restored.insert(QStringLiteral("Arbeitsdatei.tmp"), "keine Sicherung");
    QCOMPARE(snapshot(school()), newSchool ? restored : old);
    QCOMPARE(pupilCount(school()), newSchool ? newPupils : oldPupils);
    // Either way no ".kvrestore-…" folder may remain next to the school.
    QCOMPARE(QDir(m_data).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Musterschule")});
}

void TestBackup::cutOffSwapIsPutBackAtStart()
{
    const TKVSnapshot old = snapshot(school());
    // Killed between the renames: the old school is aside, the new one not yet in place.
    QVERIFY(QDir().rename(school(), JoinPath(m_data, QStringLiteral(".kvrestore-Musterschule.old"))));
    QVERIFY(ForceFolder(JoinPath(m_data, QStringLiteral(".kvrestore-Musterschule.new"))));
    // The old school must come back and the unfinished new folder must go.
    RecoverInterruptedRestores(m_data);
    QCOMPARE(snapshot(school()), old);
    QCOMPARE(QDir(m_data).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Musterschule")});
}

void TestBackup::fullDiskGivesMessageAndNoArchive()
{
    // A photo does not shrink in the archive: the archive outgrows the limit.
    QByteArray photo(400000, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(photo.data()), photo.size() / 4);
    QVERIFY(writeFile(JoinPath(school(), QStringLiteral("Foto.jpg")), photo));
    QProcess child;
    child.start(childProgram(), {QStringLiteral("backup"), m_data, QStringLiteral("Musterschule"), archive(), QStringLiteral("65536")});
    QVERIFY(child.waitForFinished(30000));
    // NormalExit with code 1 means the child caught the write failure itself instead of being
    // killed by SIGXFSZ.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 1);
    const QString said = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    QVERIFY2(said.contains(QLatin1String("Sicherungsdatei")), qPrintable(said));
    // Neither the archive nor a part of it is left.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestBackup::failedCheckKeepsTheEarlierBackup()
{
    QCOMPARE(backup(archive()).status, TKVBackupOutcome::Done);
    const QByteArray earlier = readFile(archive());
    changeOldSchool();
    // Writing ends at 70; "Abbrechen" while the new archive is checked.
    CancelAt cancel(80);
    TKVBackupRequest request{m_data, QStringLiteral("Musterschule"), kComment, archive(), QString()};
    QCOMPARE(MakeBackup(request, cancel).status, TKVBackupOutcome::Cancelled);
    QCOMPARE(readFile(archive()), earlier);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("backup.zip")});
}

void TestBackup::restoreOnAFullDiskSaysSo()
{
    // A photo does not shrink in the archive, and the restore writes it whole.
    QByteArray photo(400000, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(photo.data()), photo.size() / 4);
    QVERIFY(writeFile(JoinPath(school(), QStringLiteral("Foto.jpg")), photo));
    QCOMPARE(backup(archive()).status, TKVBackupOutcome::Done);
    changeOldSchool();
    const TKVSnapshot before = snapshot(m_data);
    QProcess child;
    child.start(childProgram(), {QStringLiteral("fullrestore"), m_data, archive(), QStringLiteral("Musterschule"), QStringLiteral("65536")});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 1);
    const QString said = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    // The message must name the failed step and must not fall back to a generic "unknown" error
    // text.
    QVERIFY2(said.startsWith(QLatin1String("Die Datenbank konnte nicht in den Datenordner geschrieben werden.")), qPrintable(said));
    QVERIFY2(!said.contains(QLatin1String("Unbekannt")) && !said.contains(QLatin1String("Unknown")), qPrintable(said));
    QCOMPARE(snapshot(m_data), before);
}

void TestBackup::restoreRefusedWhileAnotherInstanceHasTheSchool()
{
    QCOMPARE(backup(archive()).status, TKVBackupOutcome::Done);
    changeOldSchool();
    const TKVSnapshot before = snapshot(m_data);
    QProcess peer; // another instance reading the school
    peer.start(QStringLiteral(KV_PEER), {TdmData::TableFileOf(school()), QStringLiteral("open"), QStringLiteral("15000")});
    // Waits for the "ready" line so that the restore runs only while the peer has the school open.
    QVERIFY(peer.waitForReadyRead(10000));
    QCOMPARE(peer.readLine().trimmed(), QByteArray("ready"));
    TKVNoProgress progress;
    const TKVRestoreOutcome outcome = RestoreBackup({archive(), QString(), m_data, QStringLiteral("Musterschule")}, progress);
    // Killed only after the restore has returned, so the school was in use for the whole attempt.
    peer.kill();
    peer.waitForFinished(5000);
    QCOMPARE(outcome.status, TKVRestoreOutcome::Refused);
    QCOMPARE(outcome.error, QStringLiteral("Die Datenbank Musterschule wird gerade verwendet und kann nicht ersetzt werden."));
    QCOMPARE(snapshot(m_data), before);
}

void TestBackup::killedBackupsPartsGoWithTheNextBackup()
{
    const QString folder = JoinPath(m_dir->path(), QStringLiteral("Sicherungen"));
    QVERIFY(ForceFolder(folder));
    // Three backups killed early, midway and late into "alt.zip" in their own folder, so their
    // leftovers are easy to list.
    for (int step : {0, 20, 50}) {
        QProcess child;
        child.start(childProgram(), {QStringLiteral("killbackup"), m_data, QStringLiteral("Musterschule"),
                                     JoinPath(folder, QStringLiteral("alt.zip")), QString::number(step)});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }
    QVERIFY(!QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty()); // what the killed runs left
    QCOMPARE(backup(JoinPath(folder, QStringLiteral("neu.zip"))).status, TKVBackupOutcome::Done);
    // The next backup into the same folder clears what the killed runs left; not even a finished
    // "alt.zip" remains.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("neu.zip")});
}

void TestBackup::schoolWithoutFilesGivesNoBackup()
{
    QVERIFY(ForceFolder(JoinPath(m_data, QStringLiteral("Leer"))));
    TKVBackupRequest request{m_data, QStringLiteral("Leer"), kComment, archive(), QString()};
    TKVNoProgress progress;
    // An empty school folder gives NoFiles, and no archive file is created at all.
    QCOMPARE(MakeBackup(request, progress).status, TKVBackupOutcome::NoFiles);
    QVERIFY(!QFile::exists(archive()));
}

void TestBackup::encryptedBackupNeedsItsPassword()
{
    QCOMPARE(backup(archive(), QStringLiteral("Geheim!")).status, TKVBackupOutcome::Done);
    QVERIFY(ReadBackupContents(archive()).encrypted);
    // "[Schule]" is text in the school's schule.ini; with encryption it must not appear anywhere
    // in the raw archive bytes.
    QVERIFY(!readFile(archive()).contains("[Schule]")); // the school data are not readable in the file

    // 7z checks the AES archive from outside when installed: the right password tests clean, and a
    // wrong one must fail.
    if (!QStandardPaths::findExecutable(QStringLiteral("7z")).isEmpty()) {
        QProcess sevenZip;
        sevenZip.start(QStringLiteral("7z"), {QStringLiteral("t"), QStringLiteral("-pGeheim!"), archive()});
        QVERIFY(sevenZip.waitForFinished(30000));
        QCOMPARE(sevenZip.exitCode(), 0);
        sevenZip.start(QStringLiteral("7z"), {QStringLiteral("t"), QStringLiteral("-pfalsch"), archive()});
        QVERIFY(sevenZip.waitForFinished(30000));
        QVERIFY(sevenZip.exitCode() != 0);
    } else {
        qWarning("7z is missing (p7zip-full): the AES archive is not checked with another program");
    }

    changeOldSchool();
    const TKVSnapshot before = snapshot(m_data);
    TKVNoProgress progress;
    // A wrong password is told apart from other failures and leaves the data folder untouched; the
    // right one then restores.
    QCOMPARE(RestoreBackup({archive(), QStringLiteral("falsch"), m_data, QStringLiteral("Musterschule")}, progress).status,
             TKVRestoreOutcome::WrongPassword);
    QCOMPARE(snapshot(m_data), before);
    QCOMPARE(RestoreBackup({archive(), QStringLiteral("Geheim!"), m_data, QStringLiteral("Musterschule")}, progress).status,
             TKVRestoreOutcome::Done);
}

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
