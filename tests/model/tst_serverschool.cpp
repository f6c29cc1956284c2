// A school whose pupils live on the test server: server.ini, the school list,
// info, server-move both ways (also killed in the middle) and the other
// commands on a moved school, all through the program itself.

#include "core/KVPaths.h"
#include "core/KVSchoolFiles.h"
#include "core/db/KVDatabase.h"
#include "core/db/KVSchoolTable.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTableSchema.h"
#include "core/db/KVTransaction.h"
#include "KVDbFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kSample = QStringLiteral("Musterschule");

// Every row, ordered by key, every column as text; empty text and NULL alike,
// a whole number alike as integer or real, as both engines give them back.
QStringList schoolRows(const QString &folder)
{
    const TKVTableSchema &schema = StudentTableSchema();
    QStringList columns;
    for (int field = 0; field < schema.StoredCount(); ++field)
        columns << schema.Field(field).name;
    TKVDatabase db;
    TKVSchoolTable::Of(folder).Open(db);
    TKVStatement rows = db.Prepare(QStringLiteral("SELECT %1 FROM laufbahnempfehlung ORDER BY ID").arg(columns.join(QLatin1Char(','))));
    QStringList result;
    while (rows.Step()) {
        QStringList values;
        for (int column = 0; column < rows.ColumnCount(); ++column) {
            const QVariant value = rows.Column(column);
            if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
                values << QStringLiteral("-");
            else if (value.typeId() == QMetaType::QByteArray)
                values << QString::fromLatin1(value.toByteArray().toHex());
            else if (value.typeId() == QMetaType::Double && value.toDouble() == double(qint64(value.toDouble())))
                values << QString::number(qint64(value.toDouble()));
            else
                values << value.toString();
        }
        result << values.join(QLatin1Char('|'));
    }
    return result;
}

// A school of generated pupils: every stored column filled (text with
// umlauts, photos with zero bytes), some left empty.
void generateSchool(const QString &folder, int pupils)
{
    QVERIFY(QDir().mkpath(folder));
    CreateSchoolFile(folder);
    TKVDatabase db;
    db.Open(JoinPath(folder, SchoolTableFile));
    const TKVTableSchema &schema = StudentTableSchema();
    TKVTransaction transaction(db);
    for (int pupil = 0; pupil < pupils; ++pupil) {
        QVariantMap row;
        for (int field = 0; field < schema.StoredCount(); ++field) {
            const TKVFieldDef &def = schema.Field(field);
            if ((pupil + field) % 11 == 0 && def.name != QLatin1String("ID"))
                continue; // empty
            QVariant value;
            switch (def.type) {
            case TKVFieldType::Boolean: value = (pupil + field) % 2; break;
            case TKVFieldType::Integer:
            case TKVFieldType::Date: value = 38000 + pupil + field; break;
            case TKVFieldType::Float:
            case TKVFieldType::Time: value = pupil * 0.25 + field / 8.0 + 0.1; break;
            case TKVFieldType::Blob: value = QByteArray("\x00\xff\xd8" "Foto", 7) + QByteArray::number(pupil); break;
            default:
                value = QStringLiteral("Ä%1ßö é %2").arg(def.name).arg(pupil).left(def.size > 0 ? def.size : 200);
            }
            row.insert(def.name, value);
        }
        row.insert(QStringLiteral("ID"), QStringLiteral("id-%1").arg(pupil, 6, 10, QLatin1Char('0')));
        InsertRow(db, row);
    }
    transaction.Commit();
}

} // namespace

class TestServerSchool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void serverAddresses_data();
    void serverAddresses();
    void serverFileMakesAServerSchool();
    void movesTheSampleSchoolBothWays();
    void movesAGeneratedSchoolBothWays();
    void commandsWorkOnAServerSchool_data();
    void commandsWorkOnAServerSchool();
    void backupOfAServerSchoolRestoresAsAFileSchool();
    void passwordIsAskedAndNeverWritten_data();
    void passwordIsAskedAndNeverWritten();
    void killedMoveLeavesTheSchoolAsItWas_data();
    void killedMoveLeavesTheSchoolAsItWas();

