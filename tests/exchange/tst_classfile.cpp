// Class files: written here and read on "another computer" (a second data
// folder), opened by unzip, and the files that must be refused.

#include "KVSampleSchoolFixture.h"
#include "KVSchoolSnapshot.h"
#include "KVTestFiles.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVProgress.h"
#include "core/KVZip.h"
#include "core/db/KVMemoryFile.h"
#include "core/db/KVStudentTable.h"
#include "exchange/KVClassFile.h"
#include "exchange/KVExchangeError.h"
#include "model/Data.h"

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The stored pupils of class 4a, every field but ID, in a fixed order.
QStringList classRows(const TdmData &data)
{
    QStringList columns = StudentTableSchema().ColumnListSql().split(',');
    columns.removeFirst(); // "ID"
    TKVStatement statement = data.Database().Prepare(
        QStringLiteral("SELECT quote(%1) FROM laufbahnempfehlung WHERE Klasse = '4a' ORDER BY Name, Vorname")
            .arg(columns.join("), quote(")));
    QStringList rows;
    while (statement.Step()) {
        QStringList values;
        for (int column = 0; column < statement.ColumnCount(); ++column)
            values << statement.Column(column).toString();
        rows << values.join('|');
    }
    return rows;
}

QString schoolFile(TKVSampleSchoolFixture &school, const QString &name)
{
    return JoinPath(school.data().DatabaseFolder(), name);
}

} // namespace

class TestClassFile : public QObject
{
    Q_OBJECT

private slots:
    void movesAClassToAnotherComputer();
    void refusesOtherFiles_data();
    void refusesOtherFiles();
    void keepsTheSchoolWhenAFileCannotBeReplaced();
    void namesADamagedClassTable_data();
    void namesADamagedClassTable();
    void killedExportLeavesNoClearTextCopy_data();
    void killedExportLeavesNoClearTextCopy();
};

void TestClassFile::movesAClassToAnotherComputer()
{
    QTemporaryDir stick;
    const QString classFile = stick.filePath(ClassFileName(QStringLiteral("4a")));
    QStringList exported;
    QByteArray ini, modules, header, ownForm;
    {
        TKVSampleSchoolFixture school;
        QVERIFY(school.Open());
        school.data().Database().Execute(QStringLiteral("UPDATE laufbahnempfehlung SET Bild = ?, Notizen = 'Notiz', M = 1 "
                                                        "WHERE rowid = (SELECT MIN(rowid) FROM laufbahnempfehlung WHERE Klasse = '4a')"),
                                         {QByteArray("\xff\xd8 photo bytes", 14)});
        QVERIFY(writeFile(JoinPath(school.prog().FormsFolder(), QStringLiteral("Eigenes.stv")), "<form/>"));
        exported = classRows(school.data());
        ini = readFile(schoolFile(school, "schule.ini"));
        modules = readFile(schoolFile(school, "textbausteine.tbs"));
        header = readFile(schoolFile(school, "Formularkopf.stv"));
        QVERIFY(!ini.isEmpty() && !modules.isEmpty() && !header.isEmpty());
        TKVNoProgress progress;
        QCOMPARE(ExportClassFile(school.data(), QStringLiteral("2003/2004"), QStringLiteral("4a"), classFile, progress), 20);
        QCOMPARE(ClassFileExportedText(classFile, "4a").section("\r\n", 0, 0), QStringLiteral("Die Klassendatei \"DAZ_Klasse_4a.dat\" wurde erstellt."));
    }
    QCOMPARE(exported.size(), 20);

    // Another program opens it with the password, and shows the comment.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-P"), QStringLiteral("K3r_W"), QStringLiteral("-t"), classFile});
    QVERIFY(unzip.waitForFinished(30000));
    const QByteArray tested = unzip.readAllStandardOutput();
    QVERIFY2(unzip.exitCode() == 0, tested.constData());
    QVERIFY(tested.contains("KVS_DAZ_Klassendatei\n"));
    QVERIFY(tested.contains("testing: KVS_DAZ_Klassendatei.dat"));
    QVERIFY(tested.contains("testing: Eigenes.stv"));
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-P"), QStringLiteral("falsch"), QStringLiteral("-t"), classFile});
    QVERIFY(unzip.waitForFinished(30000));
    QVERIFY(unzip.exitCode() != 0);

    TKVSampleSchoolFixture other;
    QVERIFY(other.Open());
    QVERIFY(other.data().EmptyStudentTable());
    for (const char *name : {"schule.ini", "textbausteine.tbs", "Formularkopf.stv"})
        QVERIFY(QFile::remove(schoolFile(other, name)));
    TKVNoProgress progress;
    TKVImportCounts counts = ImportClassFile(other.data(), classFile, {true, true, true}, progress);
    QCOMPARE(ClassFileCountsText(counts), QStringLiteral("Datenimport abgeschlossen:\r\n\r\n20  Schüler eingefügt\r\n0  Schüler "
                                                         "aktualisiert\r\n0  unbrauchbare Schüler ausgelassen\r\n"));
    QCOMPARE(classRows(other.data()), exported);
    QCOMPARE(readFile(schoolFile(other, "schule.ini")), ini);
    QCOMPARE(readFile(schoolFile(other, "textbausteine.tbs")), modules);
    QCOMPARE(readFile(schoolFile(other, "Formularkopf.stv")), header);
    QCOMPARE(readFile(JoinPath(other.prog().FormsFolder(), "Eigenes.stv")), QByteArray("<form/>"));
    QVERIFY(!QFile::exists(JoinPath(other.prog().FormsFolder(), "Formularkopf.stv")));
    QCOMPARE(QDir(other.data().DatabaseFolder()).entryList({"*.kvneu", "*.kvalt"}), QStringList());

    // Read again, with one pupil's birth date changed here: the same pupils are updated.
    other.data().Database().Execute(QStringLiteral("UPDATE laufbahnempfehlung SET Geburtsdatum = 1000 WHERE rowid = 1"));
    other.data().tbDaten().Refresh();
    counts = ImportClassFile(other.data(), classFile, {}, progress);
    QCOMPARE(counts.inserted, 0);
    QCOMPARE(counts.updated, 20);
    QCOMPARE(other.Count("1"), 20);
}

