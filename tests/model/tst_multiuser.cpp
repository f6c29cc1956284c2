// Several users on one school folder (a network share): a second program
// instance, really started, works on the same table file at the same time.

#include "KVScriptedPrompts.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/db/KVDatabase.h"
#include "model/Data.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestMultiUser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void anotherUsersChangeIsNeverOverwritten();
    void aLockedTableIsAskedAboutAndRetried();
    void upkeepNeedsTheSchoolToItself();

private:
    // Starts the other instance; with `ready` it waits until it holds what it was asked to.
    void startPeer(QProcess &peer, const QStringList &arguments, bool ready);
    QString tableFile() const { return TdmData::TableFileOf(m_data->DatabaseFolder()); }
    QVariant stored(const QString &field, const QString &id) const;
    QString pupilId(const QString &name, const QString &firstName);

    QTemporaryDir m_dir;
    std::unique_ptr<TKVProg> m_prog;
    std::unique_ptr<TdmData> m_data;
};

void TestMultiUser::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestMultiUser::init()
{
    m_prog = std::make_unique<TKVProg>(JoinPath(m_dir.path(), QStringLiteral("laufbahnempfehlung")));
    m_prog->SetDataFolder(JoinPath(m_dir.path(), QStringLiteral("Daten")));
    m_data = std::make_unique<TdmData>(*m_prog);
    TKVPromptScope prompts; // the sample school's notice
    QVERIFY(m_data->CreateSampleSchool());
    m_prog->DatabaseName = QStringLiteral("Musterschule");
    QVERIFY(m_data->OpenSchool());
}

void TestMultiUser::cleanup()
{
    m_data.reset();
    m_prog.reset();
    QDir(JoinPath(m_dir.path(), QStringLiteral("Daten"))).removeRecursively();
}

void TestMultiUser::startPeer(QProcess &peer, const QStringList &arguments, bool ready)
{
    peer.start(JoinPath(QCoreApplication::applicationDirPath(), QStringLiteral("kvpeer")), QStringList{tableFile()} + arguments);
    QVERIFY(peer.waitForStarted(10000));
    if (ready) {
        QVERIFY(peer.waitForReadyRead(10000));
        QCOMPARE(peer.readLine().trimmed(), QByteArray("ready"));
    }
}

QVariant TestMultiUser::stored(const QString &field, const QString &id) const
{
    return m_data->Database().Value(QStringLiteral("SELECT %1 FROM laufbahnempfehlung WHERE ID = ?1").arg(field), {id});
}

QString TestMultiUser::pupilId(const QString &name, const QString &firstName)
{
    TKVTable &table = m_data->tbDaten();
    if (!table.Locate({QStringLiteral("Name"), QStringLiteral("Vorname")}, {name, firstName}))
        return QString();
    return table.FieldValue(QStringLiteral("ID")).toString();
}

// Both read Greta; the other stores her first, then this one tries: it is
// told, sees the other's data, and has overwritten nothing.
void TestMultiUser::anotherUsersChangeIsNeverOverwritten()
{
    const QString greta = pupilId(QStringLiteral("Schröder"), QStringLiteral("Greta"));
    TKVTable &table = m_data->tbDaten();
    QVERIFY(table.Edit());
    table.SetFieldValue(QStringLiteral("Ort"), QStringLiteral("Hier"));

    QProcess peer;
    startPeer(peer, {QStringLiteral("post"), greta, QStringLiteral("Ort"), QStringLiteral("Dort")}, false);
    QVERIFY(peer.waitForFinished(20000));
    QCOMPARE(peer.exitCode(), 0);

    TKVPromptScope prompts;
    QVERIFY(!table.Post());
    QCOMPARE(prompts->shown().size(), 1);
    QCOMPARE(prompts->shown().last().text,
             QStringLiteral("Der Datensatz wurde von einem anderen Benutzer geändert. Die Daten werden jetzt aktualisiert."));
    QCOMPARE(table.State(), TKVTableState::Browse);
    QCOMPARE(table.FieldValue(QStringLiteral("ID")).toString(), greta);
    QCOMPARE(table.FieldValue(QStringLiteral("Ort")).toString(), QStringLiteral("Dort"));
    QCOMPARE(stored(QStringLiteral("Ort"), greta).toString(), QStringLiteral("Dort"));
}

// The other holds a long write; this one is asked and succeeds once it ends.
void TestMultiUser::aLockedTableIsAskedAboutAndRetried()
{
    const QString leon = pupilId(QStringLiteral("Schröder"), QStringLiteral("Leon"));
    const QString greta = pupilId(QStringLiteral("Schröder"), QStringLiteral("Greta"));
    QProcess peer;
    startPeer(peer, {QStringLiteral("hold"), leon, QStringLiteral("3000")}, true);

    TKVTable &table = m_data->tbDaten();
    QVERIFY(table.Locate({QStringLiteral("ID")}, {greta}));
    QVERIFY(table.Edit());
    table.SetFieldValue(QStringLiteral("Ort"), QStringLiteral("Neu"));
    TKVPromptScope prompts;
    for (int i = 0; i < 5; ++i)
        prompts->answer(QStringLiteral("Yes"));
    QVERIFY(table.Post());
    QVERIFY(prompts->shown().size() >= 1);
    QCOMPARE(prompts->shown().first().text,
             QStringLiteral("Datenbankfehler:\rDie Tabelle ist zur Zeit gesperrt. Möchten Sie es erneut versuchen."));
    QVERIFY(peer.waitForFinished(20000));
    QCOMPARE(peer.exitCode(), 0);
    QCOMPARE(stored(QStringLiteral("Ort"), greta).toString(), QStringLiteral("Neu"));
    QCOMPARE(stored(QStringLiteral("Notizen"), leon).toString(), QStringLiteral("gesperrt"));
}

// Password change, repair and compacting need the school to themselves: while
// the other has it open they fail and leave the file as it was.
void TestMultiUser::upkeepNeedsTheSchoolToItself()
{
    const QString file = tableFile();
    QProcess peer;
    startPeer(peer, {QStringLiteral("open"), QStringLiteral("15000")}, true);
    TKVPromptScope prompts;
    m_data->ChangeDatabasePassword(QStringLiteral("geheim"));
    QCOMPARE(prompts->shown().last().text, QStringLiteral("Fehler beim Ändern des Datenbankkennworts"));
    QVERIFY(!m_data->RepairStudentTable(m_data->DatabaseFolder()));
    QVERIFY(!m_data->OptimizeStudentTable(m_data->DatabaseFolder()));
    QVERIFY(!QFile::exists(file + QStringLiteral(".neu")));
    peer.kill();
    peer.waitForFinished(5000);

    TKVDatabase db; // still without a password, with every pupil
    db.Open(file);
    QCOMPARE(db.Value(QStringLiteral("SELECT count(*) FROM laufbahnempfehlung")).toInt(), 60);
}

QTEST_GUILESS_MAIN(TestMultiUser)
#include "tst_multiuser.moc"
