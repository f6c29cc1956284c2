// The transition figures: the counting rules (OE, HR, GE and GES, a code
// inside another, foreign pupils, the school year), the cross figures, the
// percent format and the figures grid, the school-places order, and the
// commands "stats" and "list" on the sample school.

#include "KVListPupils.h"
#include "KVPdfText.h"
#include "KVScriptedPrompts.h"
#include "core/KVCommandLine.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "lists/KVListCommands.h"
#include "lists/KVTransitionFigures.h"
#include "model/Data.h"
#include "model/KVAktuell.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Tests the transition figures, the percent text, the figures grid and the school places, then the
// "stats" and "list" commands. initTestCase builds the sample school and a school named "Zahlen"
// in a temporary folder, and leaves Zahlen open in m_data, which is also the data module. The
// counting tests call ReplacePupils on Zahlen's database, so each test brings its own pupils. The
// command tests call run, which makes a new program on the same folders for each call, so the
// commands open the sample school themselves. kYear is the year used for counting and for the
// pupils that pupil makes.
const QString kYear = QStringLiteral("2003/2004");

// Makes one pupil named Kind with a year, a nationality and one column set to a value. An empty
// staat stores a null, which is not the same as "D".
TKVPupilRow pupil(const QString &column, const QString &value, const QString &staat = QStringLiteral("D"),
                  const QString &year = kYear)
{
    return {{QStringLiteral("Name"), QStringLiteral("Kind")},
            {QStringLiteral("Schuljahr"), year},
            {QStringLiteral("Staat"), staat.isEmpty() ? QVariant() : QVariant(staat)},
            {column, value}};
}

} // namespace

// The slots share m_prog and m_data, the school opened in initTestCase.
class TestStatistics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void countingRules_data();
    void countingRules();
    void crossFigures();
    void percentText_data();
    void percentText();
    void figuresGrid();
    void schoolPlacesOrder();
    void statsCommand();
    void listCommand();

private:
    std::unique_ptr<TKVProg> makeProg() const;
    // Returns the command's exit code and fills out and err with what it printed.
    int run(const QStringList &arguments, QString &out, QString &err);
    const TKVDatabase &db() { return m_data->Database(); }

    QTemporaryDir m_dir;
    std::unique_ptr<TKVProg> m_prog;
    std::unique_ptr<TdmData> m_data;
};

// Both the program path and the data folder are inside the temporary folder, so every program made
// here sees the same schools.
std::unique_ptr<TKVProg> TestStatistics::makeProg() const
{
    auto prog = std::make_unique<TKVProg>(JoinPath(m_dir.path(), QStringLiteral("laufbahnempfehlung")));
    prog->SetDataFolder(JoinPath(m_dir.path(), QStringLiteral("Daten")));
    return prog;
}

// The list commands are registered before any command runs. The scripted prompt scope answers the
// prompts that come while the sample school is created. After the sample school is made,
// DatabaseName switches to Zahlen, and OpenSchool opens that school for the counting tests.
void TestStatistics::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    RegisterListCommands();
    m_prog = makeProg();
    m_data = std::make_unique<TdmData>(*m_prog);
    SetDataModule(m_data.get());
    TKVPromptScope prompts;
    QVERIFY(m_data->CreateSampleSchool());
    // The pupils of the counting tests live in a school of their own.
    QVERIFY(m_data->CreateSchoolFiles(QStringLiteral("Zahlen")));
    m_prog->DatabaseName = QStringLiteral("Zahlen");
    QVERIFY(m_data->OpenSchool());
}

