// The filter language: the texts the program builds select the right pupils,
// empty text equals NULL, and anything else is refused before it runs.

#include "KVDbFixture.h"

#include "core/KVDate.h"
#include "core/db/KVDbError.h"
#include "core/db/KVFilter.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTable.h"

#include <QTemporaryDir>
#include <QtTest>

// Runs every filter text against the same five rows, once for each engine row that AddEngineRows
// adds as global data; init builds the rows fresh for every test function and data row, and
// cleanup removes them again.
class TestKVFilter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void init();
    void cleanup();
    void selectsRows_data();
    void selectsRows();
    void refusesText_data();
    void refusesText();
    void keepsFilterAfterRefusal();

private:
    std::unique_ptr<TKVTestSchool> m_school;
    TKVDatabase m_db;
    std::unique_ptr<TKVTable> m_table;
};

void TestKVFilter::initTestCase_data()
{
    AddEngineRows();
}

void TestKVFilter::init()
{
    // The global data column added by AddEngineRows says whether this run uses the server or the
    // file engine.
    QFETCH_GLOBAL(bool, server);
    KV_REQUIRE_ENGINE(server);
    m_school = std::make_unique<TKVTestSchool>(server);
    m_school->Open(m_db);
    // A null QVariant stores NULL, which is how Berta's AM_SF, Cäsar's M and EW_SF, and Emil's
    // Schuljahr differ from an empty text.
    const QVariant null;
    // Anton agrees in every stage; Berta's parents wish another form; Cäsar has
    // an empty text in one stage field and NULL in the other; Dora registered
    // elsewhere than recommended; Emil has no school year.
    InsertRow(m_db, {{"ID", "1"}, {"Name", "Anton"}, {"M", 1}, {"Schuljahr", "2014/2015"}, {"Klasse", "4a"},
                     {"HJ_SF", "GY"}, {"EW_SF", "GY"}, {"EM_SF", "GY"}, {"AM_SF", "GY"}, {"RM_SF", "GY"},
                     {"EW_Schule", "Gymnasium Am Wall"}, {"AM_Schule", "Gymnasium Am Wall"},
                     {"Geburtsdatum", DateFromQDate(QDate(2005, 3, 1))}});
    // The apostrophe in class 4'b is what the doubled-quote filter row has to match.
    InsertRow(m_db, {{"ID", "2"}, {"Name", "Berta"}, {"M", 0}, {"Schuljahr", "2014/2015"}, {"Klasse", "4'b"},
                     {"HJ_SF", "RS"}, {"EW_SF", "GY"}, {"AM_SF", null},
                     {"Geburtsdatum", DateFromQDate(QDate(2010, 1, 1))}});
    InsertRow(m_db, {{"ID", "3"}, {"Name", "Cäsar"}, {"M", null}, {"Schuljahr", "2014/2015"}, {"Klasse", "4a"},
                     {"HJ_SF", ""}, {"EW_SF", null}, {"AM_SF", ""}});
    InsertRow(m_db, {{"ID", "4"}, {"Name", "Dora"}, {"M", 1}, {"Schuljahr", "2003/2004"}, {"Klasse", "4a"},
                     {"EM_SF", "RS"}, {"AM_SF", "HS"}});
    // Emil is the only row with Stufe and SNR, so the number filters can match him alone.
    InsertRow(m_db, {{"ID", "5"}, {"Name", "Emil"}, {"M", 1}, {"Schuljahr", null}, {"Klasse", "4b"},
                     {"Stufe", 3}, {"SNR", 7}});
    // The table opens after the inserts, so it reads all five rows.
    m_table = std::make_unique<TKVTable>(m_db, StudentTableSchema());
    m_table->Open();
}

// Torn down in reverse order of building: the table first, then the connection is closed, then the
// school goes.
void TestKVFilter::cleanup()
{
    m_table.reset();
    m_db.Close();
    m_school.reset();
}

