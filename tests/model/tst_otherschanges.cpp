// Another user's change reaches the open table and the list over it: the
// current record stays current, and an edit in progress is neither refreshed
// under the user nor written over the other's change. On a server school the
// news comes from the server; a file school has none, so the test gives it.

#include "KVDbFixture.h"

#include "core/db/KVDbError.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTable.h"
#include "model/KVOthersChangesRefresh.h"
#include "model/KVPupilListModel.h"

#include <QSignalSpy>
#include <QtTest>

class TestOthersChanges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { AddEngineRows(); }
    void init();
    void cleanup();
    void showsTheChangeAndKeepsTheCurrentRecord();
    void keepsAnEditInProgress();

private:
    // Waits for the server's news of the other's commit, or gives it for a file.
    bool announced();

    std::unique_ptr<TKVTestSchool> m_school;
    TKVDatabase m_db;
    TKVDatabase m_other;
    std::unique_ptr<TKVTable> m_table;
    std::unique_ptr<QSignalSpy> m_news;
};

void TestOthersChanges::init()
{
    QFETCH_GLOBAL(bool, server);
    KV_REQUIRE_ENGINE(server);
    m_school = std::make_unique<TKVTestSchool>(server);
    m_school->Open(m_db);
    m_school->Open(m_other);
    InsertRow(m_db, {{"ID", "b"}, {"Name", "Berg"}, {"Klasse", "4a"}});
    InsertRow(m_db, {{"ID", "d"}, {"Name", "Dorn"}, {"Klasse", "4a"}});
    m_table = std::make_unique<TKVTable>(m_db, StudentTableSchema());
    new TKVOthersChangesRefresh(*m_table);
    m_table->SetIndexName("ixName");
    m_table->Open();
    m_table->Last(); // Dorn
    m_news = std::make_unique<QSignalSpy>(m_table.get(), &TKVTable::changedByAnotherUser);
}

void TestOthersChanges::cleanup()
{
    m_news.reset();
    m_table.reset();
    m_other.Close();
    m_db.Close();
    m_school.reset();
}

bool TestOthersChanges::announced()
{
    if (m_school->OnServer())
        return m_news->wait(1000);
    emit m_table->changedByAnotherUser();
    return true;
}

void TestOthersChanges::showsTheChangeAndKeepsTheCurrentRecord()
{
    TKVPupilListModel model;
    model.setTable(m_table.get());
    QCOMPARE(model.rowCount(), 2);

    InsertRow(m_other, {{"ID", "a"}, {"Name", "Adler"}, {"Klasse", "4a"}});
    m_other.Execute("UPDATE laufbahnempfehlung SET Vorname = 'Dana' WHERE ID = 'd'");
    QVERIFY(announced());
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(m_table->Value(0, m_table->Schema().FieldIndex("Name")).toString(), QStringLiteral("Adler"));
    QCOMPARE(m_table->FieldValue("Name").toString(), QStringLiteral("Dorn"));
    QCOMPARE(m_table->CurrentRow(), 2);
    QCOMPARE(m_table->FieldValue("Vorname").toString(), QStringLiteral("Dana"));

    // The current record removed by the other: a neighbour becomes current.
    m_other.Execute("DELETE FROM laufbahnempfehlung WHERE ID = 'd'");
    QVERIFY(announced());
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(m_table->FieldValue("Name").toString(), QStringLiteral("Berg"));
}

void TestOthersChanges::keepsAnEditInProgress()
{
    QVERIFY(m_table->Edit());
    m_table->SetFieldValue("Klasse", "4b");
    InsertRow(m_other, {{"ID", "a"}, {"Name", "Adler"}});
    QVERIFY(announced());
    QCOMPARE(m_table->State(), TKVTableState::Edit);
    QCOMPARE(m_table->FieldValue("Klasse").toString(), QStringLiteral("4b"));
    QCOMPARE(m_table->RecordCount(), 2);

    // Read again once the edit is stored.
    QVERIFY(m_table->Post());
    QCOMPARE(m_table->RecordCount(), 3);
    QCOMPARE(m_table->FieldValue("Name").toString(), QStringLiteral("Dorn"));
    QCOMPARE(m_db.Value("SELECT Klasse FROM laufbahnempfehlung WHERE ID = 'd'").toString(), QStringLiteral("4b"));

    // The other stores the record being edited: the post is refused, nothing written over it.
    QVERIFY(m_table->Edit());
    m_table->SetFieldValue("Klasse", "4c");
    m_other.Execute("UPDATE laufbahnempfehlung SET Klasse = '4d' WHERE ID = 'd'");
    QVERIFY(announced());
    QCOMPARE(m_table->FieldValue("Klasse").toString(), QStringLiteral("4c"));
    QList<TKVDbErrorCode> refused;
    m_table->OnPostError = [&refused](TKVTable &, const TKVDbError &error) {
        refused << error.Code();
        return TKVErrorAction::Abort;
    };
    QVERIFY(!m_table->Post());
    QCOMPARE(refused, QList<TKVDbErrorCode>{TKVDbErrorCode::RecordChanged});
    m_table->Cancel();
    QCOMPARE(m_table->FieldValue("Klasse").toString(), QStringLiteral("4d"));
}

QTEST_MAIN(TestOthersChanges)
#include "tst_otherschanges.moc"
