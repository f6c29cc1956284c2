// The class lists on their page canvas: the page-and-group loop (a full class
// followed by another, a class ending on a full page, no pupils), the running
// numbers, the school-form groups with and without a school year, the grade
// list's subject columns by school year, names too long for their column,
// and the PDF of every list of the sample school.

#include "KVPdfText.h"
#include "KVSampleSchoolFixture.h"
#include "core/db/KVDatabase.h"
#include "lists/KVListContext.h"
#include "lists/KVPageCanvas.h"
#include "lists/TKVGmPrint.h"
#include "model/Data.h"
#include "model/KVAktuell.h"
#include "model/kvSchule.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

const QString kYear = QStringLiteral("2003/2004");

struct Pupil
{
    QString klasse;
    QString name;
    QString emSf = {};
    QString schoolYear = kYear;
};

} // namespace

class TestClassLists : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pagesFollowClassesAndFullPages_data();
    void pagesFollowClassesAndFullPages();
    void gradeListNumbersRunPerClass();
    void schoolFormGroups();
    void gradeListSubjectsFollowSchoolYear();
    void longNamesStayInTheirColumn();
    void pdfOfEverySampleList();

private:
    TKVListContext context(const QString &year = kYear);
    void replacePupils(const QList<Pupil> &pupils);
    std::vector<TKVCanvasPage> build(const QString &list, const QString &year = kYear);

    std::unique_ptr<TKVSampleSchoolFixture> m_school;
    TKVSchule m_schule;
};

void TestClassLists::init()
{
    m_school = std::make_unique<TKVSampleSchoolFixture>();
    QVERIFY(m_school->Open());
    m_schule.Schulname1 = QStringLiteral("Grundschule Musterhausen");
    m_schule.Schuljahr = kYear;
}

void TestClassLists::cleanup()
{
    m_school.reset();
}

TKVListContext TestClassLists::context(const QString &year)
{
    return {m_school->data().Database(), year, m_schule, &m_school->data().tbDaten()};
}

void TestClassLists::replacePupils(const QList<Pupil> &pupils)
{
    const TKVDatabase &db = m_school->data().Database();
    db.Execute(QStringLiteral("DELETE FROM laufbahnempfehlung"));
    for (const Pupil &pupil : pupils)
        db.Execute(QStringLiteral("INSERT INTO laufbahnempfehlung (ID, Schuljahr, Klasse, Name, Vorname, EM_SF) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   {QUuid::createUuid().toString(), pupil.schoolYear, pupil.klasse, pupil.name,
                    QStringLiteral("Vorname"), pupil.emSf.isEmpty() ? QVariant() : QVariant(pupil.emSf)});
}

std::vector<TKVCanvasPage> TestClassLists::build(const QString &list, const QString &year)
{
    TKVPageCanvas canvas;
    TKVGmPrint::Build(list, canvas, context(year));
    return canvas.Pages();
}

static QList<Pupil> classOf(const QString &klasse, int count)
{
    QList<Pupil> pupils;
    for (int i = 1; i <= count; ++i)
        pupils.append({klasse, QStringLiteral("Kind%1").arg(i, 3, 10, QLatin1Char('0'))});
    return pupils;
}

void TestClassLists::pagesFollowClassesAndFullPages_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QStringList>("titles");
    const QString a = QStringLiteral("Vuvevererovadiruvurevadir Klasse 4a");
    const QString b = QStringLiteral("Vuvevererovadiruvurevadir Klasse 4b");
    QTest::newRow("full page, then a class") << 35 << 3 << QStringList{a, b};
    QTest::newRow("one over a full page") << 36 << 1 << QStringList{a, a, b};
    QTest::newRow("last class ends on a full page") << 2 << 70 << QStringList{a, b, b};
    QTest::newRow("no pupils") << 0 << 0 << QStringList{QStringLiteral("Vuvevererovadiruvurevadir Klasse ")};
}

void TestClassLists::pagesFollowClassesAndFullPages()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QStringList, titles);
    replacePupils(classOf(QStringLiteral("4a"), first) + classOf(QStringLiteral("4b"), second));
    const auto pages = build(QStringLiteral("Laufbahnempfehlungen nach Klassen"));
    QCOMPARE(int(pages.size()), titles.size());
    int rows = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        const QStringList texts = pages[i].Texts();
        QVERIFY2(texts.contains(titles[int(i)]), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(texts.contains(QStringLiteral("35"))); // every page numbers its 35 rows
        rows += int(texts.filter(QStringLiteral("Kind")).size());
    }
    QCOMPARE(rows, first + second);
}

