// The pupil sheets (one page per pupil of the filtered table in its order,
// the spelling subjects by school year, a pupil without birth date), the
// school places continued over pages, and the banded lists (order of the
// appointments, who counts as unregistered, an empty list keeps its title and
// footer).

#include "KVListPupils.h"
#include "KVSampleSchoolFixture.h"
#include "core/KVDate.h"
#include "lists/KVListContext.h"
#include "lists/KVPageCanvas.h"
#include "lists/TKVGmPrint.h"
#include "model/Data.h"
#include "model/KVAktuell.h"
#include "model/TZeugnis.h"
#include "model/kvSchule.h"

#include <QTest>
#include <QTime>

namespace {

// Tests that TKVGmPrint::Build turns the pupils of a sample school into the expected pages,
// checked through the texts and positions on a TKVPageCanvas. initTestCase opens the fixture once
// and fills in the school record, so it must run before the tests. Each test then calls usePupils
// to replace every pupil, set the filter and order, and refresh the table. build then renders one
// named list for a school year (kYear unless given) from the database, the school record and that
// table.
const QString kYear = QStringLiteral("2003/2004");

// Every pupil gets the first name Kim, so a sheet's pupil line can be found by its ", Kim" suffix;
// class and year default to 4a and kYear.
TKVPupilRow named(const QString &name, const QString &klasse = QStringLiteral("4a"), const QString &year = kYear)
{
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("Vorname"), QStringLiteral("Kim")},
            {QStringLiteral("Klasse"), klasse},
            {QStringLiteral("Schuljahr"), year}};
}

} // namespace

// Each slot replaces the pupils of the shared fixture, so the tests depend on none of the rows
// left by another.
class TestPrintouts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sheetsFollowTheTable();
    void sheetsBySchoolYear();
    void schoolPlacesContinue_data();
    void schoolPlacesContinue();
    void appointmentOrder();
    void unregisteredPupils();
    void emptyBandedListKeepsTitleAndFooter();

private:
    // Passes the pupil table as well as the database, because the pupil sheets follow that table's
    // filter and order.
    std::vector<TKVCanvasPage> build(const QString &list, const QString &year = kYear);
    // An empty filter keeps every replaced pupil in the table.
    void usePupils(const QList<TKVPupilRow> &pupils, const QString &filter = {});

    // Opened once in initTestCase and shared by all tests.
    TKVSampleSchoolFixture m_school;
    // Its school number 12345 is what unregisteredPupils looks for in the printed school block.
    TKVSchule m_schule;
};

void TestPrintouts::initTestCase()
{
    QVERIFY(m_school.Open());
    m_schule.Schulname1 = QStringLiteral("Grundschule Musterhausen");
    m_schule.Schulnummer = QStringLiteral("12345");
}

// The steps run in this order: replace the rows, set the filter, choose the index, then refresh.
// The refresh comes last so that the table shows the new rows under the new filter, sorted by name
// through ixName.
void TestPrintouts::usePupils(const QList<TKVPupilRow> &pupils, const QString &filter)
{
    ReplacePupils(m_school.data().Database(), pupils);
    m_school.data().SetStudentFilter(filter);
    m_school.data().tbDaten().SetIndexName(QStringLiteral("ixName"));
    m_school.data().tbDaten().Refresh();
}

std::vector<TKVCanvasPage> TestPrintouts::build(const QString &list, const QString &year)
{
    TKVPageCanvas canvas;
    TKVGmPrint::Build(list, canvas, {m_school.data().Database(), year, m_schule, &m_school.data().tbDaten()});
    return canvas.Pages();
}

// Four pupils go in as Dora, Anton, Berta (4b) and Cäsar. The filter Klasse='4a' drops Berta, and
// ixName sorts the rest, giving 3 pages in the order Anton, Cäsar, Dora for both sheet types.
void TestPrintouts::sheetsFollowTheTable()
{
    usePupils({named(QStringLiteral("Dora")), named(QStringLiteral("Anton")), named(QStringLiteral("Berta"), QStringLiteral("4b")),
               named(QStringLiteral("Cäsar"))},
              QStringLiteral("Klasse='4a'"));
    for (const QString &list : {QStringLiteral("Schülerbogen für Konferenz"), QStringLiteral("Schülerbeobachtungsbogen")}) {
        const auto pages = build(list);
        QCOMPARE(int(pages.size()), 3);
        QStringList names;
        for (const TKVCanvasPage &page : pages)
            names << page.Texts().filter(QStringLiteral(", Kim")).value(0).section(QLatin1Char(','), 0, 0);
        QCOMPARE(names, (QStringList{QStringLiteral("Anton"), QStringLiteral("Cäsar"), QStringLiteral("Dora")}));
        // Only the observation sheet is landscape, meaning wider than high.
        QCOMPARE(pages.front().paper.width() > pages.front().paper.height(), list == QStringLiteral("Schülerbeobachtungsbogen"));
    }
}

