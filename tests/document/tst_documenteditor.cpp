// The editing view page by page: pages and their breaks as printed, clicks,
// the cursor and scrolling through the gaps between the pages; pictures
// floating on the pages; the print-area frame.

#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVPageLayout.h"
#include "document/KVPrintArea.h"
#include "document/KVSectionPages.h"
#include "document/KVTextProperty.h"
#include "document/KVTwips.h"
#include "document/widgets/KVDefaultPrinter.h"
#include "document/widgets/KVDocumentEditor.h"
#include "document/widgets/KVFormatBar.h"
#include "document/widgets/KVPictureItem.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFontComboBox>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <memory>

Q_DECLARE_METATYPE(KVPrinterMargins)

class TestDocumentEditor : public QObject
{
    Q_OBJECT

private slots:
    void pagesAreThePrintedPages();
    void clickOnALaterPageFindsItsText();
    void cursorAndScrollingPassTheGaps();
    void floatingPictureIsShapedStepByStep();
    void droppedPictureFileFloatsWhereDropped();
    void resizeKeepsTheAspectRatio_data();
    void resizeKeepsTheAspectRatio();
    void printAreaFrame_data();
    void printAreaFrame();
    void printAreaShowsOnScreenOnly();
    void paragraphRulesShowAsOnPaper();
    void formatBarShowsTheFontOfAnOpenedDocument();
};

namespace {

// Several pages of numbered paragraphs, a header on every page and a footer of the first page only.
std::unique_ptr<KVDocument> longDocument(int paragraphs = 120)
{
    auto document = std::make_unique<KVDocument>();
    KVSection &section = document->section(0);
    QTextCursor(section.ensureHeader(KVPageRange::AllPages)).insertText(QStringLiteral("Grundschule am Park\nZweite Zeile"));
    QTextCursor(section.ensureFooter(KVPageRange::FirstPage)).insertText(QStringLiteral("Fuß der ersten Seite"));
    QTextCursor cursor(section.body());
    for (int paragraph = 0; paragraph < paragraphs; ++paragraph) {
        if (paragraph > 0)
            cursor.insertBlock();
        cursor.insertText(QStringLiteral("Absatz %1: die Klassenkonferenz hat beraten und beschlossen.").arg(paragraph));
    }
    return document;
}

struct Shown
{
    int page;
    QPointF scene; // the middle of the character's line, just right of the position
};

// Where the editor must show a position of the body, worked out from the
// printed pages alone.
Shown shownAt(const KVDocumentEditor &editor, const KVDocument &document, int position)
{
    const KVSection &section = document.section(0);
    const QList<KVSectionPage> pages = KVSectionPages::paginate(section, document.widowOrphanControl());
    const QTextBlock block = section.body()->findBlock(position);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    const QPointF blockTop = section.body()->documentLayout()->blockBoundingRect(block).topLeft();
    const qreal y = blockTop.y() + line.y();
    int page = 0;
    while (page + 1 < pages.size() && y >= pages[page + 1].from)
        ++page;
    const QRectF paper = editor.pageRect(page);
    const qreal x = blockTop.x() + line.cursorToX(position - block.position()) + 5;
    return {page, paper.topLeft() + QPointF(section.pageSetup().marginLeft + x, pages[page].bodyTop + y - pages[page].from + line.height() / 2)};
}

QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

KVPictureItem *pictureItem(KVDocumentEditor &editor)
{
    for (QGraphicsItem *item : editor.scene()->items()) {
        if (auto *picture = dynamic_cast<KVPictureItem *>(item))
            return picture;
    }
    return nullptr;
}

// A press, a move with the button held and a release, in viewport pixels.
void drag(KVDocumentEditor &editor, const QPoint &from, const QPoint &to)
{
    QTest::mousePress(editor.viewport(), Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, editor.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &move);
    QTest::mouseRelease(editor.viewport(), Qt::LeftButton, {}, to);
}

void compareRects(const QRectF &actual, const QRectF &expected)
{
    const QRectF difference(actual.topLeft() - expected.topLeft(), actual.size() - expected.size());
    QVERIFY2(qAbs(difference.x()) < 1 && qAbs(difference.y()) < 1 && qAbs(difference.width()) < 1 && qAbs(difference.height()) < 1,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(actual.x()).arg(actual.y()).arg(actual.width()).arg(actual.height())));
}

} // namespace

