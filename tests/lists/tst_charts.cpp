// The charts of the transition figures: their data against the figures on
// the sample school and on a school of several years (an empty year, a year
// of one school form, "<alle>", a year not stored, foreign pupils), and the
// command "stats --chart" writing PNG, SVG and PDF files.

#include "KVListPupils.h"
#include "KVPdfText.h"
#include "KVScriptedPrompts.h"
#include "core/KVCommandLine.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "lists/KVListCommands.h"
#include "lists/KVListContext.h"
#include "lists/KVTransitionCharts.h"
#include "lists/TKVGmPrint.h"
#include "lists/fUebersicht.h"
#include "lists/widgets/KVChartPanel.h"
#include "lists/fListPrintouts.h"
#include "model/Data.h"
#include "model/KVAktuell.h"
#include "model/kvSchule.h"

#include <QChartView>
#include <QImage>
#include <QRadioButton>
#include <QTabWidget>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList kForms{QStringLiteral("HS"), QStringLiteral("RS"), QStringLiteral("OS"), QStringLiteral("GY"),
                         QStringLiteral("GE")};

TKVPupilRow pupil(const QString &year, const QString &staat, const QString &tk, const QString &ew, const QString &em,
                  const QString &am)
{
    return {{QStringLiteral("Name"), QStringLiteral("Kind")},
            {QStringLiteral("Schuljahr"), year.isEmpty() ? QVariant() : QVariant(year)},
            {QStringLiteral("Staat"), staat},
            {QStringLiteral("HJ_SF"), tk},
            {QStringLiteral("EW_SF"), ew},
            {QStringLiteral("EM_SF"), em},
            {QStringLiteral("AM_SF"), am}};
}

// Five school years: all forms with one foreign pupil, one form only, no
// stages at all, two and one pupils; and one pupil without a school year.
QList<TKVPupilRow> generatedSchool()
{
    const QString d = QStringLiteral("D");
    return {
        pupil(QStringLiteral("2010/2011"), d, QStringLiteral("HS"), QStringLiteral("HS"), QStringLiteral("HS"), QStringLiteral("HS")),
        pupil(QStringLiteral("2010/2011"), d, QStringLiteral("RS"), QStringLiteral("RS"), QStringLiteral("GY"), QStringLiteral("RS")),
        pupil(QStringLiteral("2010/2011"), d, QStringLiteral("GY"), QStringLiteral("GY"), QStringLiteral("GY"), QStringLiteral("GY")),
        pupil(QStringLiteral("2010/2011"), QStringLiteral("TR"), QStringLiteral("HR"), QStringLiteral("RS"), QStringLiteral("RS"), QStringLiteral("GY")),
        pupil(QStringLiteral("2010/2011"), d, QStringLiteral("OS"), QStringLiteral("OS"), QStringLiteral("OE"), QStringLiteral("OS")),
        pupil(QStringLiteral("2010/2011"), d, QStringLiteral("GE"), QStringLiteral("GE"), QStringLiteral("OE"), QStringLiteral("WH")),
        pupil(QStringLiteral("2011/2012"), d, QStringLiteral("GY"), QStringLiteral("GY"), QStringLiteral("GY"), QStringLiteral("GY")),
        pupil(QStringLiteral("2011/2012"), d, QStringLiteral("GY"), QStringLiteral("GY"), QStringLiteral("GY"), QStringLiteral("GY")),
        pupil(QStringLiteral("2011/2012"), d, QStringLiteral("GY"), QStringLiteral("GY"), QStringLiteral("GY"), QStringLiteral("GY")),
        pupil(QStringLiteral("2012/2013"), d, QString(), QString(), QString(), QString()),
        pupil(QStringLiteral("2012/2013"), d, QString(), QString(), QString(), QString()),
        pupil(QStringLiteral("2013/2014"), QStringLiteral("PL"), QStringLiteral("RS"), QStringLiteral("RS"), QStringLiteral("RS"), QStringLiteral("RS")),
        pupil(QStringLiteral("2013/2014"), d, QStringLiteral("HS"), QStringLiteral("RS"), QStringLiteral("HS"), QStringLiteral("RS")),
        pupil(QStringLiteral("2014/2015"), d, QStringLiteral("GE"), QStringLiteral("GE"), QStringLiteral("GY"), QStringLiteral("GE")),
        pupil(QString(), d, QStringLiteral("GY"), QStringLiteral("GY"), QStringLiteral("GY"), QStringLiteral("GY")),
    };
}