// Früh (2005/2006) sorts before Spät (2006/2007), so page 0 belongs to Früh and page 1 to Spät.
// Only Früh's sheet shows the spelling subjects "Rechtschreiben" and "Schrift und Form", on both
// sheet types.
void TestPrintouts::sheetsBySchoolYear()
{
    TZeugnis grades = TZeugnis::BlankGradesRecord();
    // Stores the grade 3 under RS, so it can be found on Spät's sheet even though that sheet has
    // no spelling labels.
    grades.SetEntry(QStringLiteral("RS"), QStringLiteral("N"), QStringLiteral("3"), QString(), QString(), QString());
    TKVPupilRow late = named(QStringLiteral("Spät"), QStringLiteral("4a"), QStringLiteral("2006/2007"));
    late.insert(QStringLiteral("Zensuren"), grades.SaveToStream());
    TKVPupilRow early = named(QStringLiteral("Früh"), QStringLiteral("4a"), QStringLiteral("2005/2006"));
    early.insert(QStringLiteral("Geburtsdatum"), DateFromQDate(QDate(1995, 3, 7)));
    usePupils({early, late});
    const auto conference = build(QStringLiteral("Schülerbogen für Konferenz"));
    const auto observation = build(QStringLiteral("Schülerbeobachtungsbogen"));
    for (const auto *pages : {&conference, &observation}) {
        QVERIFY(pages->at(0).Texts().contains(QStringLiteral("Rechtschreiben")));
        QVERIFY(pages->at(0).Texts().contains(QStringLiteral("Schrift und Form")));
        QVERIFY(!pages->at(1).Texts().contains(QStringLiteral("Rechtschreiben")));
        QVERIFY(!pages->at(1).Texts().contains(QStringLiteral("Schrift und Form")));
    }
    // The conference sheet prints the birth date without leading zeros.
    QVERIFY(conference[0].Texts().contains(QStringLiteral("7.3.1995")));
    // The stored spelling grade still prints in its row, first column.
    const auto textAt = [](const TKVCanvasPage &page, double x, double y) {
        // Returns the text of the first text item drawn exactly at (x, y), or an empty string if
        // there is none.
        for (const TKVCanvasItem &item : page.items)
            if (item.kind == TKVCanvasItem::Kind::Text && qFuzzyCompare(item.from.x(), x) && qFuzzyCompare(item.from.y(), y))
                return item.text;
        return QString();
    };
    QCOMPARE(textAt(conference[1], 9.75, 10.5), QStringLiteral("3"));
    // The observation sheet pads the birth date to two digits after "* ". For Spät, who has no
    // birth date, only "* " follows the name.
    QVERIFY(observation[0].Texts().contains(QStringLiteral("Früh, Kim     * 07.03.1995")));
    QVERIFY(observation[1].Texts().contains(QStringLiteral("Spät, Kim     * ")));
}

// The first page holds 28 schools and each continuation page 46. So 30 schools split 28+2, and 121
// schools split 28+46+46+1 over four pages.
void TestPrintouts::schoolPlacesContinue_data()
{
    QTest::addColumn<int>("schools");
    QTest::addColumn<QList<int>>("perPage");
    QTest::newRow("fits") << 28 << QList<int>{28};
    QTest::newRow("30 schools") << 30 << QList<int>{28, 2};
    QTest::newRow("beyond 120") << 121 << QList<int>{28, 46, 46, 1};
}

void TestPrintouts::schoolPlacesContinue()
{
    QFETCH(int, schools);
    QFETCH(QList<int>, perPage);
    QList<TKVPupilRow> pupils;
    for (int i = 1; i <= schools; ++i) {
        TKVPupilRow pupil = named(QStringLiteral("P%1").arg(i));
        // The three-digit zero padding keeps the text order equal to the number order, so "Schule
        // 029" follows "Schule 028".
        pupil.insert(QStringLiteral("EW_Schule"), QStringLiteral("Schule %1").arg(i, 3, 10, QLatin1Char('0')));
        pupils << pupil;
    }
    usePupils(pupils);
    const auto pages = build(QStringLiteral("Schülerzahlen nach Schulformen"));
    QCOMPARE(int(pages.size()), perPage.size());
    // first is the number expected at the top of each page: 1, 29, 75 and 121 for the 121-school
    // row.
    int first = 1;
    for (int page = 0; page < perPage.size(); ++page) {
        const QStringList entries = pages[size_t(page)].Texts().filter(QStringLiteral("Schule "));
        QCOMPARE(int(entries.size()), perPage[page]);
        QCOMPARE(entries.first(), QStringLiteral("Schule %1").arg(first, 3, 10, QLatin1Char('0')));
        first += perPage[page];
        // The continuation title appears on every page after the first and never on the first.
        QCOMPARE(pages[size_t(page)].Texts().contains(
                     QStringLiteral("Benötigte Plätze bei weiterführenden Schulen (Fortsetzung)")),
                 page > 0);
    }
}

