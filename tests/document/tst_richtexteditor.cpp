// The rich-text editor for assessment texts: loading, saving, the tool bar,
// zoom and inserting text at the cursor.

#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVRtfFormat.h"
#include "document/widgets/KVRichTextEditor.h"

#include <QAction>
#include <QComboBox>
#include <QFontComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>

// Each private slot runs as its own test case, and the slot named with the _data suffix supplies
// the rows for the slot of the same name.
class TestRichTextEditor : public QObject
{
    Q_OBJECT

private slots:
    void keepsFormattingThroughEditingAndZoom();
    void insertsTextAtTheCursor();
    void toolBarFormatsTheSelection();
    void readsRtfAndPlainText_data();
    void readsRtfAndPlainText();
    void zoomsToItsWidthAndShowsTheLoadedFormat();
};

namespace {

// Builds one paragraph with a left margin of 567, a bold "Lena" and plain text after it, and
// returns it in the stored text form that setContent takes.
QString storedText()
{
    KVDocument document;
    QTextCursor cursor(document.body());
    QTextBlockFormat indented;
    indented.setLeftMargin(567);
    cursor.setBlockFormat(indented);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("Lena"), bold);
    // The empty format is passed explicitly because insertText without one reuses the cursor's
    // current format and would make this run bold too, which the check on "arbeitet" rules out.
    cursor.insertText(QStringLiteral(" arbeitet gut."), QTextCharFormat());
    return KVDocumentIO::toText(document);
}

// Parses stored text back into a document the caller owns, so each test can inspect what the
// editor saved.
std::unique_ptr<KVDocument> read(const QString &stored)
{
    return KVDocumentIO::fromText(stored);
}

// Looks only in the first tool bar child and matches tool tips exactly; callers call trigger on
// the result at once, so the German labels must match.
QAction *action(KVRichTextEditor &editor, const QString &tip)
{
    for (QAction *candidate : editor.findChild<QToolBar *>()->actions())
        if (candidate->toolTip() == tip)
            return candidate;
    return nullptr;
}

} // namespace

// Zooming in and out must neither mark the text as modified nor change the margin and weights that
// are saved.
void TestRichTextEditor::keepsFormattingThroughEditingAndZoom()
{
    KVRichTextEditor editor;
    editor.setContent(storedText());
    QVERIFY(!editor.isModified());
    editor.setZoom(180);
    editor.setZoom(60);
    QVERIFY(!editor.isModified());

    const auto saved = read(editor.content());
    const QTextBlock block = saved->body()->firstBlock();
    QCOMPARE(block.text(), QStringLiteral("Lena arbeitet gut."));
    QCOMPARE(block.blockFormat().leftMargin(), 567.0);
    // The test uses >= because a bold run may come back with any weight from Bold upwards.
    QVERIFY(saved->body()->find(QStringLiteral("Lena")).charFormat().fontWeight() >= QFont::Bold);
    QVERIFY(saved->body()->find(QStringLiteral("arbeitet")).charFormat().fontWeight() < QFont::Bold);
}

// A CR-LF pair starts a new paragraph, while a lone LF stays in the same paragraph as a line
// separator.
void TestRichTextEditor::insertsTextAtTheCursor()
{
    KVRichTextEditor editor;
    editor.setContent(storedText());
    // The spy is created after setContent, so only the change from insertText is counted and
    // exactly one signal is expected.
    QSignalSpy modified(&editor, &KVRichTextEditor::modificationChanged);
    editor.textEdit()->moveCursor(QTextCursor::End);
    editor.insertText(QStringLiteral(" Sie liest gern.\r\nNeuer Absatz\nneue Zeile"));
    QVERIFY(editor.isModified());
    QCOMPARE(modified.count(), 1);

    const auto saved = read(editor.content());
    // There are two blocks: the loaded paragraph with the inserted sentence appended, and one new
    // paragraph made by the CR-LF pair.
    QCOMPARE(saved->body()->blockCount(), 2);
    QCOMPARE(saved->body()->firstBlock().text(), QStringLiteral("Lena arbeitet gut. Sie liest gern."));
    QCOMPARE(saved->body()->lastBlock().text(), QStringLiteral("Neuer Absatz") + QChar(QChar::LineSeparator) + QStringLiteral("neue Zeile"));
    // The new paragraph continues the one it was typed in.
    QCOMPARE(saved->body()->lastBlock().blockFormat().leftMargin(), 567.0);
}

