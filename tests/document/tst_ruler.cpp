// The rulers beside the page editor: where twips lie on them at a few zooms,
// and drags of an indent, a margin and a tab stop changing the document, each
// as one step.

#include "document/KVDocument.h"
#include "document/KVTabStop.h"
#include "document/KVTextDocument.h"
#include "document/KVTwips.h"
#include "document/widgets/KVDocumentEditor.h"
#include "document/widgets/KVRuler.h"

#include <QGridLayout>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

namespace {

constexpr qreal kMillimetre = KVTwips::PerCm / 10;

// The editor with its rulers, laid out as the form editor has them.
struct EditorWithRulers
{
    KVDocument document;
    QWidget window;
    KVDocumentEditor *editor = new KVDocumentEditor;
    KVRuler *across = new KVRuler(Qt::Horizontal, *editor);
    KVRuler *down = new KVRuler(Qt::Vertical, *editor);

    EditorWithRulers()
    {
        QTextCursor(document.body()).insertText(QStringLiteral("Erster Absatz\nZweiter Absatz"));
        auto *grid = new QGridLayout(&window);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        grid->addWidget(across, 0, 1);
        grid->addWidget(down, 1, 0);
        grid->addWidget(editor, 1, 1);
        window.resize(1000, 700);
        editor->setDocument(&document);
        editor->setZoom(100);
        window.show();
    }
    KVPageSetup setup() const { return document.section(0).pageSetup(); }
    QTextBlockFormat firstParagraph() const { return document.body()->firstBlock().blockFormat(); }
    int undoSteps() const { return document.body()->availableUndoSteps(); }
};

// Presses on the ruler where a position (twips from the paper edge) lies, at a
// depth into the ruler, moves to another position and lets go there.
void drag(KVRuler *ruler, qreal from, qreal to, int depth, int releaseDepth = -1)
{
    const auto point = [ruler](qreal twips, int at) {
        const int along = qRound(ruler->toPixels(twips));
        return ruler->orientation() == Qt::Horizontal ? QPoint(along, at) : QPoint(at, along);
    };
    const int endDepth = releaseDepth < 0 ? depth : releaseDepth;
    QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, point(from, depth));
    QTest::mouseMove(ruler, point((from + to) / 2, depth));
    QTest::mouseMove(ruler, point(to, endDepth));
    QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, point(to, endDepth));
}

} // namespace

class TestRuler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void mapsTwipsToPixelsAtEveryZoom_data();
    void mapsTwipsToPixelsAtEveryZoom();
    void indentDragIsOneUndoStep();
    void marginDragChangesThePageSetup_data();
    void marginDragChangesThePageSetup();
    void tabStopsAreSetMovedAndRemoved();
    void readOnlyEditorIgnoresTheRuler();
};

void TestRuler::init()
{
    QCoreApplication::processEvents();
}

void TestRuler::mapsTwipsToPixelsAtEveryZoom_data()
{
    QTest::addColumn<int>("zoom");
    for (int zoom : {50, 100, 200})
        QTest::newRow(qPrintable(QString::number(zoom))) << zoom;
}

void TestRuler::mapsTwipsToPixelsAtEveryZoom()
{
    QFETCH(int, zoom);
    EditorWithRulers view;
    QVERIFY(QTest::qWaitForWindowExposed(&view.window));
    view.editor->setZoom(zoom);
    const qreal perCm = view.editor->logicalDpiX() / 2.54 * zoom / 100;
    for (KVRuler *ruler : {view.across, view.down}) {
        // The paper edge on the ruler is where the editor shows it.
        const QRectF page = view.editor->currentPageRect();
        const QPoint viewport = view.editor->viewport()->mapTo(&view.window, QPoint());
        const QPoint rulerAt = ruler->mapTo(&view.window, QPoint());
        const qreal edge = ruler->orientation() == Qt::Horizontal ? viewport.x() - rulerAt.x() + page.left()
                                                                 : viewport.y() - rulerAt.y() + page.top();
        QCOMPARE(ruler->toPixels(0), edge);
        QVERIFY(qAbs(ruler->toPixels(KVTwips::fromCm(5)) - ruler->toPixels(0) - 5 * perCm) < 0.01);
        QVERIFY(qAbs(ruler->toTwips(ruler->toPixels(1234)) - 1234) < 0.01);
    }
    // Scrolling moves the scale with the paper.
    const qreal before = view.down->toPixels(1440);
    view.editor->verticalScrollBar()->setValue(view.editor->verticalScrollBar()->value() + 40);
    if (view.editor->verticalScrollBar()->maximum() >= 40)
        QCOMPARE(view.down->toPixels(1440), before - 40);
}