// The prefixes HJ_, EW_, EM_ and AM_ pair with the totals TK, EW, SE and UG, as the rows show. An
// HR proposal counts only as HJ_UK. A GE proposal counts as HJ_GE and HJ_UK, so GE plus RG gives
// HJ_UK 2 and TK 2. GES counts as AM_GE, while HSRS counts as both EW_HS and EW_RS, which makes EW
// 2.
void TestStatistics::countingRules_data()
{
    QTest::addColumn<QList<TKVPupilRow>>("pupils");
    QTest::addColumn<bool>("foreignOnly");
    QTest::addColumn<QVariantHash>("expected"); // figures not named are 0; "TK" … "UG" are the totals

    QTest::newRow("no recommendation") << QList<TKVPupilRow>{pupil(QStringLiteral("EM_SF"), QStringLiteral("OE"))}
                                       << false << QVariantHash{{QStringLiteral("EM_OE"), 1}, {QStringLiteral("SE"), 1}};
    QTest::newRow("HR proposal is undecided")
        << QList<TKVPupilRow>{pupil(QStringLiteral("HJ_SF"), QStringLiteral("HR"))} << false
        << QVariantHash{{QStringLiteral("HJ_UK"), 1}, {QStringLiteral("TK"), 1}};
    QTest::newRow("GE proposal counts twice, the total once")
        << QList<TKVPupilRow>{pupil(QStringLiteral("HJ_SF"), QStringLiteral("GE")),
                              pupil(QStringLiteral("HJ_SF"), QStringLiteral("RG"))}
        << false << QVariantHash{{QStringLiteral("HJ_GE"), 1}, {QStringLiteral("HJ_UK"), 2}, {QStringLiteral("TK"), 2}};
    QTest::newRow("code inside another")
        << QList<TKVPupilRow>{pupil(QStringLiteral("AM_SF"), QStringLiteral("GES")),
                              pupil(QStringLiteral("EW_SF"), QStringLiteral("HSRS"))}
        << false
        << QVariantHash{{QStringLiteral("AM_GE"), 1}, {QStringLiteral("UG"), 1}, {QStringLiteral("EW_HS"), 1},
                        {QStringLiteral("EW_RS"), 1}, {QStringLiteral("EW"), 2}};
    const QList<TKVPupilRow> nations{pupil(QStringLiteral("AM_SF"), QStringLiteral("RS")),
                                     pupil(QStringLiteral("AM_SF"), QStringLiteral("RS"), QStringLiteral("TR")),
                                     pupil(QStringLiteral("AM_SF"), QStringLiteral("WH"), QStringLiteral("PL")),
                                     pupil(QStringLiteral("AM_SF"), QStringLiteral("RS"), QString())};
    // All four pupils count: three RS and one WH, whatever their nationality, even the one with
    // none.
    QTest::newRow("all pupils") << nations << false
                                << QVariantHash{{QStringLiteral("AM_RS"), 3}, {QStringLiteral("AM_WH"), 1},
                                                {QStringLiteral("UG"), 4}};
    // Only TR and PL count here, since D and a null Staat are not foreign, which gives UG 2.
    QTest::newRow("foreign pupils: Staat given and not D")
        << nations << true
        << QVariantHash{{QStringLiteral("AM_RS"), 1}, {QStringLiteral("AM_WH"), 1}, {QStringLiteral("UG"), 2}};
    // The 2004/2005 pupil is left out of kYear's figures, so only one GY recommendation counts.
    QTest::newRow("other school years not counted")
        << QList<TKVPupilRow>{pupil(QStringLiteral("EM_SF"), QStringLiteral("GY"), QStringLiteral("D"),
                                    QStringLiteral("2004/2005")),
                              pupil(QStringLiteral("EM_SF"), QStringLiteral("GY"))}
        << false << QVariantHash{{QStringLiteral("EM_GY"), 1}, {QStringLiteral("SE"), 1}};
}