void TestDocumentEditor::pagesAreThePrintedPages()
{
    const std::unique_ptr<KVDocument> document = longDocument();
    KVDocumentEditor editor;
    editor.resize(800, 600);
    editor.setDocument(document.get());
    const int printed = KVPageLayout(*document).pageCount();
    QVERIFY(printed >= 3);
    QCOMPARE(editor.pageCount(), printed);
    // Pages one below the other, each its own sheet with a gap to the next.
    for (int page = 1; page < printed; ++page) {
        QCOMPARE(editor.pageRect(page).size(), editor.pageRect(0).size());
        QVERIFY(editor.pageRect(page).top() > editor.pageRect(page - 1).bottom());
    }
    // A page more when the text grows by a page, one less when it shrinks back.
    QTextCursor end(document->body());
    end.movePosition(QTextCursor::End);
    for (int paragraph = 0; paragraph < 60; ++paragraph)
        end.insertText(QStringLiteral("\nNoch ein Absatz, der dazukommt."));
    QCOMPARE(editor.pageCount(), KVPageLayout(*document).pageCount());
    QVERIFY(editor.pageCount() > printed);
    editor.undo();
    QCOMPARE(editor.pageCount(), KVPageLayout(*document).pageCount());
}

void TestDocumentEditor::clickOnALaterPageFindsItsText()
{
    const std::unique_ptr<KVDocument> document = longDocument();
    KVDocumentEditor editor;
    editor.resize(800, 600);
    editor.setDocument(document.get());
    editor.setZoom(100);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // The first, a middle and the last line of the second page, and a line of the last page.
    const QList<KVSectionPage> pages = KVSectionPages::paginate(document->section(0), document->widowOrphanControl());
    QTextDocument *body = document->body();
    QList<int> positions;
    for (const qreal y : {pages[1].from + 1, (pages[1].from + pages[1].to) / 2, pages[1].to - 1, pages.last().from + 1})
        positions.append(body->documentLayout()->hitTest(QPointF(300, y), Qt::FuzzyHit) + 2);
    for (const int position : positions) {
        const Shown shown = shownAt(editor, *document, position);
        QVERIFY(shown.page >= 1);
        editor.centerOn(shown.scene);
        QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, editor.mapFromScene(shown.scene));
        QCOMPARE(editor.activeText(), document->body());
        QCOMPARE(editor.textCursor().position(), position);
        QCOMPARE(editor.currentPage(), shown.page);
    }
    // A click into a selection (a press that could start dragging it) places the cursor there.
    const int position = positions.last();
    QTextCursor selection(body);
    selection.setPosition(position - 3);
    selection.setPosition(position + 3, QTextCursor::KeepAnchor);
    editor.setTextCursor(selection);
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, editor.mapFromScene(shownAt(editor, *document, position).scene));
    QVERIFY(!editor.textCursor().hasSelection());
    QCOMPARE(editor.textCursor().position(), position);
}

void TestDocumentEditor::cursorAndScrollingPassTheGaps()
{
    const std::unique_ptr<KVDocument> document = longDocument();
    KVDocumentEditor editor;
    editor.resize(800, 600);
    editor.setDocument(document.get());
    editor.setZoom(100);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const QList<KVSectionPage> pages = KVSectionPages::paginate(document->section(0), document->widowOrphanControl());
    QTextDocument *body = document->body();

    // Down from the last line of the first page reaches the first line of the second.
    QTextCursor cursor(body);
    cursor.setPosition(body->documentLayout()->hitTest(QPointF(0, pages[0].to - 1), Qt::FuzzyHit));
    editor.setTextCursor(cursor);
    QCOMPARE(editor.currentPage(), 0);
    QTest::keyClick(&editor, Qt::Key_Down);
    QCOMPARE(editor.currentPage(), 1);
    QVERIFY(editor.textCursor().position() > cursor.position());

    // Typing at the end keeps the cursor in sight on the last page.
    QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&editor, QStringLiteral("Ende"));
    QCOMPARE(editor.currentPage(), editor.pageCount() - 1);
    const int end = editor.textCursor().position();
    const QRectF seen = editor.mapToScene(editor.viewport()->rect()).boundingRect();
    QVERIFY2(seen.contains(shownAt(editor, *document, end - 1).scene), "the cursor scrolled out of sight");
}