void TestRuler::indentDragIsOneUndoStep()
{
    EditorWithRulers view;
    QVERIFY(QTest::qWaitForWindowExposed(&view.window));
    const int margin = view.setup().marginLeft;
    const int bottom = view.across->height() - 2;
    const int top = 1;

    // The left indent moves; the first line stays where it was.
    drag(view.across, margin, margin + 20 * kMillimetre, bottom);
    QCOMPARE(qRound(view.firstParagraph().leftMargin()), qRound(20 * kMillimetre));
    QCOMPARE(qRound(view.firstParagraph().textIndent()), -qRound(20 * kMillimetre));
    QCOMPARE(view.undoSteps(), 1);
    // The first line moves on its own.
    drag(view.across, margin, margin + 30 * kMillimetre, top);
    QCOMPARE(qRound(view.firstParagraph().textIndent()), qRound(30 * kMillimetre) - qRound(20 * kMillimetre));
    QCOMPARE(view.undoSteps(), 2);
    const qreal right = view.setup().paperWidth - view.setup().marginRight;
    drag(view.across, right, right - 15 * kMillimetre, bottom);
    QCOMPARE(qRound(view.firstParagraph().rightMargin()), qRound(15 * kMillimetre));
    QCOMPARE(view.undoSteps(), 3);
    // Only the paragraph with the cursor changed.
    QCOMPARE(view.document.body()->lastBlock().blockFormat().leftMargin(), 0.0);

    view.editor->undo();
    QCOMPARE(view.firstParagraph().rightMargin(), 0.0);
    QCOMPARE(qRound(view.firstParagraph().leftMargin()), qRound(20 * kMillimetre));
}

void TestRuler::marginDragChangesThePageSetup_data()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<bool>("start");
    QTest::newRow("links") << Qt::Horizontal << true;
    QTest::newRow("rechts") << Qt::Horizontal << false;
    QTest::newRow("oben") << Qt::Vertical << true;
    QTest::newRow("unten") << Qt::Vertical << false;
}

void TestRuler::marginDragChangesThePageSetup()
{
    QFETCH(Qt::Orientation, orientation);
    QFETCH(bool, start);
    EditorWithRulers view;
    QVERIFY(QTest::qWaitForWindowExposed(&view.window));
    if (orientation == Qt::Vertical)
        view.editor->setZoom(50); // the whole page in sight
    KVRuler *ruler = orientation == Qt::Horizontal ? view.across : view.down;
    const KVPageSetup before = view.setup();
    const int paper = orientation == Qt::Horizontal ? before.paperWidth : before.paperHeight;
    const int margin = orientation == Qt::Horizontal ? (start ? before.marginLeft : before.marginRight)
                                                     : (start ? before.marginTop : before.marginBottom);
    const qreal from = start ? margin : paper - margin;
    // 35 mm from the paper's edge, on the middle of the ruler where no indent marker is.
    const qreal to = start ? 35 * kMillimetre : paper - 35 * kMillimetre;
    drag(ruler, from, to, orientation == Qt::Horizontal ? ruler->height() / 2 : ruler->width() / 2);

    KVPageSetup expected = before;
    int &changed = orientation == Qt::Horizontal ? (start ? expected.marginLeft : expected.marginRight)
                                                 : (start ? expected.marginTop : expected.marginBottom);
    changed = qRound(35 * kMillimetre);
    QCOMPARE(view.setup(), expected);
    QVERIFY(view.editor->isModified());
    // Like the page-setup dialog: no step of the texts' undo.
    QCOMPARE(view.undoSteps(), 0);
    QCOMPARE(view.editor->activeText(), view.document.body());
}

void TestRuler::tabStopsAreSetMovedAndRemoved()
{
    EditorWithRulers view;
    QVERIFY(QTest::qWaitForWindowExposed(&view.window));
    const int margin = view.setup().marginLeft;
    const int lower = view.across->height() - 6;
    // Positions of the left stops; -1 for a stop of another kind.
    const auto tabs = [&] {
        QList<int> positions;
        for (const KVTabStop &stop : KVTabStop::of(view.firstParagraph()))
            positions.append(stop.type == QTextOption::LeftTab ? qRound(stop.position) : -1);
        return positions;
    };

    // A click on the bar sets a left stop.
    QTest::mouseClick(view.across, Qt::LeftButton, Qt::NoModifier,
                      QPoint(qRound(view.across->toPixels(margin + 30 * kMillimetre)), view.across->height() / 2));
    QCOMPARE(tabs(), QList<int>{qRound(30 * kMillimetre)});
    QCOMPARE(view.undoSteps(), 1);

    drag(view.across, margin + 30 * kMillimetre, margin + 55 * kMillimetre, lower);
    QCOMPARE(tabs(), QList<int>{qRound(55 * kMillimetre)});
    QCOMPARE(view.undoSteps(), 2);

    // Dragged off the ruler it is gone.
    drag(view.across, margin + 55 * kMillimetre, margin + 55 * kMillimetre, lower, view.across->height() + 40);
    QCOMPARE(tabs(), QList<int>{});
    QCOMPARE(view.undoSteps(), 3);

    view.editor->undo();
    QCOMPARE(tabs(), QList<int>{qRound(55 * kMillimetre)});
}

void TestRuler::readOnlyEditorIgnoresTheRuler()
{
    EditorWithRulers view;
    QVERIFY(QTest::qWaitForWindowExposed(&view.window));
    view.editor->setReadOnly(true);
    const KVPageSetup before = view.setup();
    drag(view.across, before.marginLeft, 40 * kMillimetre, view.across->height() / 2);
    drag(view.across, before.marginLeft, before.marginLeft + 20 * kMillimetre, view.across->height() - 2);
    QCOMPARE(view.setup(), before);
    QCOMPARE(view.undoSteps(), 0);
}

QTEST_MAIN(TestRuler)
#include "tst_ruler.moc"