QList<double> doubles(std::initializer_list<double> values)
{
    return QList<double>(values);
}

} // namespace

class TestCharts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void chartsEqualFigures_data();
    void chartsEqualFigures();
    void sampleSchoolCharts();
    void severalYears();
    void chartCommand();
    void chartCommandErrors_data();
    void chartCommandErrors();
    void screenshots();

private:
    std::unique_ptr<TKVProg> makeProg() const;
    int run(const QStringList &arguments, QString &out, QString &err);
    const TKVDatabase &school(const QString &name);

    QTemporaryDir m_dir;
    std::unique_ptr<TKVProg> m_prog;
    std::unique_ptr<TdmData> m_sample;
    std::unique_ptr<TdmData> m_generated;
};

std::unique_ptr<TKVProg> TestCharts::makeProg() const
{
    auto prog = std::make_unique<TKVProg>(JoinPath(m_dir.path(), QStringLiteral("laufbahnempfehlung")));
    prog->SetDataFolder(JoinPath(m_dir.path(), QStringLiteral("Daten")));
    return prog;
}

void TestCharts::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    RegisterListCommands();
    RegisterListPrintouts();
    m_prog = makeProg();
    TKVPromptScope prompts;
    m_sample = std::make_unique<TdmData>(*m_prog);
    QVERIFY(m_sample->CreateSampleSchool());
    m_prog->DatabaseName = QStringLiteral("Musterschule");
    QVERIFY(m_sample->OpenSchool());
    m_generated = std::make_unique<TdmData>(*m_prog);
    QVERIFY(m_generated->CreateSchoolFiles(QStringLiteral("Jahre")));
    m_prog->DatabaseName = QStringLiteral("Jahre");
    QVERIFY(m_generated->OpenSchool());
    ReplacePupils(m_generated->Database(), generatedSchool());
}

const TKVDatabase &TestCharts::school(const QString &name)
{
    return (name == QLatin1String("Musterschule") ? m_sample : m_generated)->Database();
}

void TestCharts::chartsEqualFigures_data()
{
    QTest::addColumn<QString>("school");
    QTest::addColumn<QString>("year");
    QTest::addColumn<bool>("foreignOnly");
    QTest::newRow("sample school") << "Musterschule" << "2003/2004" << false;
    QTest::newRow("sample school, foreign pupils") << "Musterschule" << "2003/2004" << true;
    QTest::newRow("all school forms") << "Jahre" << "2010/2011" << false;
    QTest::newRow("all school forms, foreign pupils") << "Jahre" << "2010/2011" << true;
    QTest::newRow("one school form only") << "Jahre" << "2011/2012" << false;
    QTest::newRow("empty year") << "Jahre" << "2012/2013" << false;
    QTest::newRow("<alle>") << "Jahre" << AllSchoolYears << false;
    QTest::newRow("year not stored") << "Jahre" << "2099/2100" << false;
}

