// The list windows on the sample school: the preview (thumbnails, page
// buttons, status text, zoom steps, one page without thumbnails), the
// statistics window (absolute and percent, foreign pupils, the school places,
// the charts with copy, save and print), the chart page through the preview
// and the print chooser offering the lists.

#include "KVModalDialogs.h"
#include "KVPdfText.h"
#include "KVSampleSchoolFixture.h"
#include "KVScriptedPrompts.h"
#include "forms/fDBPrint.h"
#include "lists/KVListContext.h"
#include "lists/KVPageCanvas.h"
#include "lists/KVTransitionCharts.h"
#include "lists/TKVGmPrint.h"
#include "lists/fKVGmPreview.h"
#include "lists/fListPrintouts.h"
#include "lists/fUebersicht.h"
#include "lists/widgets/KVChartPanel.h"
#include "lists/widgets/KVPageView.h"
#include "lists/widgets/KVTransitionChart.h"
#include "model/Data.h"
#include "model/KVAktuell.h"
#include "model/kvSchule.h"

#include <QAbstractItemModel>
#include <QChartView>
#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

class TestListWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void previewOfSeveralPages();
    void previewOfOnePage();
    void statisticsWindow();
    void statisticsCharts();
    void chartPageThroughPreview();
    void chooserOffersTheLists();

private:
    TKVSampleSchoolFixture m_school;
};

void TestListWindows::initTestCase()
{
    QVERIFY(m_school.Open());
    KVAktuell().Schuljahr = QStringLiteral("2003/2004");
    RegisterListPrintouts();
}

void TestListWindows::previewOfSeveralPages()
{
    TKVPageCanvas canvas;
    TKVGmPrint::Build(QStringLiteral("Laufbahnempfehlungen nach Klassen"), canvas,
                      {m_school.data().Database(), KVAktuell().Schuljahr, KVSchule()});
    TfrmKVGmPreview preview(canvas, QStringLiteral("Laufbahnempfehlungen nach Klassen"), QStringLiteral("Druckvorschau"));
    preview.show();
    auto *thumbnails = preview.findChild<QListWidget *>(QStringLiteral("lwThumbnails"));
    auto *status = preview.findChild<QLabel *>(QStringLiteral("lbPanel1"));
    QVERIFY(thumbnails->isVisible());
    QCOMPARE(thumbnails->count(), 3);
    QCOMPARE(thumbnails->item(2)->text(), QStringLiteral("Seite 3"));
    QCOMPARE(status->text(), QStringLiteral("Seite 1 von 3"));
    QCOMPARE(preview.findChild<QLabel *>(QStringLiteral("lbPanel2"))->text(),
             QStringLiteral(" Laufbahnempfehlungen nach Klassen"));

    preview.findChild<QPushButton *>(QStringLiteral("btNaechste"))->click();
    QCOMPARE(status->text(), QStringLiteral("Seite 2 von 3"));
    QCOMPARE(thumbnails->currentRow(), 1);
    thumbnails->setCurrentRow(2);
    QCOMPARE(preview.CurrentPage(), 3);
    preview.findChild<QPushButton *>(QStringLiteral("btNaechste"))->click();
    QCOMPARE(preview.CurrentPage(), 3); // stays on the last page

    auto *page = preview.findChild<TKVPageView *>();
    preview.SetZoom(100);
    QTest::mouseClick(page, Qt::LeftButton);
    QCOMPARE(preview.Zoom(), 120.0);
    QTest::mouseClick(page, Qt::RightButton);
    QCOMPARE(preview.Zoom(), 80.0);
    preview.SetZoom(800);
    QTest::mouseClick(page, Qt::LeftButton);
    QCOMPARE(preview.Zoom(), 800.0); // the largest step
    preview.findChild<QPushButton *>(QStringLiteral("btZoom100"))->click();
    QCOMPARE(page->width(), qRound(21.0 * page->logicalDpiX() / 2.54));
    preview.ZoomWholePage();
    QVERIFY(page->height() <= preview.findChild<QWidget *>(QStringLiteral("saSeite"))->height());

    // KV_SCREENSHOT=FILE keeps a picture of the window (docs/screenshots).
    if (!qEnvironmentVariableIsEmpty("KV_SCREENSHOT")) {
        preview.resize(1200, 800);
        preview.ShowPage(1);
        preview.ZoomToPageWidth();
        QTest::qWait(200);
        QVERIFY(preview.grab().save(qEnvironmentVariable("KV_SCREENSHOT")));
    }
}

