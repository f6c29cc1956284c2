// The exchange commands of runs without a window, on the sample school:
// what they write to stdout and stderr, their exit codes, and that a
// refused import leaves the school as it was.

#include "KVSampleSchoolFixture.h"
#include "KVSchoolSnapshot.h"
#include "KVTestFiles.h"
#include "core/KVCommandLine.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "exchange/KVExchangeCommands.h"
#include "model/Data.h"

#include <QTemporaryDir>
#include <QtTest>

// Qt Test cases that run the exchange commands through the command-line entry point on the sample
// school and check their stdout, stderr and exit codes. Every call goes through run(), which
// parses the argument list, hands the fixture's program object and two string-backed streams to
// RunCommandLine, and afterwards points the global data module back at the fixture's. The
// round-trip case exports XML, dBase and a class file and imports each back. The failure cases
// expect exit code 2 for wrong arguments and 1 for refused work, with output only on stderr and
// the school, its folder and its data unchanged.
class TestExchangeCommands : public QObject
{
    Q_OBJECT

private slots:
    // Registers the commands once, before any case parses an argument list.
    void initTestCase() { RegisterExchangeCommands(); }
    void exportsAndImportsBack();
    void failures_data();
    void failures();

private:
    // Runs one argument list and returns the exit code, with stdout gathered in out and stderr in
    // err.
    int run(TKVSampleSchoolFixture &school, const QStringList &arguments, QString &out, QString &err)
    {
        // Both strings are cleared so that each call's checks see only its own output.
        out.clear();
        err.clear();
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        const int code = RunCommandLine(ParseStartOptions(arguments), school.prog(), outStream, errStream);
        SetDataModule(&school.data()); // the command had a data module of its own
        return code;
    }
};

void TestExchangeCommands::exportsAndImportsBack()
{
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    // The school is closed so that each command opens it by name.
    school.data().CloseSchool();
    QTemporaryDir dir;
    QString out, err;
    const QString xml = dir.filePath("a.xml");
    // Exports class 4a of 2003/2004; out names the 20 pupils and the file in native separators,
    // and err shows progress up to 100 %.
    QCOMPARE(run(school, {"export-xml", "--school", "Musterschule", "--year", "2003/2004", "--class", "4a", "-o", xml}, out, err), 0);
    QCOMPARE(out, "20 Schüler: " + QDir::toNativeSeparators(xml) + "\n");
    QVERIFY(err.contains("100 %"));
    // Importing the same XML matches all 20 pupils: none inserted, 20 updated.
    QCOMPARE(run(school, {"import-xml", xml, "--school", "Musterschule"}, out, err), 0);
    QVERIFY2(out.startsWith("Datenimport abgeschlossen:\r\n\r\n0  Schüler eingefügt\r\n20  Schüler aktualisiert\r\n"), qPrintable(out));

    const QString dbf = dir.filePath("laufbahn.dbf");
    // Without --class the dBase export takes the whole year, and its message names the table and
    // the memo file.
    QCOMPARE(run(school, {"export-dbf", "--school", "Musterschule", "--year", "2003/2004", "-o", dbf}, out, err), 0);
    QVERIFY(out.startsWith("Die Vuvevererovadiruvurevadir wurden in die Dateien\r\n\r\n'laufbahn.dbf' und 'laufbahn.DBT'"));
    // Importing it back with the oem charset updates the 60 pupils of the year.
    QCOMPARE(run(school, {"import-dbf", dbf, "--school", "Musterschule", "--charset", "oem", "--year", "2003/2004"}, out, err), 0);
    QVERIFY2(out.contains("0  Datensätze eingefügt\r\n60  Datensätze aktualisiert"), qPrintable(out));

    const QString classFile = dir.filePath("4b.dat");
    // The class file of 4b, imported back with --school-data, reports 21 pupils updated.
    QCOMPARE(run(school, {"export-class", "--school", "Musterschule", "--year", "2003/2004", "--class", "4b", "-o", classFile}, out, err), 0);
    QVERIFY(out.startsWith("Die Klassendatei \"4b.dat\" wurde erstellt."));
    QCOMPARE(run(school, {"import-class", classFile, "--school", "Musterschule", "--school-data"}, out, err), 0);
    QVERIFY(out.contains("0  Schüler eingefügt\r\n21  Schüler aktualisiert"));
}