void TestClassLists::gradeListNumbersRunPerClass()
{
    replacePupils(classOf(QStringLiteral("4a"), 20) + classOf(QStringLiteral("4b"), 2));
    const auto pages = build(QStringLiteral("Zensurenliste GS (Leerformular)"));
    QCOMPARE(int(pages.size()), 3);
    const auto numbers = [](const TKVCanvasPage &page) {
        QStringList found;
        for (const TKVCanvasItem &item : page.items)
            if (item.kind == TKVCanvasItem::Kind::Text && item.from.x() == 2.3 && item.font.size == 8)
                found << item.text;
        return found;
    };
    QCOMPARE(numbers(pages[0]).last(), QStringLiteral("18"));
    QCOMPARE(numbers(pages[1]), (QStringList{QStringLiteral("19"), QStringLiteral("20")}));
    QCOMPARE(numbers(pages[2]), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    QVERIFY(pages[1].Texts().contains(QStringLiteral("Zensurenliste Klasse 4a  2003/2004")));
}

void TestClassLists::schoolFormGroups()
{
    replacePupils({{QStringLiteral("4a"), QStringLiteral("Ohne")},
                   {QStringLiteral("4a"), QStringLiteral("Gymnasiast"), QStringLiteral("GY")},
                   {QStringLiteral("4b"), QStringLiteral("Realschüler"), QStringLiteral("RS")},
                   {QStringLiteral("4b"), QStringLiteral("Früher"), QStringLiteral("RS"), QStringLiteral("2002/2003")}});
    const QString list = QStringLiteral("Laufbahnempfehlungen nach Schulformen");
    const auto titles = [](const std::vector<TKVCanvasPage> &pages) {
        QStringList found;
        for (const TKVCanvasPage &page : pages)
            found << page.Texts().filter(QStringLiteral("Vuvevererovadiruvurevadir: "));
        return found;
    };
    QCOMPARE(titles(build(list)), (QStringList{QStringLiteral("Vuvevererovadiruvurevadir: GY"),
                                               QStringLiteral("Vuvevererovadiruvurevadir: RS")}));
    const auto all = build(list, AllSchoolYears);
    QCOMPARE(titles(all), (QStringList{QStringLiteral("Vuvevererovadiruvurevadir: "),
                                       QStringLiteral("Vuvevererovadiruvurevadir: GY"),
                                       QStringLiteral("Vuvevererovadiruvurevadir: RS")}));
    QVERIFY(all[2].Texts().contains(QStringLiteral("Früher, Vorname")));
    QVERIFY(all[0].Texts().contains(QStringLiteral("<alle>")));
}

void TestClassLists::gradeListSubjectsFollowSchoolYear()
{
    replacePupils(classOf(QStringLiteral("4a"), 1));
    for (const auto &[year, apart] : {std::pair{QStringLiteral("2005/2006"), true},
                                      std::pair{QStringLiteral("2006/2007"), false},
                                      std::pair{QStringLiteral("kein Jahr"), false}}) {
        m_schule.Schuljahr = year;
        const QStringList texts = build(QStringLiteral("Zensurenliste GS (Leerformular)")).front().Texts();
        QCOMPARE(texts.contains(QStringLiteral("Rechtschr.")), apart);
        QCOMPARE(texts.contains(QStringLiteral("Schrift")), apart);
        QVERIFY(texts.contains(QStringLiteral("Versetzung")));
    }
}

void TestClassLists::longNamesStayInTheirColumn()
{
    const QString longName = QStringLiteral("Leutheusser-Schnarrenberger-Wolkenstein-Trostberg von Hohenzollern");
    replacePupils({{QString(), longName, QStringLiteral("GY")}});
    struct Case
    {
        QString list;
        double columnEnd; // cm, where the next column starts
    };
    for (const Case &test : {Case{QStringLiteral("Laufbahnempfehlungen nach Klassen"), 12.0},
                             Case{QStringLiteral("Zensurenliste GS (Leerformular)"), 9.0},
                             Case{QStringLiteral("allgemeine Organisationsliste"), 9.0}}) {
        TKVPageCanvas canvas;
        TKVGmPrint::Build(test.list, canvas, context());
        bool found = false;
        for (const TKVCanvasItem &item : canvas.Pages().front().items) {
            if (item.kind != TKVCanvasItem::Kind::Text || !item.text.startsWith(QStringLiteral("Leutheusser")))
                continue;
            found = true;
            canvas.SetFont(item.font);
            QVERIFY2(item.from.x() + canvas.TextWidth(item.text) < test.columnEnd, qPrintable(test.list));
            QVERIFY(item.text.endsWith(QChar(0x2026)));
            QVERIFY(item.font.size >= 0.8 * 9 - 0.01);
        }
        QVERIFY2(found, qPrintable(test.list));
    }
}

void TestClassLists::pdfOfEverySampleList()
{
    QTemporaryDir dir;
    struct Expected
    {
        QString list;
        int pages;
        QStringList page1; // texts of the first page
    };
    const QList<Expected> expected{
        {QStringLiteral("Terminliste Elterngespräche"), 2,
         {QStringLiteral("Elterngespräche zur Deredozidivozidivevirev"), QStringLiteral("Klasse 4a"),
          QStringLiteral("Schuljahr 2003/2004"), QStringLiteral("KVS Deredozidivozidivevirev - Terminliste Elterngespräche")}},
        {QStringLiteral("Laufbahnempfehlungen nach Klassen"), 3,
         {QStringLiteral("Vuvevererovadiruvurevadir Klasse 4a"), QStringLiteral("Name, Vorname"),
          QStringLiteral("1 Bauer, Jörg GY GY GY GY V7"), QStringLiteral("KVS Deredozidivozidivevirev")}},
        {QStringLiteral("Laufbahnempfehlungen nach Schulformen"), 7, {QStringLiteral("Vuvevererovadiruvurevadir: FÖ")}},
        {QStringLiteral("Schüler ohne Schulanmeldung"), 1,
         {QStringLiteral("Schüler ohne Anmeldung bei weiterführender Schule"),
          QStringLiteral("KVS Deredozidivozidivevirev - Schüler ohne Schulanmeldung")}},
        {QStringLiteral("Erhebungsbogen nach Anlage 5"), 1,
         {QStringLiteral("(Schuljahr 2003/2004)"), QStringLiteral("Übergangsentscheidung der Eltern (A)"),
          QStringLiteral("(Unterschrift)")}},
        {QStringLiteral("Schülerzahlen nach Schulformen"), 1,
         {QStringLiteral("Vuvevererovadiruvurevadir 2003/2004"), QStringLiteral("Benötigte Plätze bei weiterführenden Schulen"),
          QStringLiteral("Gymnasium Musterhausen 23 20")}},
        {QStringLiteral("Übergangsdiagramme"), 1,
         {QStringLiteral("Übergangsdiagramme"), QStringLiteral("Schuljahr 2003/2004")}},
        {QStringLiteral("Schülerbogen für Konferenz"), 60,
         {QStringLiteral("Schülerbogen für die Trend-/Gutachtenkonferenz"), QStringLiteral("Bauer, Jörg")}},
        {QStringLiteral("Zensurenliste GS (Leerformular)"), 6,
         {QStringLiteral("Zensurenliste Klasse 4a 2003/2004"), QStringLiteral("Klassenlehrer/in:"),
          QStringLiteral("Zensurenliste GS NI")}},
        {QStringLiteral("Schülerbeobachtungsbogen"), 60,
         {QStringLiteral("Schülerbeobachtungsbogen"), QStringLiteral("Bauer, Jörg * ")}},
        {QStringLiteral("allgemeine Organisationsliste"), 3,
         {QStringLiteral("Klasse 4a 2003/2004"), QStringLiteral("Organisationsliste")}},
    };
    QCOMPARE(expected.size(), TKVGmPrint::ListNames().size());
    m_school->data().tbDaten().SetIndexName(QStringLiteral("ixKlasse"));
    for (const Expected &list : expected) {
        const QString file = dir.filePath(list.list + QStringLiteral(".pdf"));
        QString error;
        int pages = 0;
        QVERIFY2(TKVGmPrint::WritePdf(list.list, context(), file, QStringLiteral("Test"), error, &pages),
                 qPrintable(error));
        const QStringList texts = PdfPageTexts(file);
        QCOMPARE(texts.size(), pages);
        QCOMPARE(pages, list.pages);
        // KV_KEEP_LISTS=FOLDER keeps the files (the pictures in docs/screenshots/lists are made from them).
        if (!qEnvironmentVariableIsEmpty("KV_KEEP_LISTS"))
            QFile::copy(file, qEnvironmentVariable("KV_KEEP_LISTS") + QLatin1Char('/') + list.list + QStringLiteral(".pdf"));
        for (const QString &text : list.page1)
            QVERIFY2(texts.value(0).contains(text), qPrintable(list.list + QStringLiteral(": ") + texts.value(0)));
    }
}

QTEST_MAIN(TestClassLists)
#include "tst_classlists.moc"