void TestClassFile::refusesOtherFiles_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    const QString unsafe = QStringLiteral("Die Klassendatei enthält den unzulässigen Eintrag \"%1\". Es wurden keine Daten übernommen.");
    QTest::newRow("other comment") << "schule.ini" << "Laufbahnempfehlung NI_GS 1" << "K3r_W"
                                   << "Die ausgewählte Klassendatei enthält keine gültigen Daten";
    QTest::newRow("wrong password") << "schule.ini" << "KVS_DAZ_Klassendatei" << "anders"
                                    << "Die Klassendatei konnte nicht gelesen werden. (Das Kennwort der Klassendatei stimmt nicht.)";
    QTest::newRow("parent folder") << "../schule.ini" << "KVS_DAZ_Klassendatei" << "K3r_W" << unsafe.arg("../schule.ini");
    QTest::newRow("absolute path") << "/tmp/schule.ini" << "KVS_DAZ_Klassendatei" << "K3r_W" << unsafe.arg("/tmp/schule.ini");
    QTest::newRow("folder part") << "Formulare/F1.stv" << "KVS_DAZ_Klassendatei" << "K3r_W" << unsafe.arg("Formulare/F1.stv");
    QTest::newRow("drive letter") << "C:\\schule.ini" << "KVS_DAZ_Klassendatei" << "K3r_W" << unsafe.arg("C:\\schule.ini");
}