// Every bar and point against ComputeTransitionFigures, named figure by figure.
void TestCharts::chartsEqualFigures()
{
    QFETCH(QString, school);
    QFETCH(QString, year);
    QFETCH(bool, foreignOnly);
    const TKVDatabase &db = this->school(school);
    const TKVTransitionCharts charts = TKVTransitionCharts::Load(db, year, foreignOnly);
    const TKVTransitionFigures figures = ComputeTransitionFigures(db, year, foreignOnly);

    const TKVChartData stages = charts.Chart(TKVChartKind::Stages);
    QCOMPARE(stages.categories, kForms + QStringList{QStringLiteral("sonstige")});
    struct Stage
    {
        QString prefix;
        QString other;
        int total;
    };
    const QList<Stage> stageFigures{{QStringLiteral("HJ_"), QStringLiteral("HJ_UK"), figures.TKTotal()},
                                    {QStringLiteral("EW_"), QString(), figures.EWTotal()},
                                    {QStringLiteral("EM_"), QStringLiteral("EM_OE"), figures.SETotal()},
                                    {QStringLiteral("AM_"), QStringLiteral("AM_WH"), figures.UGTotal()}};
    QCOMPARE(stages.series.size(), stageFigures.size());
    for (int s = 0; s < stageFigures.size(); ++s) {
        const TKVChartSeries &series = stages.series[s];
        for (int f = 0; f < stages.categories.size(); ++f) {
            const QString name = f < kForms.size() ? stageFigures[s].prefix + kForms[f] : stageFigures[s].other;
            const int count = figures.Value(name);
            QVERIFY2(series.values[f] == count, qPrintable(series.name + QLatin1Char(' ') + name));
            const QString label = count > 0 ? QStringLiteral("%1 (%2 %)").arg(count).arg(PercentText(count, stageFigures[s].total))
                                            : QString();
            QCOMPARE(series.labels[f], label);
        }
    }

    const TKVChartData recommendation = charts.Chart(TKVChartKind::Recommendation);
    const QString letters = QStringLiteral("HRGO");
    QCOMPARE(recommendation.series.size(), kForms.size());
    for (int f = 0; f < kForms.size(); ++f)
        for (int r = 0; r < letters.size(); ++r)
            QVERIFY2(recommendation.series[f].values[r] == figures.Cross(letters[r], kForms[f]),
                     qPrintable(QString(letters[r]) + kForms[f]));

    const TKVChartData history = charts.Chart(TKVChartKind::History);
    const QStringList storedYears = (school == QLatin1String("Musterschule") ? m_sample : m_generated)->StoredSchoolYears();
    QStringList years = storedYears.filter(QRegularExpression(QStringLiteral(".")));
    years.sort();
    QCOMPARE(history.categories.size(), years.size());
    for (int y = 0; y < years.size(); ++y) {
        QVERIFY(history.categories[y].startsWith(years[y] + QLatin1Char('\n')));
        const TKVTransitionFigures ofYear = ComputeTransitionFigures(db, years[y], foreignOnly);
        for (int f = 0; f < kForms.size(); ++f) {
            const int total = ofYear.UGTotal();
            const double share = total > 0 ? 100.0 * ofYear.Value(QStringLiteral("AM_") + kForms[f]) / total : 0;
            QVERIFY2(qFuzzyCompare(1 + history.series[f].values[y], 1 + share), qPrintable(years[y] + kForms[f]));
        }
    }
}

void TestCharts::sampleSchoolCharts()
{
    const TKVTransitionCharts charts = TKVTransitionCharts::Load(school(QStringLiteral("Musterschule")),
                                                                 QStringLiteral("2003/2004"), false);
    const TKVChartData stages = charts.Chart(TKVChartKind::Stages);
    QCOMPARE(stages.title, QStringLiteral("Schülerzahlen nach Schulformen, Schuljahr 2003/2004"));
    // 57 decisions: 8 HS, 22 RS, 3 OS, 20 GY, 3 GE and one repeater.
    QCOMPARE(stages.series[3].name, QStringLiteral("Übergang (ÜG)"));
    QCOMPARE(stages.series[3].values, doubles({8, 22, 3, 20, 3, 1}));
    QCOMPARE(stages.series[3].labels[1], QStringLiteral("22 (38,6 %)"));
    const TKVChartData history = charts.Chart(TKVChartKind::History);
    QCOMPARE(history.categories, QStringList{QStringLiteral("2003/2004\n60 Schüler")});
    QCOMPARE(history.title, QStringLiteral("Verlauf"));
}