void TestExchangeCommands::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // Exit code 2 marks wrong or missing arguments; code 1 marks a command that started and then
    // refused.
    QTest::newRow("no school") << QStringList{"import-xml", "a.xml"} << 2 << "--school muss angegeben werden.";
    QTest::newRow("no file") << QStringList{"import-dbf", "--school", "Musterschule"} << 2 << "Die Datei muss angegeben werden.";
    QTest::newRow("unknown option") << QStringList{"export-xml", "--school", "Musterschule", "-o", "x", "--marked"} << 2
                                    << "Unbekannte Option: --marked";
    QTest::newRow("unknown school") << QStringList{"import-xml", "a.xml", "--school", "Gibtsnicht"} << 1
                                    << "Schuldatenbank Gibtsnicht nicht gefunden.";
    // The charset message wins over the unreadable bad.xml, so the charset is checked before the
    // file is read.
    QTest::newRow("bad charset") << QStringList{"import-dbf", "bad.xml", "--school", "Musterschule", "--charset", "utf8"} << 1
                                 << "Der Zeichensatz muss oem oder ansi sein.";
    QTest::newRow("not XML") << QStringList{"import-xml", "bad.xml", "--school", "Musterschule"} << 1
                             << "Die ausgewählte XML-Datei enthält keine verwendbaren Daten.";
    QTest::newRow("not dBase") << QStringList{"import-dbf", "bad.xml", "--school", "Musterschule"} << 1
                               << "Die dBase-Datei ist beschädigt: die Feldbeschreibungen sind unvollständig.";
    QTest::newRow("not a class file") << QStringList{"import-class", "bad.xml", "--school", "Musterschule"} << 1
                                      << "Die ausgewählte Klassendatei enthält keine gültigen Daten";
    // Class 9z has no pupils; the case also checks that k.dat is not created.
    QTest::newRow("empty class") << QStringList{"export-class", "--school", "Musterschule", "--year", "2003/2004", "--class", "9z", "-o", "k.dat"}
                                 << 1 << "Die Klasse 9z hat im Schuljahr 2003/2004 keine Schüler.";
    // "<Schuldatei>": the school's own database file.
    const QString ownData = QStringLiteral("liegt im Ordner der Schuldatenbank \"Musterschule\"");
    // Each export aimed at the school's own table file is refused with the same message.
    QTest::newRow("class file onto the school") << QStringList{"export-class", "--school", "Musterschule", "--year", "2003/2004",
                                                               "--class", "4a", "-o", "<Schuldatei>"}
                                                << 1 << ownData;
    QTest::newRow("XML onto the school") << QStringList{"export-xml", "--school", "Musterschule", "-o", "<Schuldatei>"} << 1 << ownData;
    QTest::newRow("dBase onto the school") << QStringList{"export-dbf", "--school", "Musterschule", "-o", "<Schuldatei>"} << 1 << ownData;
}

void TestExchangeCommands::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    TKVSampleSchoolFixture school;
    QVERIFY(school.Open());
    // The snapshot is taken while the school is open, and the school is then closed so the command
    // opens it itself.
    const QByteArray before = SchoolSnapshot(school.data());
    school.data().CloseSchool();
    QTemporaryDir dir;
    // Relative names such as bad.xml and k.dat resolve inside the temporary folder.
    QVERIFY(QDir::setCurrent(dir.path()));
    // 100 'x' bytes: neither XML, nor a dBase table, nor a class file.
    QVERIFY(writeFile("bad.xml", QByteArray(100, 'x')));
    // The path of the school's table file replaces "<Schuldatei>" in the arguments.
    const QString tableFile = TdmData::TableFileOf(JoinPath(school.prog().DataFolder(), QStringLiteral("Musterschule")));
    arguments.replaceInStrings(QStringLiteral("<Schuldatei>"), tableFile);
    QString out, err;
    QCOMPARE(run(school, arguments, out, err), code);
    QVERIFY2(err.contains(message), qPrintable(err));
    // An unknown school name must not create a school, so the data folder still lists only
    // Musterschule.
    QCOMPARE(TdmData::SchoolNames(school.prog().DataFolder()), QStringList{QStringLiteral("Musterschule")});
    // Counting with and without hidden entries must give the same number, so no hidden file was
    // left in the school's folder.
    QCOMPARE(QDir(QFileInfo(tableFile).path()).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot).size(),
             QDir(QFileInfo(tableFile).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
    QVERIFY(out.isEmpty());
    QVERIFY(!QFile::exists("k.dat"));
    // Reopening the school and comparing the snapshot shows that no command changed it.
    QVERIFY(school.data().OpenSchool());
    QCOMPARE(SchoolSnapshot(school.data()), before);
}

QTEST_GUILESS_MAIN(TestExchangeCommands)
#include "tst_exchangecommands.moc"