void TestRichTextEditor::toolBarFormatsTheSelection()
{
    KVRichTextEditor editor;
    editor.setContent(storedText());
    // find returns a cursor whose selection covers the word, so the tool bar actions act on "gut"
    // alone.
    QTextCursor cursor = editor.textEdit()->document()->find(QStringLiteral("gut"));
    editor.textEdit()->setTextCursor(cursor);
    action(editor, QStringLiteral("Kursiv"))->trigger();
    action(editor, QStringLiteral("Hochgestellt"))->trigger();
    action(editor, QStringLiteral("Zentriert"))->trigger();

    const auto saved = read(editor.content());
    const QTextCharFormat format = saved->body()->find(QStringLiteral("gut")).charFormat();
    QVERIFY(format.fontItalic());
    QCOMPARE(format.verticalAlignment(), QTextCharFormat::AlignSuperScript);
    QVERIFY(!saved->body()->find(QStringLiteral("arbeitet")).charFormat().fontItalic());
    // The mask drops the vertical alignment bits, leaving only the horizontal alignment to
    // compare.
    QCOMPARE(saved->body()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QVERIFY(action(editor, QStringLiteral("Zentriert"))->isChecked());
    QVERIFY(action(editor, QStringLiteral("Rückgängig"))->isEnabled());
}

// The RTF row has a bold group and escaped characters and must give the text shown. Plain text is
// taken as it stands, and a null string gives an empty text.
void TestRichTextEditor::readsRtfAndPlainText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("text");
    QTest::newRow("rtf") << QStringLiteral("{\\rtf1\\ansi {\\b Fett} und gr\\'fc\\'dfen.\\par}") << QStringLiteral("Fett und grüßen.");
    QTest::newRow("plain") << QStringLiteral("Nur Text") << QStringLiteral("Nur Text");
    QTest::newRow("empty") << QString() << QString();
}

// Both the displayed text and the text read back after saving must equal the expected plain text.
void TestRichTextEditor::readsRtfAndPlainText()
{
    QFETCH(QString, stored);
    QFETCH(QString, text);
    KVRichTextEditor editor;
    editor.setContent(stored);
    QCOMPARE(editor.textEdit()->toPlainText(), text);
    QCOMPARE(read(editor.content())->body()->toPlainText(), text);
}

void TestRichTextEditor::zoomsToItsWidthAndShowsTheLoadedFormat()
{
    // The tool bar shows the size of an empty text before the cursor has moved.
    KVRichTextEditor editor;
    // The size box is the combo box that is not a font combo box; if there are several, the last
    // one found wins.
    QComboBox *size = nullptr;
    for (QComboBox *box : editor.findChildren<QComboBox *>())
        if (!qobject_cast<QFontComboBox *>(box))
            size = box;
    // QString::number drops a zero fraction, so a default size of 12.0 must show as "12".
    QCOMPARE(size->currentText(), QString::number(editor.textEdit()->document()->defaultFont().pointSizeF()));
    editor.setContent(storedText());

    QTextEdit *edit = editor.textEdit();
    // The wrapping width fills what the margins leave of the visible width.
    const auto unused = [edit] {
        // Room is the viewport width less the document margin on both sides. For example, a
        // viewport of 480 with a margin of 4 leaves 472, and a wrap width of 468 leaves 4 unused.
        const int room = edit->viewport()->width() - 2 * int(edit->document()->documentMargin());
        return room - edit->lineWrapColumnOrWidth();
    };
    editor.setZoomToWidth(true);
    editor.resize(500, 300);
    editor.show();
    // The window must be exposed first, so the viewport has its real width before the wrap width
    // is measured.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(unused() >= 0 && unused() <= 8);
    const int narrow = editor.zoom();
    editor.resize(900, 300);
    // The zoom follows the resize through events, so QTRY polls until the wider window gives a
    // larger zoom.
    QTRY_VERIFY(editor.zoom() > narrow);
    QVERIFY(unused() >= 0 && unused() <= 8);

    // A zoom of its own ends following the width.
    editor.setZoom(100);
    editor.resize(600, 300);
    QTest::qWait(20);
    // The explicit zoom of 100 must survive the resize, and the 20 ms wait gives any pending
    // width-following a chance to run.
    QCOMPARE(editor.zoom(), 100);
    QVERIFY(!editor.isModified());
}

QTEST_MAIN(TestRichTextEditor)
#include "tst_richtexteditor.moc"