void TestCharts::severalYears()
{
    const TKVDatabase &db = school(QStringLiteral("Jahre"));
    const TKVTransitionCharts charts = TKVTransitionCharts::Load(db, QStringLiteral("2010/2011"), false);
    QCOMPARE(charts.Chart(TKVChartKind::Recommendation).categories,
             (QStringList{QStringLiteral("HS-Empfehlung\ngefolgt: 1 von 1\n(100,0 %)"),
                          QStringLiteral("RS-Empfehlung\ngefolgt: 0 von 1"),
                          QStringLiteral("GY-Empfehlung\ngefolgt: 1 von 2\n(50,0 %)"),
                          QStringLiteral("ohne Empfehlung\n1 Schüler")}));
    // The pupil without a school year belongs to no year.
    const TKVChartData history = charts.Chart(TKVChartKind::History);
    QCOMPARE(history.categories,
             (QStringList{QStringLiteral("2010/2011\n6 Schüler"), QStringLiteral("2011/2012\n3 Schüler"),
                          QStringLiteral("2012/2013\n2 Schüler"), QStringLiteral("2013/2014\n2 Schüler"),
                          QStringLiteral("2014/2015\n1 Schüler")}));
    QCOMPARE(history.series[3].values, doubles({100.0 / 3, 100, 0, 0, 0})); // GY
    QCOMPARE(history.series[1].values, doubles({100.0 / 6, 0, 0, 100, 0})); // RS
    QCOMPARE(history.series[5].name, QStringLiteral("Wiederholer"));

    // Foreign pupils only: every year stays, with its foreign pupils.
    const TKVChartData foreign =
        TKVTransitionCharts::Load(db, QStringLiteral("2013/2014"), true).Chart(TKVChartKind::History);
    QCOMPARE(foreign.title, QStringLiteral("Verlauf (nur ausländische Schüler)"));
    QCOMPARE(foreign.categories,
             (QStringList{QStringLiteral("2010/2011\n1 Schüler"), QStringLiteral("2011/2012\n0 Schüler"),
                          QStringLiteral("2012/2013\n0 Schüler"), QStringLiteral("2013/2014\n1 Schüler"),
                          QStringLiteral("2014/2015\n0 Schüler")}));
    QCOMPARE(foreign.series[1].values, doubles({0, 0, 0, 100, 0}));
}

int TestCharts::run(const QStringList &arguments, QString &out, QString &err)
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

void TestCharts::chartCommand()
{
    const QStringList school{QStringLiteral("stats"), QStringLiteral("--school"), QStringLiteral("Musterschule"),
                             QStringLiteral("--year"), QStringLiteral("2003/2004")};
    QString out, err;
    const QString png = m_dir.filePath(QStringLiteral("stufen.png"));
    QCOMPARE(run(school + QStringList{QStringLiteral("--chart"), QStringLiteral("stages"), QStringLiteral("-o"), png,
                                      QStringLiteral("--size"), QStringLiteral("640x480")},
                 out, err),
             int(ExitSuccess));
    QVERIFY2(out.contains(QStringLiteral("Diagramm: ")), qPrintable(out + err));
    const QImage image(png);
    QCOMPARE(image.size(), QSize(640, 480));
    // Drawn, not blank: the bars of the first stage are in its blue.
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            blue += image.pixelColor(x, y) == QColor(0x00, 0x72, 0xB2);
    QVERIFY2(blue > 500, qPrintable(QString::number(blue)));

    const QString svg = m_dir.filePath(QStringLiteral("verlauf.svg"));
    QCOMPARE(run(school + QStringList{QStringLiteral("--chart"), QStringLiteral("history"), QStringLiteral("-o"), svg},
                 out, err),
             int(ExitSuccess));
    QFile svgFile(svg);
    QVERIFY(svgFile.open(QIODevice::ReadOnly));
    const QByteArray svgText = svgFile.readAll();
    QVERIFY(svgText.contains("<svg"));
    QVERIFY(svgText.contains("<title>Verlauf</title>"));
    QVERIFY(svgText.contains("2003/2004"));

    const QString pdf = m_dir.filePath(QStringLiteral("empfehlung.pdf"));
    QCOMPARE(run(school + QStringList{QStringLiteral("--foreign"), QStringLiteral("--chart"),
                                      QStringLiteral("recommendation"), QStringLiteral("-o"), pdf},
                 out, err),
             int(ExitSuccess));
    const QStringList pages = PdfPageTexts(pdf);
    QCOMPARE(pages.size(), 1);
    QVERIFY2(pages.first().contains(QStringLiteral("Empfehlung und Übergang, Schuljahr 2003/2004 (nur ausländische Schüler)")),
             qPrintable(pages.first()));
}