void TestKVFilter::selectsRows_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("names");

    // Splits the expected names at spaces; each list is written in ID order, Anton through Emil.
    const auto names = [](const char *list) { return QString::fromUtf8(list).split(' ', Qt::SkipEmptyParts); };
    QTest::newRow("empty text: no filter") << "" << names("Anton Berta Cäsar Dora Emil");
    QTest::newRow("main window: marked") << "M=True" << names("Anton Dora Emil");
    QTest::newRow("main window: school year") << "(Schuljahr='2014/2015')" << names("Anton Berta Cäsar");
    QTest::newRow("opening a school") << "Schuljahr='2003/2004'" << names("Dora");
    QTest::newRow("dialog: mark, year, class")
        << "M=True AND (Schuljahr='2014/2015') AND (Klasse='4a')" << names("Anton");
    QTest::newRow("dialog: year and class") << "Schuljahr='2014/2015' AND (Klasse='4a')" << names("Anton Cäsar");
    QTest::newRow("dialog: doubled quote") << "Klasse='4''b'" << names("Berta");
    QTest::newRow("dialog: every value piece")
        << "M=True AND (Schuljahr='2014/2015') AND (Klasse='4a') AND (HJ_SF='GY') AND (EW_SF='GY') "
           "AND (EM_SF='GY') AND (AM_SF='GY') AND (EW_Schule='Gymnasium Am Wall') AND (AM_Schule='Gymnasium Am Wall')"
        << names("Anton");
    // Berta has GY against RS; Cäsar's '' against NULL and Dora's and Emil's NULL against NULL
    // count as equal, so only Berta remains.
    QTest::newRow("dialog: wish differs from trend (NULL equals '')") << "EW_SF<>HJ_SF" << names("Berta");
    // Berta and Emil have NULL and Cäsar an empty text; Anton's GY and Dora's HS fail.
    QTest::newRow("dialog: no registration (NULL or '')") << "AM_SF=''" << names("Berta Cäsar Emil");
    QTest::newRow("dialog: registration differs") << "AM_SF<>EM_SF" << names("Dora");
    QTest::newRow("dialog: control report differs") << "RM_SF<>AM_SF" << names("Dora");
    // Berta stores 0 and Cäsar NULL, and both pass M=False; NOT (M=True) in the next row gives the
    // same pair.
    QTest::newRow("boolean NULL counts as False") << "M=False" << names("Berta Cäsar");
    QTest::newRow("NOT keeps NULL rows") << "NOT (M=True)" << names("Berta Cäsar");
    QTest::newRow("NOT of a text comparison") << "NOT (Schuljahr='2014/2015')" << names("Dora Emil");
    QTest::newRow("empty school year") << "Schuljahr=''" << names("Emil");
    QTest::newRow("OR and parentheses") << "(Klasse='4b') OR ((Klasse='4a') AND (M=True))" << names("Anton Dora Emil");
    QTest::newRow("numbers") << "Stufe>=3 AND SNR=7" << names("Emil");
    // Only Emil has Stufe 3; for the others NULL=3 is false, so NOT makes it true and they pass.
    QTest::newRow("NULL number: false, NOT true") << "NOT (Stufe=3)" << names("Anton Berta Cäsar Dora");
    // The '' on SNR becomes NULL, and SNR<>NULL holds only where SNR has a value, which is Emil's
    // 7.
    QTest::newRow("empty text on a number means NULL") << "SNR<>''" << names("Emil");
    // Berta, born on 2010-01-01 itself, fails the strict comparison, and rows without a birth date
    // fail as well.
    QTest::newRow("dates as yyyy-mm-dd") << "Geburtsdatum<'2010-01-01'" << names("Anton");
    QTest::newRow("case of keywords and names") << "name='Anton' and not (m=false)" << names("Anton");
    // With the constant on the left, 'Dora'>Name passes Anton and Cäsar in 4a, while Dora equals
    // 'Dora' and fails.
    QTest::newRow("field on the right") << "'4a'=Klasse AND 'Dora'>Name" << names("Anton Cäsar");
    QTest::newRow("True and False") << "True AND NOT False" << names("Anton Berta Cäsar Dora Emil");
}

void TestKVFilter::selectsRows()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, names);
    m_table->SetFilter(filter);
    QCOMPARE(NamesInOrder(*m_table), names);
    QCOMPARE(m_table->RecordCount(), names.size());
    // Clearing the filter after each row leaves the table unfiltered for the next step.
    m_table->SetFilter({});
}

void TestKVFilter::refusesText_data()
{
    QTest::addColumn<QString>("filter");
    QTest::newRow("open quote") << "Schuljahr='2014";
    QTest::newRow("missing value") << "M=";
    QTest::newRow("open parenthesis") << "(M=True";
    QTest::newRow("extra parenthesis") << "M=True)";
    QTest::newRow("unknown field") << "Foo=1";
    QTest::newRow("calculated field") << "NameVorname='x'";
    QTest::newRow("dangling AND") << "M=True AND";
    QTest::newRow("field alone") << "Name";
    QTest::newRow("double operator") << "Name=='x'";
    QTest::newRow("foreign character") << "Name # 'x'";
    QTest::newRow("a second statement") << "Schuljahr='x'; DROP TABLE laufbahnempfehlung";
    QTest::newRow("SQL function") << "lower(Name)='x'";
    QTest::newRow("not a date") << "Geburtsdatum='gestern'";
    QTest::newRow("text for a boolean") << "M='ja'";
    QTest::newRow("fields of different kinds") << "Name=SNR";
}

void TestKVFilter::refusesText()
{
    QFETCH(QString, filter);
    try {
        // Compiled against the schema alone, without the table, so the text is refused before any
        // SQL reaches the database.
        CompileFilter(filter, StudentTableSchema());
        QFAIL("the filter was accepted");
    } catch (const TKVDbError &error) {
        QCOMPARE(error.Code(), TKVDbErrorCode::InvalidFilter);
        // The message must begin with the German prefix that quotes the refused text.
        QVERIFY2(error.Message().startsWith(QStringLiteral("Ungültiger Filter »%1«: ").arg(filter)),
                 qPrintable(error.Message()));
    }
    // All five rows are still there, so even the DROP TABLE text never ran.
    QCOMPARE(m_db.Value("SELECT count(*) FROM laufbahnempfehlung").toInt(), 5);
}

void TestKVFilter::keepsFilterAfterRefusal()
{
    m_table->SetFilter("M=True");
    // The refused filter throws and must leave the earlier filter, with its three rows, in force.
    QVERIFY_THROWS_EXCEPTION(TKVDbError, m_table->SetFilter("M=True AND"));
    QCOMPARE(m_table->Filter(), QStringLiteral("M=True"));
    QCOMPARE(NamesInOrder(*m_table), QStringList({"Anton", "Dora", "Emil"}));
    m_table->SetFilter({});
}

QTEST_GUILESS_MAIN(TestKVFilter)
#include "tst_kvfilter.moc"
