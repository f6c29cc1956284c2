// The list windows on the sample school: the preview (thumbnails, page
// buttons, status text, zoom steps, one page without thumbnails), the
// statistics window (absolute and percent, foreign pupils, the school places)
// and the print chooser offering the lists.

#include "KVModalDialogs.h"
#include "KVSampleSchoolFixture.h"
#include "KVScriptedPrompts.h"
#include "forms/fDBPrint.h"
#include "lists/KVListContext.h"
#include "lists/KVPageCanvas.h"
#include "lists/TKVGmPrint.h"
#include "lists/fKVGmPreview.h"
#include "lists/fListPrintouts.h"
#include "lists/fUebersicht.h"
#include "lists/widgets/KVPageView.h"
#include "model/Data.h"
#include "model/KVAktuell.h"
#include "model/kvSchule.h"

#include <QAbstractItemModel>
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
    void chooserOffersTheLists();

private:
    TKVSampleSchoolFixture m_school;
};

void TestListWindows::initTestCase()
{
    QVERIFY(m_school.Open());
    KVAktuell().Schuljahr = QStringLiteral("2003/2004");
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

void TestListWindows::chooserOffersTheLists()
{
    RegisterListPrintouts();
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