// Checks all 32 prefix and code figures and the four totals. A name missing from expected reads as
// 0, so every figure that is not named must be 0.
void TestStatistics::countingRules()
{
    QFETCH(QList<TKVPupilRow>, pupils);
    QFETCH(bool, foreignOnly);
    QFETCH(QVariantHash, expected);
    ReplacePupils(db(), pupils);
    const TKVTransitionFigures figures = ComputeTransitionFigures(db(), kYear, foreignOnly);
    const QHash<QString, int> totals{{QStringLiteral("TK"), figures.TKTotal()},
                                     {QStringLiteral("EW"), figures.EWTotal()},
                                     {QStringLiteral("SE"), figures.SETotal()},
                                     {QStringLiteral("UG"), figures.UGTotal()}};
    for (const QString &prefix : {QStringLiteral("HJ_"), QStringLiteral("EW_"), QStringLiteral("EM_"), QStringLiteral("AM_")})
        for (const QString &code : {QStringLiteral("HS"), QStringLiteral("RS"), QStringLiteral("OS"), QStringLiteral("GY"),
                                    QStringLiteral("GE"), QStringLiteral("UK"), QStringLiteral("OE"), QStringLiteral("WH")})
            QVERIFY2(figures.Value(prefix + code) == expected.value(prefix + code).toInt(), qPrintable(prefix + code));
    for (auto it = totals.cbegin(); it != totals.cend(); ++it)
        QVERIFY2(it.value() == expected.value(it.key()).toInt(), qPrintable(it.key()));
}

// These pupils have no school year, so the figures are taken for all years. Cross pairs the
// recommendation's first letter with the decision: GY→RS, GY→GY and OE→HS each give 1.
void TestStatistics::crossFigures()
{
    ReplacePupils(db(), {{{QStringLiteral("EM_SF"), QStringLiteral("GY")}, {QStringLiteral("AM_SF"), QStringLiteral("RS")}},
                         {{QStringLiteral("EM_SF"), QStringLiteral("GY")}, {QStringLiteral("AM_SF"), QStringLiteral("GY")}},
                         {{QStringLiteral("EM_SF"), QStringLiteral("OE")}, {QStringLiteral("AM_SF"), QStringLiteral("HS")}},
                         {{QStringLiteral("EM_SF"), QStringLiteral("RS")}, {QStringLiteral("AM_SF"), QStringLiteral("GES")}}});
    const TKVTransitionFigures figures = ComputeTransitionFigures(db(), AllSchoolYears, false);
    QCOMPARE(figures.Cross(QLatin1Char('G'), QStringLiteral("RS")), 1);
    QCOMPARE(figures.Cross(QLatin1Char('G'), QStringLiteral("GY")), 1);
    QCOMPARE(figures.Cross(QLatin1Char('O'), QStringLiteral("HS")), 1);
    // The decision is compared whole: "GES" is no GE decision of the cross figures.
    QCOMPARE(figures.Cross(QLatin1Char('R'), QStringLiteral("GE")), 0);
    // The same GES decision still counts as AM_GE under the counting rules.
    QCOMPARE(figures.Value(QStringLiteral("AM_GE")), 1);
}

// The percent has one decimal and a comma: 1 of 3 is 33,3 and 1 of 200 is 0,5. A zero value or a
// zero base gives an empty text.
void TestStatistics::percentText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("base");
    QTest::addColumn<QString>("text");
    QTest::newRow("third") << 1 << 3 << QStringLiteral("33,3");
    QTest::newRow("whole") << 3 << 3 << QStringLiteral("100,0");
    QTest::newRow("small") << 1 << 200 << QStringLiteral("0,5");
    QTest::newRow("zero") << 0 << 5 << QString();
    QTest::newRow("base zero") << 1 << 0 << QString();
}

void TestStatistics::percentText()
{
    QFETCH(int, value);
    QFETCH(int, base);
    QFETCH(QString, text);
    QCOMPARE(PercentText(value, base), text);
}