void TestClassFile::refusesOtherFiles()
{
    QFETCH(QString, entry);
    QFETCH(QString, comment);
    QFETCH(QString, password);
    QFETCH(QString, message);
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    QTemporaryDir stick;
    const QString good = stick.filePath("good.dat");
    TKVNoProgress progress;
    ExportClassFile(school.data(), QStringLiteral("2003/2004"), QStringLiteral("4b"), good, progress);

    // The pupils of a good class file, and one more entry.
    TKVZipReader source;
    QVERIFY(source.open(good, QStringLiteral("K3r_W")));
    QByteArray table;
    QVERIFY(source.read(source.indexOf(ClassTableEntry), table));
    const QString bad = stick.filePath("bad.dat");
    TKVZipWriter writer(bad);
    writer.setEncryption(TKVZipEncryption::Pkware, password);
    writer.setComment(comment);
    QVERIFY(writer.addData(ClassTableEntry, table));
    QVERIFY(writer.addData(entry, "[Schule]\r\nName=Fremd\r\n"));
    QVERIFY(writer.close());

    school.data().Database().Execute(QStringLiteral("DELETE FROM laufbahnempfehlung WHERE Klasse = '4b'"));
    school.data().tbDaten().Refresh();
    const QByteArray before = SchoolSnapshot(school.data());
    const QByteArray ini = readFile(schoolFile(school, "schule.ini"));
    try {
        ImportClassFile(school.data(), bad, {true, true, true}, progress);
        QFAIL("the class file was read");
    } catch (const TKVExchangeError &error) {
        QCOMPARE(error.Message(), message);
    }
    QCOMPARE(SchoolSnapshot(school.data()), before);
    QCOMPARE(readFile(schoolFile(school, "schule.ini")), ini);
    QCOMPARE(QDir(school.data().DatabaseFolder()).entryList({"*.kvneu"}, QDir::Files), QStringList());
    QVERIFY(!QFile::exists(JoinPath(QDir::tempPath(), "schule.ini")) || entry != "/tmp/schule.ini");
}

// The school's text modules and school data are replaced before its form
// header, which a folder blocks: the pupils are not committed, and the files
// already replaced are put back.
void TestClassFile::keepsTheSchoolWhenAFileCannotBeReplaced()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    QTemporaryDir stick;
    const QString classFile = stick.filePath("4b.dat");
    TKVNoProgress progress;
    ExportClassFile(school.data(), QStringLiteral("2003/2004"), QStringLiteral("4b"), classFile, progress);

    school.data().Database().Execute(QStringLiteral("DELETE FROM laufbahnempfehlung WHERE Klasse = '4b'"));
    school.data().tbDaten().Refresh();
    QVERIFY(writeFile(schoolFile(school, "schule.ini"), "[Schule]\r\nSchulname1=Hier\r\n"));
    QVERIFY(writeFile(schoolFile(school, "textbausteine.tbs"), "eigene Bausteine"));
    const QString header = schoolFile(school, "Formularkopf.stv");
    QVERIFY(QFile::remove(header));
    QVERIFY(QDir().mkpath(header + "/Entwurf"));
    const QByteArray before = SchoolSnapshot(school.data());

    try {
        ImportClassFile(school.data(), classFile, {true, true, true}, progress);
        QFAIL("the class file was read");
    } catch (const TKVExchangeError &error) {
        QCOMPARE(error.Message(), "Die Datei " + QDir::toNativeSeparators(header) + " kann nicht geschrieben werden.");
    }
    QCOMPARE(SchoolSnapshot(school.data()), before);
    QCOMPARE(school.Count("Klasse = '4b'"), 0);
    QCOMPARE(readFile(schoolFile(school, "schule.ini")), QByteArray("[Schule]\r\nSchulname1=Hier\r\n"));
    QCOMPARE(readFile(schoolFile(school, "textbausteine.tbs")), QByteArray("eigene Bausteine"));
    QVERIFY(QFileInfo(header + "/Entwurf").isDir());
    for (const QString &folder : {school.data().DatabaseFolder(), school.prog().FormsFolder()})
        QCOMPARE(QDir(folder).entryList({"*.kvneu", "*.kvalt"}), QStringList());

    // With the folder gone the same file is read, and nothing is left beside the files.
    QVERIFY(QDir(header).removeRecursively());
    QCOMPARE(ImportClassFile(school.data(), classFile, {true, true, true}, progress).inserted, 21);
    QVERIFY(readFile(schoolFile(school, "schule.ini")) != QByteArray("[Schule]\r\nSchulname1=Hier\r\n"));
    QVERIFY(QFileInfo(header).isFile());
    for (const QString &folder : {school.data().DatabaseFolder(), school.prog().FormsFolder()})
        QCOMPARE(QDir(folder).entryList({"*.kvneu", "*.kvalt"}), QStringList());
}