private:
    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // prefix: a program the run goes through (strace); input: what is typed on the terminal.
    Run run(const QStringList &arguments, const QStringList &prefix = {}, const QStringList &environment = {},
            const QString &input = {});
    QString data() const { return JoinPath(m_dir->path(), QStringLiteral("Daten")); }
    QString folder(const QString &school) const { return JoinPath(data(), school); }
    // A schema of its own for each move; dropped at the end.
    QString serverUrl();
    void dropSchemas();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::optional<TKVServerAddress> m_server;
    QStringList m_schemas;
};

void TestServerSchool::initTestCase()
{
    QString why;
    m_server = TestServer(why); // also points libpq to the test server's password file
}

void TestServerSchool::init()
{
    KV_REQUIRE_ENGINE(QTest::currentTestFunction() != QLatin1String("serverAddresses"));
    dropSchemas();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The sample school is made at the first listing.
    if (QTest::currentTestFunction() != QLatin1String("serverAddresses"))
        QCOMPARE(run({QStringLiteral("schools")}).exitCode, 0);
}

TestServerSchool::Run TestServerSchool::run(const QStringList &arguments, const QStringList &prefix,
                                            const QStringList &environment, const QString &input)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir->path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), JoinPath(m_dir->path(), QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), JoinPath(m_dir->path(), QStringLiteral(".local/share")));
    for (const QString &setting : environment)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    QProcess program;
    program.setProcessEnvironment(env);
    if (input.isEmpty())
        program.setStandardInputFile(QProcess::nullDevice());
    QStringList command = prefix + QStringList{QStringLiteral(KV_PROGRAM), QStringLiteral("--data-folder"), data()} + arguments;
    program.start(command.takeFirst(), command);
    if (!input.isEmpty()) {
        program.write(input.toUtf8());
        program.closeWriteChannel();
    }
    Run result;
    if (!program.waitForFinished(180000)) {
        program.kill();
        program.waitForFinished();
        return result;
    }
    result.out = QString::fromUtf8(program.readAllStandardOutput());
    result.err = QString::fromUtf8(program.readAllStandardError());
    result.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    return result;
}

QString TestServerSchool::serverUrl()
{
    const QString schema = QStringLiteral("kvschule_%1_%2").arg(QCoreApplication::applicationPid()).arg(m_schemas.size() + 1);
    m_schemas << schema;
    return QStringLiteral("postgresql://%1@%2:%3/%4?schema=%5").arg(m_server->user, m_server->host).arg(m_server->port).arg(m_server->database, schema);
}

void TestServerSchool::dropSchemas()
{
    if (m_schemas.isEmpty() || !m_server)
        return;
    TKVDatabase db;
    db.OpenServer(*m_server);
    for (const QString &schema : std::as_const(m_schemas))
        db.Execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(QuoteIdentifier(schema)));
    m_schemas.clear();
}

void TestServerSchool::serverAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("expected"); // host:port/db/schema/user/sslmode

    QTest::newRow("everything") << "postgresql://lehrer@db.schule.example:5433/kv?schema=gs_nord&sslmode=require" << true
                                << "db.schule.example:5433/kv/gs_nord/lehrer/require";
    QTest::newRow("defaults") << "postgresql://lehrer@127.0.0.1/kv" << true << "127.0.0.1:5432/kv/public/lehrer/";
    QTest::newRow("no user") << "postgresql://127.0.0.1/kv" << false << "";
    QTest::newRow("no database") << "postgresql://lehrer@127.0.0.1/" << false << "";
    QTest::newRow("another scheme") << "mysql://lehrer@127.0.0.1/kv" << false << "";
    // A password in the address would end up in the shell's history and in server.ini.
    QTest::newRow("password in the address") << "postgresql://lehrer:geheim@127.0.0.1/kv" << false << "";
}

void TestServerSchool::serverAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, valid);
    QFETCH(QString, expected);
    QString why;
    const std::optional<TKVServerAddress> address = ParseServerUrl(url, why);
    QCOMPARE(address.has_value(), valid);
    if (!valid) {
        QVERIFY(!why.contains(QLatin1String("geheim")));
        return;
    }
    QCOMPARE(QStringLiteral("%1:%2/%3/%4/%5/%6")
                 .arg(address->host)
                 .arg(address->port)
                 .arg(address->database, address->schema, address->user, address->sslMode),
             expected);
}