void TestCharts::chartCommandErrors_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("file"); // must not be written
    const QString png = QStringLiteral("bild.png");
    QTest::newRow("unknown chart") << QStringList{"--chart", "pie", "-o", png} << int(ExitUsage)
                                   << "Unbekanntes Diagramm: pie" << png;
    QTest::newRow("no file") << QStringList{"--chart", "stages"} << int(ExitUsage) << "mit -o angegeben" << QString();
    QTest::newRow("file without chart") << QStringList{"-o", png} << int(ExitUsage) << "nur mit --chart" << png;
    QTest::newRow("chart and csv") << QStringList{"--csv", "--chart", "stages", "-o", png} << int(ExitUsage)
                                   << "schließen sich aus" << png;
    for (const char *size : {"20x20", "12000x800", "800", "axb"})
        QTest::newRow(qPrintable(QStringLiteral("size %1").arg(QLatin1String(size))))
            << QStringList{"--chart", "stages", "-o", png, "--size", size} << int(ExitUsage) << "BREITExHÖHE" << png;
    QTest::newRow("unknown format") << QStringList{"--chart", "stages", "-o", "bild.gif"} << int(ExitFailure)
                                    << ".png, .svg oder .pdf" << "bild.gif";
    QTest::newRow("in a school's folder") << QStringList{"--chart", "stages", "-o", "Daten/Musterschule/bild.png"}
                                          << int(ExitFailure) << "im Ordner der Schuldatenbank"
                                          << "Daten/Musterschule/bild.png";
}

void TestCharts::chartCommandErrors()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(QString, file);
    for (QString &option : options)
        if (option.contains(QLatin1Char('.')))
            option = m_dir.filePath(option);
    QString out, err;
    QCOMPARE(run(QStringList{QStringLiteral("stats"), QStringLiteral("--school"), QStringLiteral("Musterschule")} + options,
                 out, err),
             exitCode);
    QVERIFY2(err.contains(message), qPrintable(err));
    if (!file.isEmpty())
        QVERIFY(!QFile::exists(m_dir.filePath(file)));
}

// KV_SCREENSHOT_CHARTS=FOLDER keeps pictures of the window's charts and the
// chart page for the sample school and for a school of five years of 60
// pupils each (docs/screenshots/lists).
void TestCharts::screenshots()
{
    const QString folder = qEnvironmentVariable("KV_SCREENSHOT_CHARTS");
    if (folder.isEmpty())
        QSKIP("KV_SCREENSHOT_CHARTS not set");
    // Fewer pupils choose the HS year by year, more the GY.
    QList<TKVPupilRow> pupils;
    const QStringList forms{QStringLiteral("HS"), QStringLiteral("RS"), QStringLiteral("OS"), QStringLiteral("GY"),
                            QStringLiteral("GE")};
    for (int year = 0; year < 5; ++year) {
        const QString schoolYear = QStringLiteral("%1/%2").arg(2010 + year).arg(2011 + year);
        for (int i = 0; i < 60; ++i) {
            const int weights[] = {12 - 2 * year, 20, 8, 14 + 2 * year, 6};
            int pick = (i * 37 + year * 11) % 60;
            int form = 0;
            while (form < 4 && pick >= weights[form]) {
                pick -= weights[form];
                ++form;
            }
            const QString recommended = forms[form];
            const QString chosen = i % 7 == 0 ? forms[std::min(form + 1, 4)] : recommended;
            pupils << pupil(schoolYear, i % 6 == 0 ? QStringLiteral("TR") : QStringLiteral("D"), recommended, chosen,
                            i % 11 == 0 ? QStringLiteral("OE") : recommended, i == 59 ? QStringLiteral("WH") : chosen);
        }
    }
    ReplacePupils(m_generated->Database(), pupils);
    const QList<std::pair<TdmData *, QString>> schools{{m_sample.get(), QStringLiteral("musterschule")},
                                                       {m_generated.get(), QStringLiteral("fuenf-jahre")}};
    for (const auto &[data, name] : schools) {
        KVAktuell().Schuljahr = data == m_sample.get() ? QStringLiteral("2003/2004") : QStringLiteral("2014/2015");
        TfrmUebersicht window(*data);
        window.show();
        auto *panel = window.findChild<TKVChartPanel *>();
        window.findChild<QTabWidget *>(QStringLiteral("tcUebersicht"))->setCurrentWidget(panel);
        auto *tabs = panel->findChild<QTabWidget *>(QStringLiteral("tcDiagramme"));
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            QTest::qWait(100);
            QVERIFY(window.grab().save(folder + QStringLiteral("/diagramm-%1-%2.png").arg(name).arg(tab + 1)));
        }
        QString error;
        QVERIFY2(TKVGmPrint::WritePdf(QStringLiteral("Übergangsdiagramme"),
                                      {data->Database(), KVAktuell().Schuljahr, KVSchule()},
                                      folder + QStringLiteral("/uebergangsdiagramme-%1.pdf").arg(name),
                                      QStringLiteral("Test"), error),
                 qPrintable(error));
    }
}

QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