// Two pupils meet on 9 February 2004 at 14:00 and 13:30, and one has no meeting. The list shows
// the pupil without a meeting first, then the meetings in order of time.
void TestPrintouts::appointmentOrder()
{
    const auto meeting = [](const QString &name, int day, const QTime &time) {
        TKVPupilRow pupil = named(name);
        if (day > 0)
            pupil.insert(QStringLiteral("EG_Datum"), DateFromQDate(QDate(2004, 2, day)));
        if (time.isValid())
            pupil.insert(QStringLiteral("EG_Zeit"), time.msecsSinceStartOfDay() / 86400000.0);
        return pupil;
    };
    usePupils({meeting(QStringLiteral("Zwei"), 9, QTime(14, 0)), meeting(QStringLiteral("Eins"), 9, QTime(13, 30)),
               meeting(QStringLiteral("Offen"), 0, QTime())});
    const QStringList texts = build(QStringLiteral("Terminliste Elterngespräche")).front().Texts();
    const qsizetype open = texts.indexOf(QStringLiteral("Offen, Kim"));
    const qsizetype first = texts.indexOf(QStringLiteral("Eins, Kim"));
    const qsizetype second = texts.indexOf(QStringLiteral("Zwei, Kim"));
    QVERIFY(open >= 0 && first > open && second > first);
    // In a row the date comes first, then the time, then the name; for a meeting, the name's two
    // preceding texts are its time and date.
    QCOMPARE(texts[first - 1], QStringLiteral("13:30"));
    QCOMPARE(texts[first - 2], QStringLiteral("09.02.2004"));
    QCOMPARE(texts[second - 1], QStringLiteral("14:00"));
    // Without a meeting the date and time cells stay empty: the name follows the previous row.
    QVERIFY(!texts[open - 1].contains(QLatin1Char(':')));
}

// A pupil is listed only when a recommendation (EM_SF) is given and no registration (AM_SF) is.
// Offen and Auch are listed, each after the heading of its recommendation. Angemeldet is
// registered and Ohne has no recommendation.
void TestPrintouts::unregisteredPupils()
{
    const auto pupil = [](const QString &name, const QString &recommendation, const QString &registration) {
        TKVPupilRow row = named(name);
        if (!recommendation.isEmpty())
            row.insert(QStringLiteral("EM_SF"), recommendation);
        if (!registration.isEmpty())
            row.insert(QStringLiteral("AM_SF"), registration);
        return row;
    };
    usePupils({pupil(QStringLiteral("Offen"), QStringLiteral("GY"), QString()),
               pupil(QStringLiteral("Angemeldet"), QStringLiteral("GY"), QStringLiteral("GY")),
               pupil(QStringLiteral("Ohne"), QString(), QString()),
               pupil(QStringLiteral("Auch"), QStringLiteral("RS"), QString())});
    const QStringList texts = build(QStringLiteral("Schüler ohne Schulanmeldung")).front().Texts();
    QVERIFY(texts.indexOf(QStringLiteral("Schulempfehlung: GY")) < texts.indexOf(QStringLiteral("Offen, Kim")));
    QVERIFY(texts.indexOf(QStringLiteral("Schulempfehlung: RS")) < texts.indexOf(QStringLiteral("Auch, Kim")));
    QVERIFY(!texts.contains(QStringLiteral("Angemeldet, Kim")));
    QVERIFY(!texts.contains(QStringLiteral("Ohne, Kim")));
    QVERIFY(texts.contains(QStringLiteral("12345"))); // the school block
}

// The only pupil belongs to kYear, so a build for every school year finds no rows. Each list still
// gives one page with its title and footer and no "Klasse" text.
void TestPrintouts::emptyBandedListKeepsTitleAndFooter()
{
    usePupils({named(QStringLiteral("Anton"))});
    struct Case
    {
        QString list;
        QString title;
        QString footer;
    };
    for (const Case &test : {Case{QStringLiteral("Terminliste Elterngespräche"),
                                  QStringLiteral("Elterngespräche zur Deredozidivozidivevirev"),
                                  QStringLiteral("KVS Deredozidivozidivevirev - Terminliste Elterngespräche")},
                             Case{QStringLiteral("Schüler ohne Schulanmeldung"),
                                  QStringLiteral("Schüler ohne Anmeldung bei weiterführender Schule"),
                                  QStringLiteral("KVS Deredozidivozidivevirev - Schüler ohne Schulanmeldung")}}) {
        // "<alle>" is no pupil's school year.
        const auto pages = build(test.list, AllSchoolYears);
        QCOMPARE(int(pages.size()), 1);
        QVERIFY(pages.front().Texts().contains(test.title));
        QVERIFY(pages.front().Texts().contains(test.footer));
        QVERIFY(pages.front().Texts().filter(QStringLiteral("Klasse")).isEmpty());
        const TKVListDefinition *list = TKVGmPrint::Find(test.list);
        // hasRecords agrees with the empty page for this year.
        QVERIFY(!list->hasRecords({m_school.data().Database(), AllSchoolYears, m_schule}));
    }
    // For kYear the appointment list has records, even though Anton has no meeting date.
    QVERIFY(TKVGmPrint::Find(QStringLiteral("Terminliste Elterngespräche"))
                ->hasRecords({m_school.data().Database(), kYear, m_schule}));
}

QTEST_MAIN(TestPrintouts)
#include "tst_printouts.moc"