void TestListWindows::previewOfOnePage()
{
    TKVPageCanvas canvas;
    TKVGmPrint::Build(QStringLiteral("kein Name"), canvas, {m_school.data().Database(), KVAktuell().Schuljahr, KVSchule()});
    QCOMPARE(canvas.PageCount(), 1);
    TfrmKVGmPreview preview(canvas, QStringLiteral("kein Name"), QStringLiteral("Druckvorschau"));
    preview.show();
    QVERIFY(!preview.findChild<QListWidget *>(QStringLiteral("lwThumbnails"))->isVisible());
    QVERIFY(!preview.findChild<QPushButton *>(QStringLiteral("btVorherige"))->isEnabled());
    QVERIFY(!preview.findChild<QPushButton *>(QStringLiteral("btNaechste"))->isEnabled());
    QCOMPARE(preview.findChild<QLabel *>(QStringLiteral("lbPanel1"))->text(), QStringLiteral("Seite 1 von 1"));
}

void TestListWindows::statisticsWindow()
{
    TfrmUebersicht window(m_school.data());
    const QAbstractItemModel *figures = window.findChild<QTableView *>(QStringLiteral("sgZahlen"))->model();
    const auto row = [figures](int r) {
        QStringList cells;
        for (int c = 0; c < figures->columnCount(); ++c)
            cells << figures->index(r, c).data().toString();
        return cells.join(QLatin1Char('|'));
    };
    QCOMPARE(row(4), QStringLiteral("Übergang (ÜG)|57|8|22|20|3|3||1"));
    window.findChild<QRadioButton *>(QStringLiteral("rbProzent"))->setChecked(true);
    QCOMPARE(row(4), QStringLiteral("Übergang (ÜG)|100,0|14,0|38,6|35,1|5,3|5,3||1,8"));
    window.findChild<QRadioButton *>(QStringLiteral("rbAuslaender"))->setChecked(true);
    QVERIFY(row(4).startsWith(QStringLiteral("Übergang (ÜG)|100,0|")));
    window.findChild<QRadioButton *>(QStringLiteral("rbAbsolut"))->setChecked(true);
    QVERIFY(row(4).startsWith(QStringLiteral("Übergang (ÜG)|6|")));

    const auto *places = window.findChild<QTableWidget *>(QStringLiteral("sgPlaetze"));
    QCOMPARE(places->item(0, 0)->text(), QStringLiteral("Förderschule Musterhausen"));
    QCOMPARE(places->item(places->rowCount() - 1, 0)->text(), QStringLiteral("Grundschule Musterhausen"));
    QCOMPARE(places->item(places->rowCount() - 1, 1)->text(), QStringLiteral("0"));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lbSchuelerzahl"))->text(), QStringLiteral("Schülerzahl:  60"));
}