void TestDocumentEditor::floatingPictureIsShapedStepByStep()
{
    const std::unique_ptr<KVDocument> document = longDocument();
    const QList<KVPagePicture> &pictures = document->section(0).pagePictures();
    KVDocumentEditor editor;
    editor.resize(800, 600);
    editor.setDocument(document.get());
    editor.setZoom(100);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const KVPageSetup setup = document->section(0).pageSetup();

    // Typed text and the inserted picture are two steps, undone in turn.
    const QList<KVSectionPage> pages = KVSectionPages::paginate(document->section(0), document->widowOrphanControl());
    QTextCursor onPage2(document->body());
    onPage2.setPosition(document->body()->documentLayout()->hitTest(QPointF(0, pages[1].from + 1), Qt::FuzzyHit));
    editor.setTextCursor(onPage2);
    QTest::keyClicks(&editor, QStringLiteral("x"));
    const QString typed = document->body()->toPlainText();
    QVERIFY(!editor.insertPagePicture("kein Bild"));
    QVERIFY(pictures.isEmpty());
    QVERIFY(editor.insertPagePicture(pngBytes(60, 30)));
    QCOMPARE(pictures.size(), 1);
    QCOMPARE(pictures[0].page, 1);
    QCOMPARE(pictures[0].rect.topLeft(), QPointF(setup.marginLeft, setup.marginTop));
    QCOMPARE(pictures[0].rect.width(), 2 * pictures[0].rect.height());
    KVPictureItem *item = pictureItem(editor);
    QVERIFY(item);
    compareRects(item->pictureRect(), pictures[0].rect.translated(editor.pageRect(1).topLeft()));
    editor.undo();
    QVERIFY(pictures.isEmpty());
    QCOMPARE(document->body()->toPlainText(), typed);
    editor.undo();
    QVERIFY(document->body()->toPlainText() != typed);
    editor.redo();
    editor.redo();
    QCOMPARE(pictures.size(), 1);
    const QRectF inserted = pictures[0].rect;

    // Moved with the mouse: the same size somewhere else on its page.
    const qreal scale = editor.transform().m11();
    item = pictureItem(editor);
    editor.centerOn(item->pictureRect().center());
    const QPoint middle = editor.mapFromScene(item->pictureRect().center());
    drag(editor, middle, middle + QPoint(40, 20));
    QVERIFY(item->isSelected());
    QCOMPARE(pictures[0].page, 1);
    compareRects(pictures[0].rect, inserted.translated(40 / scale, 20 / scale));
    const QRectF moved = pictures[0].rect;
    editor.undo();
    compareRects(pictures[0].rect, inserted);
    editor.redo();
    compareRects(pictures[0].rect, moved);

    // Resized at its bottom right handle: larger, the top left corner and the aspect kept.
    item = pictureItem(editor);
    item->setSelected(true);
    const QPoint corner = editor.mapFromScene(item->pictureRect().bottomRight());
    drag(editor, corner, corner + QPoint(30, 2));
    QVERIFY(pictures[0].rect.width() > moved.width() + 20 / scale);
    QCOMPARE(pictures[0].rect.topLeft(), moved.topLeft());
    QVERIFY(qAbs(pictures[0].rect.width() / pictures[0].rect.height() - 2) < 0.01);

    // Kept in the file as it was shaped.
    KVDocument copy;
    QVERIFY(KVDocumentIO::read(KVDocumentIO::write(*document, KVDocumentFormat::Native), copy));
    QCOMPARE(copy.section(0).pagePictures().size(), 1);
    compareRects(copy.section(0).pagePictures()[0].rect, pictures[0].rect);
    QCOMPARE(copy.section(0).pagePictures()[0].page, 1);
    QVERIFY(copy.pictures().contains(pictures[0].name));

    // Delete removes the selected picture, undo brings it back.
    editor.setModified(false);
    pictureItem(editor)->setSelected(true);
    QTest::keyClick(&editor, Qt::Key_Delete);
    QVERIFY(pictures.isEmpty());
    QVERIFY(pictureItem(editor) == nullptr);
    QVERIFY(editor.isModified());
    editor.undo();
    QCOMPARE(pictures.size(), 1);
    QVERIFY(pictureItem(editor));
}