void TestServerSchool::serverFileMakesAServerSchool()
{
    QCOMPARE(run({QStringLiteral("server-move"), QStringLiteral("--school"), kSample, QStringLiteral("--to"), serverUrl()}).exitCode, 0);
    // A folder whose server cannot be reached, and one whose server.ini names no database.
    TKVServerAddress closed = *m_server;
    closed.port = 1;
    QVERIFY(QDir().mkpath(folder(QStringLiteral("Fern"))));
    QVERIFY(WriteServerFile(folder(QStringLiteral("Fern")), closed));
    QVERIFY(QDir().mkpath(folder(QStringLiteral("Halb"))));
    QFile half(JoinPath(folder(QStringLiteral("Halb")), SchoolServerFile));
    QVERIFY(half.open(QIODevice::WriteOnly));
    half.write("[Server]\r\nHost=127.0.0.1\r\n");
    half.close();

    const Run listed = run({QStringLiteral("schools")});
    QCOMPARE(listed.exitCode, 0);
    const QStringList lines = listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].startsWith(QStringLiteral("Fern  (Server 127.0.0.1:1/")), qPrintable(lines[0]));
    QVERIFY2(lines[0].contains(QStringLiteral("ist nicht erreichbar")), qPrintable(lines[0]));
    QVERIFY2(lines[1].contains(QStringLiteral("nennt keine Datenbank")), qPrintable(lines[1]));
    QCOMPARE(lines[2], QStringLiteral("Musterschule  (Server %1:%2/%3, Schema %4)")
                           .arg(m_server->host).arg(m_server->port).arg(m_server->database, m_schemas.last()));

    const Run info = run({QStringLiteral("info"), QStringLiteral("--school"), kSample});
    QCOMPARE(info.exitCode, 0);
    QVERIFY2(info.out.contains(QStringLiteral("Speicherort: Server ")), qPrintable(info.out));
    QVERIFY2(info.out.contains(QStringLiteral("Schuljahre: 2003/2004")), qPrintable(info.out));
    // Both ways of opening a school tell the server's reason.
    for (const QString &command : {QStringLiteral("info"), QStringLiteral("stats")}) {
        const Run far = run({command, QStringLiteral("--school"), QStringLiteral("Fern")});
        QCOMPARE(far.exitCode, 1);
        QVERIFY2(far.err.contains(QStringLiteral("Der Datenbankserver 127.0.0.1:1 ist nicht erreichbar")), qPrintable(far.err));
    }
}

void TestServerSchool::movesTheSampleSchoolBothWays()
{
    const QString school = folder(kSample);
    const QStringList before = schoolRows(school);
    QVERIFY(before.size() > 10);
    const QString url = serverUrl();

    const Run there = run({QStringLiteral("server-move"), QStringLiteral("--school"), kSample, QStringLiteral("--to"), url});
    QVERIFY2(there.exitCode == 0, qPrintable(there.err));
    QVERIFY(TKVSchoolTable::Of(school).OnServer());
    QVERIFY(QFile::exists(JoinPath(school, QStringLiteral("laufbahnempfehlung.dat.vor-server"))));
    QVERIFY(TKVSchoolTable::Of(school).File().isEmpty());
    QCOMPARE(schoolRows(school), before);
    // Moved once, not twice.
    QCOMPARE(run({QStringLiteral("server-move"), QStringLiteral("--school"), kSample, QStringLiteral("--to"), url}).exitCode, 1);

    const Run back = run({QStringLiteral("server-move"), QStringLiteral("--school"), kSample, QStringLiteral("--to"), QStringLiteral("file")});
    QVERIFY2(back.exitCode == 0, qPrintable(back.err));
    QVERIFY2(back.out.contains(QStringLiteral("bleibt auf dem Server erhalten")), qPrintable(back.out));
    QVERIFY(!TKVSchoolTable::Of(school).OnServer());
    QVERIFY(!QFile::exists(JoinPath(school, SchoolServerFile)));
    QCOMPARE(schoolRows(school), before);
}