void TestListWindows::statisticsCharts()
{
    TfrmUebersicht window(m_school.data());
    window.show();
    auto *panel = window.findChild<TKVChartPanel *>();
    auto *charts = panel->findChild<QTabWidget *>(QStringLiteral("tcDiagramme"));
    window.findChild<QTabWidget *>(QStringLiteral("tcUebersicht"))->setCurrentWidget(panel);
    const QList<TKVChartKind> kinds{TKVChartKind::Stages, TKVChartKind::Recommendation, TKVChartKind::History};
    // The charts show what the mapping makes of the figures, for all pupils and then the foreign ones.
    for (const bool foreign : {false, true}) {
        window.findChild<QRadioButton *>(foreign ? "rbAuslaender" : "rbAlle")->setChecked(true);
        const TKVTransitionCharts expected =
            TKVTransitionCharts::Load(m_school.data().Database(), QStringLiteral("2003/2004"), foreign);
        for (int tab = 0; tab < kinds.size(); ++tab) {
            charts->setCurrentIndex(tab);
            const TKVChartData shown = panel->CurrentChart();
            const TKVChartData wanted = expected.Chart(kinds[tab]);
            QCOMPARE(shown.title, wanted.title);
            QCOMPARE(panel->CurrentView()->chart()->title(), wanted.title);
            QCOMPARE(shown.categories, wanted.categories);
            for (int s = 0; s < wanted.series.size(); ++s)
                QCOMPARE(shown.series[s].values, wanted.series[s].values);
        }
    }

    charts->setCurrentIndex(0);
    QApplication::clipboard()->clear();
    panel->findChild<QPushButton *>(QStringLiteral("btKopieren"))->click();
    QCOMPARE(QApplication::clipboard()->image().size(), panel->CurrentView()->size());

    QTemporaryDir dir;
    {
        TKVPromptScope prompts;
        prompts->answer(dir.filePath(QStringLiteral("stufen.svg")));
        panel->findChild<QPushButton *>(QStringLiteral("btSpeichern"))->click();
        QCOMPARE(prompts->shown().size(), 1);
        QCOMPARE(prompts->shown().first().kind, QStringLiteral("save"));
        QFile svg(dir.filePath(QStringLiteral("stufen.svg")));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QVERIFY(svg.readAll().contains("<svg"));
    }

    bool previewed = false;
    WhenShown([&previewed](QDialog *preview) {
        previewed = preview->findChild<QLabel *>(QStringLiteral("lbPanel1"))->text() == QStringLiteral("Seite 1 von 1");
        preview->reject();
    });
    panel->findChild<QPushButton *>(QStringLiteral("btDiagrammDrucken"))->click();
    QVERIFY(previewed);
}

void TestListWindows::chartPageThroughPreview()
{
    TKVPageCanvas canvas;
    TKVGmPrint::Build(QStringLiteral("Übergangsdiagramme"), canvas,
                      {m_school.data().Database(), KVAktuell().Schuljahr, KVSchule()});
    QCOMPARE(canvas.PageCount(), 1);
    const TKVCanvasPage &page = canvas.Pages().front();
    QCOMPARE(page.paper, QSizeF(29.7, 21.0));
    const QStringList texts = page.Texts();
    QVERIFY(texts.contains(QStringLiteral("Übergangsdiagramme")));
    QVERIFY(texts.contains(KVSchule().Schulname1));
    QVERIFY(texts.contains(QStringLiteral("Schuljahr 2003/2004")));

    TfrmKVGmPreview preview(canvas, QStringLiteral("Übergangsdiagramme"), QStringLiteral("Druckvorschau"));
    preview.show();
    QCOMPARE(preview.findChild<QLabel *>(QStringLiteral("lbPanel1"))->text(), QStringLiteral("Seite 1 von 1"));
    // The preview's page shows the charts: the bars of the first stage in their blue.
    const QImage shown = preview.findChild<TKVPageView *>()->grab().toImage();
    int blue = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            blue += shown.pixelColor(x, y) == QColor(0x00, 0x72, 0xB2);
    QVERIFY2(blue > 50, qPrintable(QString::number(blue)));

    // Printed as the preview prints: the charts' texts are on the page.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("diagramme.pdf"));
    {
        QPdfWriter pdf(file);
        QVERIFY(TKVGmPrint::PaintPages(canvas, pdf, 1, 1));
    }
    const QStringList pages = PdfPageTexts(file);
    QCOMPARE(pages.size(), 1);
    for (const QString &title : {QStringLiteral("Schülerzahlen nach Schulformen, Schuljahr 2003/2004"),
                                 QStringLiteral("Empfehlung und Übergang, Schuljahr 2003/2004"), QStringLiteral("Verlauf")})
        QVERIFY2(pages.first().contains(title), qPrintable(pages.first()));
}

void TestListWindows::chooserOffersTheLists()
{
    TDBPrintFRM chooser{QString()};
    auto *tree = chooser.findChild<QTreeWidget *>();
    for (const QString &name : TKVGmPrint::ListNames()) {
        const QList<QTreeWidgetItem *> items = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(items.size(), 1);
        QVERIFY2(items.first()->flags() & Qt::ItemIsEnabled, qPrintable(name));
    }
}

QTEST_MAIN(TestListWindows)
#include "tst_listwindows.moc"
