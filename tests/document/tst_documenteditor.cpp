// The editing view page by page: pages and their breaks as printed, clicks,
// the cursor and scrolling through the gaps between the pages.

#include "document/KVDocument.h"
#include "document/KVPageLayout.h"
#include "document/KVSectionPages.h"
#include "document/widgets/KVDocumentEditor.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <memory>

class TestDocumentEditor : public QObject
{
    Q_OBJECT

private slots:
    void pagesAreThePrintedPages();
    void clickOnALaterPageFindsItsText();
    void cursorAndScrollingPassTheGaps();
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

QTEST_MAIN(TestDocumentEditor)
#include "tst_documenteditor.moc"