void TestServerSchool::movesAGeneratedSchoolBothWays()
{
    const QString school = folder(QStringLiteral("Gross"));
    generateSchool(school, 10000);
    const QStringList before = schoolRows(school);
    QCOMPARE(before.size(), 10000);
    const QStringList to{QStringLiteral("server-move"), QStringLiteral("--school"), QStringLiteral("Gross"), QStringLiteral("--to")};
    const Run there = run(to + QStringList{serverUrl()});
    QVERIFY2(there.exitCode == 0, qPrintable(there.err));
    QVERIFY(TKVSchoolTable::Of(school).OnServer());
    QCOMPARE(schoolRows(school), before);
    const Run back = run(to + QStringList{QStringLiteral("file")});
    QVERIFY2(back.exitCode == 0, qPrintable(back.err));
    QVERIFY(!TKVSchoolTable::Of(school).OnServer());
    QCOMPARE(schoolRows(school), before);
}

void TestServerSchool::commandsWorkOnAServerSchool_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");
    const QStringList school{QStringLiteral("--school"), kSample};
    const QString year = QStringLiteral("2003/2004");
    QTest::newRow("pdf") << (QStringList{QStringLiteral("pdf")} + school
                             + QStringList{QStringLiteral("--template"), QStringLiteral("F3b Deredozidivozidivevirev"),
                                           QStringLiteral("--year"), year, QStringLiteral("-o")})
                         << "klasse.pdf";
    QTest::newRow("list") << (QStringList{QStringLiteral("list")} + school
                              + QStringList{QStringLiteral("--name"), QStringLiteral("Laufbahnempfehlungen nach Klassen"),
                                            QStringLiteral("--year"), year, QStringLiteral("-o")})
                          << "liste.pdf";
    QTest::newRow("export-xml") << (QStringList{QStringLiteral("export-xml")} + school
                                    + QStringList{QStringLiteral("--year"), year, QStringLiteral("-o")})
                                << "schueler.xml";
    QTest::newRow("backup") << (QStringList{QStringLiteral("backup")} + school + QStringList{QStringLiteral("-o")})
                            << "Sicherung.zip";
}

void TestServerSchool::commandsWorkOnAServerSchool()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    const QString target = JoinPath(m_dir->path(), output);
    // The same command on the file school first: the server school writes the same.
    const Run onFile = run(arguments + QStringList{target});
    QVERIFY2(onFile.exitCode == 0, qPrintable(onFile.err));
    const qint64 fileSize = QFileInfo(target).size();
    QVERIFY(QFile::remove(target));
    QCOMPARE(run({QStringLiteral("server-move"), QStringLiteral("--school"), kSample, QStringLiteral("--to"), serverUrl()}).exitCode, 0);
    const Run onServer = run(arguments + QStringList{target});
    QVERIFY2(onServer.exitCode == 0, qPrintable(onServer.err));
    QVERIFY2(!onServer.err.contains(QStringLiteral("Fehler")), qPrintable(onServer.err)); // the school years, say
    QVERIFY(QFileInfo(target).size() > 0);
    if (output.endsWith(QLatin1String(".xml")))
        QCOMPARE(QFileInfo(target).size(), fileSize);
}

void TestServerSchool::backupOfAServerSchoolRestoresAsAFileSchool()
{
    const QStringList before = schoolRows(folder(kSample));
    QCOMPARE(run({QStringLiteral("server-move"), QStringLiteral("--school"), kSample, QStringLiteral("--to"), serverUrl()}).exitCode, 0);
    const QString archive = JoinPath(m_dir->path(), QStringLiteral("Sicherung.zip"));
    const Run backup = run({QStringLiteral("backup"), QStringLiteral("--school"), kSample, QStringLiteral("-o"), archive});
    QVERIFY2(backup.exitCode == 0, qPrintable(backup.err));
    const Run restore = run({QStringLiteral("restore"), archive, QStringLiteral("--as"), QStringLiteral("Kopie")});
    QVERIFY2(restore.exitCode == 0, qPrintable(restore.err));
    const QString copy = folder(QStringLiteral("Kopie"));
    QVERIFY(!TKVSchoolTable::Of(copy).OnServer());
    QVERIFY(!QFile::exists(JoinPath(copy, SchoolServerFile)));
    QCOMPARE(schoolRows(copy), before);
}