void TestDocumentEditor::droppedPictureFileFloatsWhereDropped()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("logo.png"));
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pngBytes(40, 40)) > 0);
    file.close();
    const std::unique_ptr<KVDocument> document = longDocument();
    KVDocumentEditor editor;
    editor.resize(800, 600);
    editor.setDocument(document.get());
    editor.setZoom(100);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));

    const QPointF target = editor.pageRect(2).topLeft() + QPointF(3000, 5000);
    editor.centerOn(target);
    const QPoint at = editor.mapFromScene(target);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("notiz.txt"))), QUrl::fromLocalFile(picture)});
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &drop);
    const QList<KVPagePicture> &pictures = document->section(0).pagePictures();
    QCOMPARE(pictures.size(), 1);
    QCOMPARE(pictures[0].page, 2);
    QVERIFY((pictures[0].rect.topLeft() - QPointF(3000, 5000)).manhattanLength() < 2 / editor.transform().m11());
    QVERIFY(editor.isModified());
}

void TestDocumentEditor::resizeKeepsTheAspectRatio_data()
{
    QTest::addColumn<QPointF>("dragged");
    QTest::addColumn<QRectF>("expected");
    // A picture 2000 × 1000 whose top left corner stays where it is.
    QTest::newRow("wider") << QPointF(3000, 1100) << QRectF(0, 0, 3000, 1500);
    QTest::newRow("taller") << QPointF(2100, 2000) << QRectF(0, 0, 4000, 2000);
    QTest::newRow("smaller") << QPointF(1000, 100) << QRectF(0, 0, 1000, 500);
    QTest::newRow("across the fixed corner") << QPointF(-1000, -100) << QRectF(-1000, -500, 1000, 500);
    QTest::newRow("never below the smallest size") << QPointF(10, 10) << QRectF(0, 0, 280, 140);
}

void TestDocumentEditor::resizeKeepsTheAspectRatio()
{
    QFETCH(QPointF, dragged);
    QFETCH(QRectF, expected);
    compareRects(KVPictureItem::resized(QRectF(0, 0, 2000, 1000), QPointF(0, 0), dragged), expected);
}

void TestDocumentEditor::printAreaFrame_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("footerDistance");
    QTest::addColumn<KVPrinterMargins>("margins");
    QTest::addColumn<QRectF>("expected"); // in cm; empty: no frame
    const KVPrinterMargins printer{0.5, 0.4, 0.3, 0.6};
    QTest::newRow("footer in the strip") << false << 340 << printer << QRectF(QPointF(0.5, 0.3), QPointF(21.0012 - 0.4, 29.7004 - 0.6));
    QTest::newRow("footer clear of the strip") << false << 720 << printer << QRectF();
    QTest::newRow("landscape turns the strips") << true << 340 << printer << QRectF(QPointF(0.3, 0.4), QPointF(29.7004 - 0.6, 21.0012 - 0.5));
    QTest::newRow("no printer, footer at 0.1 cm") << false << 56 << KVPrinterMargins() << QRectF(QPointF(0, 0), QPointF(21.0012, 29.7004));
    QTest::newRow("no printer, footer beyond 0.1 cm") << false << 57 << KVPrinterMargins() << QRectF();
}

void TestDocumentEditor::printAreaFrame()
{
    QFETCH(bool, landscape);
    QFETCH(int, footerDistance);
    QFETCH(KVPrinterMargins, margins);
    QFETCH(QRectF, expected);
    KVPageSetup setup;
    if (landscape)
        std::swap(setup.paperWidth, setup.paperHeight);
    setup.footerDistance = footerDistance;
    const std::optional<QRectF> frame = KVPrintArea::frame(setup, margins);
    QCOMPARE(frame.has_value(), !expected.isNull());
    if (frame) {
        const QRectF cm(KVTwips::toCm(frame->x()), KVTwips::toCm(frame->y()), KVTwips::toCm(frame->width()), KVTwips::toCm(frame->height()));
        QVERIFY2((cm.topLeft() - expected.topLeft()).manhattanLength() < 0.001
                     && (cm.bottomRight() - expected.bottomRight()).manhattanLength() < 0.001,
                 qPrintable(QStringLiteral("%1,%2 - %3,%4").arg(cm.left()).arg(cm.top()).arg(cm.right()).arg(cm.bottom())));
    }
}