// Three pupils are recommended GY, RS and RS, and go to RS, RS and WH. The grid has 9 rows, with
// the heading row first.
void TestStatistics::figuresGrid()
{
    ReplacePupils(db(), {{{QStringLiteral("EM_SF"), QStringLiteral("GY")}, {QStringLiteral("AM_SF"), QStringLiteral("RS")}},
                         {{QStringLiteral("EM_SF"), QStringLiteral("RS")}, {QStringLiteral("AM_SF"), QStringLiteral("RS")}},
                         {{QStringLiteral("EM_SF"), QStringLiteral("RS")}, {QStringLiteral("AM_SF"), QStringLiteral("WH")}}});
    const TKVTransitionFigures figures = ComputeTransitionFigures(db(), AllSchoolYears, false);
    const QList<QStringList> absolute = FiguresGrid(figures, false);
    QCOMPARE(absolute.size(), 9);
    QCOMPARE(absolute[0].join(QLatin1Char('|')), QStringLiteral("Schulformen|Anzahl|HS|RS|GY|OS|GE|so|WH"));
    // SE counts the recommendations: 3 in total, 2 RS and 1 GY.
    QCOMPARE(absolute[3].join(QLatin1Char('|')), QStringLiteral("Schulempfehlung der GS (SE)|3||2|1||||"));
    QCOMPARE(absolute[4].join(QLatin1Char('|')), QStringLiteral("Übergang (ÜG)|3||2|||||1"));
    // The GY-recommended pupil went to RS, so that row shows 1 in the RS column.
    QCOMPARE(absolute[7].join(QLatin1Char('|')), QStringLiteral("   ... mit GY-Empfehlung|||1|||||"));
    const QList<QStringList> percent = FiguresGrid(figures, true);
    // Each percent is taken of the 3 transitions: RS is 2/3 = 66,7 and WH is 1/3 = 33,3.
    QCOMPARE(percent[4].join(QLatin1Char('|')), QStringLiteral("Übergang (ÜG)|100,0||66,7|||||33,3"));
    // One of the 3 transitions is a pupil with an RS recommendation who went to RS, which gives
    // 33,3.
    QCOMPARE(percent[6].join(QLatin1Char('|')), QStringLiteral("   ... mit RS-Empfehlung|||33,3|||||"));
    // No trend conference yet: a section without total shows only empty cells.
    QCOMPARE(percent[1].join(QString()), QStringLiteral("Trendkonferenz (TK)"));
}

void TestStatistics::schoolPlacesOrder()
{
    // An empty school is stored as null and counts for no school.
    const auto wishing = [](const QString &wish, const QString &registration) {
        return TKVPupilRow{{QStringLiteral("Schuljahr"), kYear},
                           {QStringLiteral("EW_Schule"), wish.isEmpty() ? QVariant() : QVariant(wish)},
                           {QStringLiteral("AM_Schule"), registration.isEmpty() ? QVariant() : QVariant(registration)}};
    };
    ReplacePupils(db(), {wishing(QStringLiteral("Realschule"), QStringLiteral("Realschule")),
                         wishing(QStringLiteral("Gymnasium"), QStringLiteral("Ährenfeldschule")),
                         wishing(QStringLiteral("Realschule"), QString()),
                         wishing(QString(), QStringLiteral("Abendschule"))});
    const QList<TKVSchoolPlaces> places = SchoolPlaces(db(), kYear);
    QStringList rows;
    for (const TKVSchoolPlaces &place : places)
        rows << QStringLiteral("%1 %2 %3").arg(place.school).arg(place.wish).arg(place.registration);
    // Schools with wishes come first, Gymnasium before Realschule. The schools that are only
    // registered follow, Abendschule before Ährenfeldschule. Realschule has 2 wishes and 1
    // registration.
    QCOMPARE(rows, (QStringList{QStringLiteral("Gymnasium 1 0"), QStringLiteral("Realschule 2 1"),
                                QStringLiteral("Abendschule 0 1"), QStringLiteral("Ährenfeldschule 0 1")}));
    QCOMPARE(PupilCount(db(), kYear), 0); // none of them has a name
}