void TestServerSchool::passwordIsAskedAndNeverWritten_data()
{
    QTest::addColumn<QStringList>("arguments");
    const QStringList school{QStringLiteral("--school"), kSample};
    // info opens the table itself, export-xml through the data module.
    QTest::newRow("info") << (QStringList{QStringLiteral("info")} + school);
    QTest::newRow("export-xml") << (QStringList{QStringLiteral("export-xml")} + school
                                    + QStringList{QStringLiteral("-o"), JoinPath(QDir::tempPath(), QStringLiteral("kv-serverschool-%1.xml").arg(QCoreApplication::applicationPid()))});
}

void TestServerSchool::passwordIsAskedAndNeverWritten()
{
    QFETCH(QStringList, arguments);
    QCOMPARE(run({QStringLiteral("server-move"), QStringLiteral("--school"), kSample, QStringLiteral("--to"), serverUrl()}).exitCode, 0);
    QFile pgpass(qEnvironmentVariable("PGPASSFILE"));
    QVERIFY(pgpass.open(QIODevice::ReadOnly));
    const QString password = QString::fromUtf8(pgpass.readAll()).trimmed().section(QLatin1Char(':'), 4);
    QVERIFY(password.size() > 8);
    // Without libpq's sources the program asks; a wrong password opens nothing.
    const QStringList noSources{QStringLiteral("PGPASSFILE=/nonexistent"), QStringLiteral("PGPASSWORD=")};
    QCOMPARE(run(arguments, {}, noSources, QStringLiteral("falsch\n")).exitCode, 1);
    const Run asked = run(arguments, {}, noSources, password + QStringLiteral("\n"));
    QVERIFY2(asked.exitCode == 0, qPrintable(asked.err));
    // Nothing the program wrote holds it: data folder, settings, home.
    QDirIterator files(m_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(!file.readAll().contains(password.toUtf8()), qPrintable(file.fileName()));
    }
}

void TestServerSchool::killedMoveLeavesTheSchoolAsItWas_data()
{
    QTest::addColumn<bool>("toServer");
    QTest::addColumn<QString>("fault"); // strace's injection
    QTest::addColumn<bool>("onServer"); // where the school is afterwards
    QTest::newRow("to the server, copying") << true << "inject=sendto:signal=SIGKILL:when=40" << false;
    // server.ini is written, the old file not yet put aside: server.ini decides.
    QTest::newRow("to the server, switching") << true << "inject=renameat2:signal=SIGKILL:when=1" << true;
    QTest::newRow("to the file, writing") << false << "inject=pwrite64:signal=SIGKILL:when=30" << true;
    // The table file is written beside, not yet in its place.
    QTest::newRow("to the file, switching") << false << "inject=renameat2:signal=SIGKILL:when=1" << true;
}

void TestServerSchool::killedMoveLeavesTheSchoolAsItWas()
{
    QFETCH(bool, toServer);
    QFETCH(QString, fault);
    QFETCH(bool, onServer);
    const QString school = folder(QStringLiteral("Gross"));
    generateSchool(school, 2000);
    const QStringList before = schoolRows(school);
    const QStringList move{QStringLiteral("server-move"), QStringLiteral("--school"), QStringLiteral("Gross"), QStringLiteral("--to")};
    const QString url = serverUrl();
    if (!toServer)
        QCOMPARE(run(move + QStringList{url}).exitCode, 0);
    const QString call = fault.section(QLatin1Char('='), 1).section(QLatin1Char(':'), 0, 0);
    const Run killed = run(move + QStringList{toServer ? url : QStringLiteral("file")},
                           {QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"),
                            QStringLiteral("/dev/null"), QStringLiteral("-e"), QStringLiteral("trace=") + call,
                            QStringLiteral("-e"), fault, QStringLiteral("--")});
    QVERIFY2(killed.exitCode != 0, qPrintable(killed.out));
    // The school opens with every row, and the program still knows it.
    QCOMPARE(TKVSchoolTable::Of(school).OnServer(), onServer);
    QCOMPARE(schoolRows(school), before);
    QCOMPARE(run({QStringLiteral("info"), QStringLiteral("--school"), QStringLiteral("Gross")}).exitCode, 0);
    // And the way back to the file still works from there.
    if (onServer) {
        const Run back = run(move + QStringList{QStringLiteral("file")});
        QVERIFY2(back.exitCode == 0, qPrintable(back.err));
        QCOMPARE(schoolRows(school), before);
    }
}

QTEST_GUILESS_MAIN(TestServerSchool)
#include "tst_serverschool.moc"