// The label "Druckbereich: ..." shows red on yellow at the page's corner
// where the footer reaches the printer's strip; nothing of it goes to paper.
void TestDocumentEditor::printAreaShowsOnScreenOnly()
{
    const auto labelShown = [](int footerDistance, bool editor) {
        KVDocument document;
        KVPageSetup setup;
        setup.footerDistance = footerDistance;
        document.section(0).setPageSetup(setup);
        QImage image;
        if (editor) {
            KVDocumentEditor view;
            view.resize(600, 800);
            view.setDocument(&document);
            view.setZoomMode(KVDocumentEditor::ZoomMode::PageWidth);
            view.show();
            image = view.grab().toImage();
            const QPoint corner = view.mapFromScene(view.pageRect(0).topLeft());
            image = image.copy(QRect(corner, QSize(60, 8)));
        } else {
            image = QImage(600, 850, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            KVPageLayout(document).paintPage(painter, 0, QRectF(0, 0, 600, 850), KVPaintTarget::Printer);
            painter.end();
            image = image.copy(0, 0, 60, 8);
        }
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y) == QColor(Qt::yellow))
                    return true;
            }
        }
        return false;
    };
    if (PrinterMargins().bottom + 0.1 >= KVTwips::toCm(720))
        QSKIP("the default printer's strip reaches a footer at 1.27 cm");
    QVERIFY(labelShown(0, true));
    QVERIFY(!labelShown(720, true));
    QVERIFY(!labelShown(0, false));
}

// A rule under a paragraph (the line below a letterhead) is drawn in the
// editor as on paper, on the first page and on later ones.
void TestDocumentEditor::paragraphRulesShowAsOnPaper()
{
    const auto darkRows = [](bool rule, bool onSecondPage) {
        KVDocument document;
        QTextCursor cursor(document.body());
        if (onSecondPage) {
            QTextBlockFormat breakAfter;
            breakAfter.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
            cursor.setBlockFormat(breakAfter);
            cursor.insertBlock(QTextBlockFormat());
        }
        QTextBlockFormat format;
        if (rule)
            format.setProperty(KVTextProperty::BorderBottom, 30.0);
        cursor.setBlockFormat(format);
        KVDocumentEditor editor;
        editor.resize(800, 600);
        editor.setDocument(&document);
        editor.show();
        QCoreApplication::processEvents();
        const QRectF page = editor.pageRect(onSecondPage ? 1 : 0);
        editor.centerOn(QPointF(page.center().x(), page.top() + 4000)); // the page's upper part
        const QImage image = editor.viewport()->grab().toImage();
        int rows = 0;
        for (int y = 0; y < image.height(); ++y) {
            int dark = 0;
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
            rows += dark > image.width() / 3 ? 1 : 0;
        }
        return rows;
    };
    for (const bool secondPage : {false, true}) {
        QCOMPARE(darkRows(false, secondPage), 0);
        QVERIFY2(darkRows(true, secondPage) > 0, secondPage ? "page 2" : "page 1");
    }
}

void TestDocumentEditor::formatBarShowsTheFontOfAnOpenedDocument()
{
    KVDocument document;
    QTextCharFormat format;
    format.setFontFamilies(QStringList{QStringLiteral("Liberation Serif")});
    format.setFontPointSize(14);
    QTextCursor(document.section(0).body()).insertText(QStringLiteral("Grundschule am Park"), format);
    KVDocumentEditor editor;
    KVFormatBar bar(editor);
    editor.setDocument(&document);
    // Before the first click the bar already tells the font at the cursor, not its own defaults.
    QCOMPARE(bar.findChild<QFontComboBox *>()->currentFont().family(), QStringLiteral("Liberation Serif"));
    QCOMPARE(bar.findChild<QComboBox *>(QStringLiteral("cbGroesse"))->currentText(), QStringLiteral("14"));
}

QTEST_MAIN(TestDocumentEditor)
#include "tst_documenteditor.moc"
