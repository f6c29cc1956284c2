// The pupil list of the main window over a table of thousands: opening,
// sorting and filtering read no records but the current one, and the list
// reads the records of the rows it shows, wherever it is scrolled to.

#include "KVDbFixture.h"

#include "core/db/KVStudentTable.h"
#include "core/db/KVTable.h"
#include "core/db/KVTransaction.h"
#include "model/KVPupilListModel.h"

#include <QSet>
#include <QTableView>
#include <QtTest>

namespace {

constexpr int kPupils = 3000;

} // namespace

class TestPupilList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { AddEngineRows(); }
    void init();
    void cleanup();
    void readsOnlyTheRowsItShows();

private:
    std::unique_ptr<TKVTestSchool> m_school;
    TKVDatabase m_db;
};

void TestPupilList::init()
{
    QFETCH_GLOBAL(bool, server);
    KV_REQUIRE_ENGINE(server);
    m_school = std::make_unique<TKVTestSchool>(server);
    m_school->Open(m_db);
    TKVTransaction transaction(m_db);
    for (int i = 0; i < kPupils; ++i) {
        InsertRow(m_db, {{"ID", QString::number(i)}, {"Name", QStringLiteral("Name%1").arg((i * 7919) % kPupils, 4, 10, QLatin1Char('0'))},
                         {"Schuljahr", i % 2 ? "2024/2025" : "2023/2024"}, {"Klasse", "4a"}});
    }
    transaction.Commit();
}

void TestPupilList::cleanup()
{
    m_db.Close();
    m_school.reset();
}

void TestPupilList::readsOnlyTheRowsItShows()
{
    TKVTable table(m_db, StudentTableSchema());
    QStringList reads; // the ID of every record read
    table.OnCalcFields = [&reads](TKVRecord &record) { reads << record.Value(QStringLiteral("ID")).toString(); };

    table.Open();
    table.SetIndexName("ixName");
    table.SetFilter("Schuljahr='2024/2025'");
    QVERIFY2(reads.size() <= 3, "one current record for each of open, sort and filter");
    QCOMPARE(table.RecordCount(), kPupils / 2);

    TKVPupilListModel model;
    model.setTable(&table);
    QTableView view;
    view.setModel(&model);
    view.resize(600, 400);
    reads.clear();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.viewport()->repaint();

    // Every read is of a row on the screen, and each of them is read once.
    const auto checkReads = [&] {
        const QStringList read = reads;
        const int first = view.rowAt(0);
        int last = view.rowAt(view.viewport()->height() - 1);
        if (last < 0)
            last = model.rowCount() - 1;
        QVERIFY(last - first > 5);
        QSet<QString> shown;
        for (int row = first; row <= last; ++row)
            shown << table.Value(row, 0).toString();
        for (const QString &id : read)
            QVERIFY2(shown.contains(id), qPrintable(QStringLiteral("record %1 is not on the screen").arg(id)));
        QCOMPARE(QSet<QString>(read.begin(), read.end()).size(), read.size());
    };

    QVERIFY(!reads.isEmpty());
    checkReads();

    for (const int target : {kPupils / 4, kPupils / 2 - 1, 700}) {
        reads.clear();
        view.scrollTo(model.index(target, TKVPupilListModel::NameColumn), QAbstractItemView::PositionAtCenter);
        view.viewport()->repaint();
        QVERIFY(!reads.isEmpty());
        checkReads();
    }
}

QTEST_MAIN(TestPupilList)
#include "tst_pupillist.moc"