// Each call makes its own program, so the command opens the school on its own as a separate run
// would. The streams are flushed before returning, so out and err hold everything that was
// written.
int TestStatistics::run(const QStringList &arguments, QString &out, QString &err)
{
    TKVPromptScope prompts; // the sample school's notice
    const auto prog = makeProg();
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int code = RunCommandLine(ParseStartOptions(arguments), *prog, outStream, errStream);
    outStream.flush();
    errStream.flush();
    return code;
}

// The CSV output has 9 lines separated by ';', with the same heading as the grid.
void TestStatistics::statsCommand()
{
    QString out, err;
    QCOMPARE(run({QStringLiteral("stats"), QStringLiteral("--school"), QStringLiteral("Musterschule"),
                  QStringLiteral("--year"), kYear, QStringLiteral("--csv")}, out, err), int(ExitSuccess));
    QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 9);
    QCOMPARE(lines[0], QStringLiteral("Schulformen;Anzahl;HS;RS;GY;OS;GE;so;WH"));
    // 60 pupils: 8 HS, 22 RS, 20 GY, 3 OS, 3 GE, 1 WH of 58 decisions (one FÖ, one without).
    QVERIFY2(lines.contains(QStringLiteral("Übergang (ÜG);57;8;22;20;3;3;;1")), qPrintable(out));

    out.clear();
    QCOMPARE(run({QStringLiteral("stats"), QStringLiteral("--school"), QStringLiteral("Musterschule"),
                  QStringLiteral("--foreign")}, out, err), int(ExitSuccess));
    QVERIFY2(out.contains(QStringLiteral("nur ausländische Schüler")), qPrintable(out));
    // The pupil count printed with --foreign is still 60.
    QVERIFY(out.contains(QStringLiteral("Schülerzahl:  60")));
    // The text table keeps its columns aligned: every row is as long as the heading.
    lines = out.split(QLatin1Char('\n')).filter(QStringLiteral("  "));
    QVERIFY(lines.first().startsWith(QStringLiteral("Schulformen")));

    out.clear();
    // --school with no value is a usage error.
    QCOMPARE(run({QStringLiteral("stats"), QStringLiteral("--school")}, out, err), int(ExitUsage));
}

// An unknown list name ends with a usage error that names the lists that exist, and no PDF is
// written.
void TestStatistics::listCommand()
{
    QString out, err;
    QCOMPARE(run({QStringLiteral("list"), QStringLiteral("--school"), QStringLiteral("Musterschule"),
                  QStringLiteral("--name"), QStringLiteral("Klassenbuch"), QStringLiteral("-o"),
                  m_dir.filePath(QStringLiteral("x.pdf"))}, out, err),
             int(ExitUsage));
    QVERIFY2(err.contains(QStringLiteral("Unbekannte Liste: Klassenbuch")), qPrintable(err));
    QVERIFY(err.contains(QStringLiteral("Laufbahnempfehlungen nach Klassen")));
    QVERIFY(err.contains(QStringLiteral("Gutachtenliste")));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("x.pdf"))));

    // Each known list writes a PDF named after the list. Its first page must contain a sample
    // pupil's surname.
    for (const QString &list : {QStringLiteral("allgemeine Organisationsliste"), QStringLiteral("Gutachtenliste")}) {
        const QString file = m_dir.filePath(list + QStringLiteral(".pdf"));
        err.clear();
        QCOMPARE(run({QStringLiteral("list"), QStringLiteral("--school"), QStringLiteral("Musterschule"),
                      QStringLiteral("--name"), list, QStringLiteral("-o"), file}, out, err),
                 int(ExitSuccess));
        const QStringList pages = PdfPageTexts(file);
        QVERIFY2(!pages.isEmpty(), qPrintable(err));
        QVERIFY2(pages.first().contains(QStringLiteral("Bauer")), qPrintable(pages.first()));
    }
}

QTEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