void TestClassFile::namesADamagedClassTable_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::newRow("zeros") << QByteArray(8192, '\0');
    // A file from outside: its pupils behind a view that runs a function when read.
    const TKVMemoryFile made;
    {
        TKVDatabase table;
        table.Open(made.Name(), {.create = true, .inMemory = true});
        table.Execute(StudentTableSchema().CreateTableSql(table.Dialect()));
        table.Execute("INSERT INTO laufbahnempfehlung (ID, Name, Vorname) VALUES ('1', 'Fremd', 'Fritz')");
        table.Execute("ALTER TABLE laufbahnempfehlung RENAME TO echt");
        table.Execute("CREATE VIEW laufbahnempfehlung AS SELECT * FROM echt WHERE length(randomblob(8)) > 0");
    }
    QTest::newRow("a view that runs a function") << made.Content();
}

void TestClassFile::namesADamagedClassTable()
{
    QFETCH(QByteArray, table);
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    const QStringList before = classRows(school.data());
    const int pupils = school.data().Database().Value("SELECT COUNT(*) FROM laufbahnempfehlung").toInt();
    QTemporaryDir stick;
    const QString file = stick.filePath("fremd.dat");
    TKVZipWriter writer(file);
    writer.setEncryption(TKVZipEncryption::Pkware, QStringLiteral("K3r_W"));
    writer.setComment(ClassFileComment);
    QVERIFY(writer.addData(ClassTableEntry, table));
    QVERIFY(writer.close());
    TKVNoProgress progress;
    try {
        ImportClassFile(school.data(), file, {}, progress);
        QFAIL("the class file was read");
    } catch (const TKVExchangeError &error) {
        QCOMPARE(error.Message(), QStringLiteral("Die Klassendatei konnte nicht gelesen werden. (Die Schülertabelle der Klassendatei ist "
                                                 "beschädigt.)"));
    }
    QCOMPARE(school.data().Database().Value("SELECT COUNT(*) FROM laufbahnempfehlung").toInt(), pupils);
    QCOMPARE(classRows(school.data()), before);
}

void TestClassFile::killedExportLeavesNoClearTextCopy_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("ZIP begun") << 1;
    QTest::newRow("ZIP half written") << 50;
}

// The class table is a clear-text copy of the pupils: it never lies on a disk,
// so a run killed while the ZIP file is written leaves no pupil's name beside
// the class file nor in the temporary folder, and the next run there removes
// what the killed one left.
void TestClassFile::killedExportLeavesNoClearTextCopy()
{
    QFETCH(int, step);
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    QStringList names;
    TKVStatement pupils = school.data().Database().Prepare("SELECT Name, Vorname FROM laufbahnempfehlung WHERE Klasse = '4a'");
    while (pupils.Step())
        names << pupils.Column(0).toString() << pupils.Column(1).toString();
    QVERIFY(!names.isEmpty());

    QTemporaryDir stick, temp;
    const QString file = stick.filePath(ClassFileName("4a"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", temp.path());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationDirPath() + "/kvexchangechild", {"export-class", file, QString::number(step)});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QDirIterator inTemp(temp.path(), {ClassTableEntry}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QVERIFY2(!inTemp.hasNext(), qPrintable(inTemp.hasNext() ? inTemp.next() : QString()));
    QDirIterator left(stick.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (left.hasNext()) {
        const QByteArray content = readFile(left.next());
        for (const QString &name : std::as_const(names))
            QVERIFY2(!content.contains(name.toUtf8()), qPrintable(left.filePath() + " enthält " + name));
    }

    TKVNoProgress progress;
    QCOMPARE(ExportClassFile(school.data(), QStringLiteral("2003/2004"), QStringLiteral("4a"), file, progress), 20);
    QCOMPARE(QDir(stick.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{ClassFileName("4a")});
}

QTEST_GUILESS_MAIN(TestClassFile)
#include "tst_classfile.moc"
