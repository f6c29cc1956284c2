// The word processor's dialogs on the page editor: each change is one undo
// step, and a document edited through all of them reads back from the
// native format as it was edited.

#include "KVModalDialogs.h"
#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVTabStop.h"
#include "document/KVTableCommands.h"
#include "document/KVTextProperty.h"
#include "document/KVTwips.h"
#include "document/fWPAbsatz.h"
#include "document/fWPKopfFuss.h"
#include "document/fWPRahmen.h"
#include "document/fWPStilvorlagen.h"
#include "document/fWPSeite.h"
#include "document/fWPSuchen.h"
#include "document/fWPTabelle.h"
#include "document/fWPTabulator.h"
#include "document/fWPZeichen.h"
#include "document/widgets/KVDocumentEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextTable>

namespace {

QTextCursor selectParagraph(KVDocumentEditor &editor, int index)
{
    // Works on the editor's active text, which may be a header or footer rather than the body;
    // BlockUnderCursor selects the whole paragraph, and the cursor is set in the editor and also
    // returned.
    QTextCursor cursor(editor.activeText()->findBlockByNumber(index));
    cursor.select(QTextCursor::BlockUnderCursor);
    editor.setTextCursor(cursor);
    return cursor;
}

std::unique_ptr<KVDocument> roundTrip(const KVDocument &document)
{
    // Writes in the native format and reads that into a fresh document; the result is null when
    // reading fails.
    auto copy = std::make_unique<KVDocument>();
    if (!KVDocumentIO::read(KVDocumentIO::write(document, KVDocumentFormat::Native), *copy))
        return nullptr;
    return copy;
}

} // namespace

class TestWPDialogs : public QObject
{
    Q_OBJECT

private slots:
    void everyDialogRoundTrips();
    void dialogChangeIsOneUndoStep();
    void tableOperations();
    void replaceAllIsOneStep();
    void changedStyleFormatsItsTextAgain();
};

void TestWPDialogs::everyDialogRoundTrips()
{
    KVDocument document;
    // Three paragraphs; the third contains a tab character.
    QTextCursor(document.body()).insertText(QStringLiteral("Erster Absatz\nZweiter Absatz\nDritter\tAbsatz"));
    KVDocumentEditor editor;
    editor.setDocument(&document);

    selectParagraph(editor, 0);
    // Paragraph 0 gets 14 pt, bold, strike-out, "Rot" and position index 1, which reads back as
    // superscript.
    QVERIFY(RunDialog([&] { return TfrmWPZeichen::Execute(editor); }, [](QDialog *d) {
        child<QDoubleSpinBox>(d, "seGroesse")->setValue(14);
        child<QCheckBox>(d, "cbFett")->setChecked(true);
        child<QCheckBox>(d, "cbDurchgestrichen")->setChecked(true);
        child<QComboBox>(d, "cbFarbe")->setCurrentText(QStringLiteral("Rot"));
        child<QComboBox>(d, "cbPosition")->setCurrentIndex(1);
    }));
    selectParagraph(editor, 1);
    // Paragraph 1 gets alignment index 1 (read back centred), a 1.5 cm left indent, 6 after (read
    // back as 120 twips, 6 pt at 20 twips a point), line spacing index 3 with 18 (a fixed height),
    // cbNichtTrennen on and cbAbsatzkontrolle off.
    QVERIFY(RunDialog([&] { return TfrmWPAbsatz::Execute(editor); }, [](QDialog *d) {
        child<QComboBox>(d, "cbAusrichtung")->setCurrentIndex(1);
        child<QDoubleSpinBox>(d, "seLinks")->setValue(1.5);
        child<QDoubleSpinBox>(d, "seNach")->setValue(6);
        child<QComboBox>(d, "cbZeilenabstand")->setCurrentIndex(3);
        child<QDoubleSpinBox>(d, "seZeilenabstand")->setValue(18);
        child<QCheckBox>(d, "cbNichtTrennen")->setChecked(true);
        child<QCheckBox>(d, "cbAbsatzkontrolle")->setChecked(false);
    }));
    selectParagraph(editor, 2);
    // Setzen() adds each tab: first 5 cm decimal with dots, then 2 cm with type index 1 and no
    // leader. They read back ordered by position, so tabs[0] is the 2 cm RightTab and tabs[1] the
    // 5 cm DelimiterTab on ','.
    QVERIFY(RunDialog([&] { return TfrmWPTabulator::Execute(editor); }, [](QDialog *d) {
        auto *tabs = static_cast<TfrmWPTabulator *>(d);
        child<QDoubleSpinBox>(d, "sePosition")->setValue(5);
        child<QComboBox>(d, "cbArt")->setCurrentIndex(3); // decimal
        child<QComboBox>(d, "cbFuellzeichen")->setCurrentIndex(1); // dots
        tabs->Setzen();
        child<QDoubleSpinBox>(d, "sePosition")->setValue(2);
        child<QComboBox>(d, "cbArt")->setCurrentIndex(1);
        child<QComboBox>(d, "cbFuellzeichen")->setCurrentIndex(0);
        tabs->Setzen();
    }));
    selectParagraph(editor, 0);
    // Paragraph 0 gets a line of 1, read back as 20 in BorderBottom, and "Hellgrau", read back as
    // #E0E0E0.
    QVERIFY(RunDialog([&] { return TfrmWPRahmen::Execute(editor); }, [](QDialog *d) {
        child<QDoubleSpinBox>(d, "seLinie")->setValue(1);
        child<QComboBox>(d, "cbSchattierung")->setCurrentText(QStringLiteral("Hellgrau"));
    }));
    {
        // A paragraph style made from the first paragraph, given to the third.
        TfrmWPStilvorlagen styles(editor);
        QVERIFY(styles.Neu(QStringLiteral("Hervorhebung"), true));
        selectParagraph(editor, 2);
        auto *list = child<QListWidget>(&styles, "lbStile");
        list->setCurrentItem(list->findItems(QStringLiteral("Hervorhebung"), Qt::MatchStartsWith).value(0));
        QVERIFY(styles.Zuweisen());
    }
    // Orientation index 1 reads back as landscape; the left margin of 3 cm and the header distance
    // of 0.8 cm are compared in twips.
    QVERIFY(RunDialog([&] { return TfrmWPSeite::Execute(editor); }, [](QDialog *d) {
        child<QComboBox>(d, "cbAusrichtung")->setCurrentIndex(1);
        child<QDoubleSpinBox>(d, "seLinks")->setValue(3);
        child<QDoubleSpinBox>(d, "seKopf")->setValue(0.8);
    }));
    QVERIFY(RunDialog([&] { return TfrmWPKopfFuss::Execute(editor); }, [](QDialog *d) {
        child<QCheckBox>(d, "cb01")->setChecked(true); // header of the first page
        child<QCheckBox>(d, "cb12")->setChecked(true); // footer of the other pages
        child<QComboBox>(d, "cbFusszeile")->setCurrentIndex(2);
    }));
    // Only the ticked texts exist afterwards: a first-page header and an other-pages footer, and
    // the read-back document has no all-pages header.
    QVERIFY(document.section(0).header(KVPageRange::FirstPage));
    QVERIFY(document.section(0).footer(KVPageRange::OtherPages));
    // After this the editor's cursor types into the footer, not into the body.
    editor.activateText(document.section(0).footer(KVPageRange::OtherPages)); // shown for editing
    QCOMPARE(editor.activeText(), document.section(0).footer(KVPageRange::OtherPages));
    editor.textCursor().insertText(QStringLiteral("Fuß der Folgeseiten"));
    QVERIFY(editor.isModified());

    // Every attribute below is checked on the document read back, not on the edited one.
    const std::unique_ptr<KVDocument> read = roundTrip(document);
    QVERIFY(read);
    const QTextBlock first = read->body()->firstBlock();
    const QTextCharFormat character = QTextCursor(first).block().begin().fragment().charFormat();
    QCOMPARE(character.fontPointSize(), 14.0);
    QCOMPARE(character.fontWeight(), int(QFont::Bold));
    QVERIFY(character.fontStrikeOut());
    QCOMPARE(character.foreground().color(), QColor(Qt::red));
    QCOMPARE(character.verticalAlignment(), QTextCharFormat::AlignSuperScript);
    const QTextBlockFormat paragraph = first.next().blockFormat();
    QCOMPARE(paragraph.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(qRound(paragraph.leftMargin()), qRound(KVTwips::fromCm(1.5)));
    QCOMPARE(qRound(KVTwips::fromQtPixels(paragraph.bottomMargin())), 120);
    QCOMPARE(paragraph.lineHeightType(), int(QTextBlockFormat::FixedHeight));
    QVERIFY(paragraph.boolProperty(KVTextProperty::KeepWithNext));
    QVERIFY(!read->widowOrphanControl());
    const QList<KVTabStop> tabs = KVTabStop::of(first.next().next().blockFormat());
    QCOMPARE(tabs.size(), 2);
    QCOMPARE(tabs[0].type, QTextOption::RightTab);
    QCOMPARE(tabs[0].leader, KVTabLeader::None);
    QCOMPARE(tabs[1].type, QTextOption::DelimiterTab);
    QCOMPARE(tabs[1].delimiter, QLatin1Char(','));
    QCOMPARE(tabs[1].leader, KVTabLeader::Dots);
    QCOMPARE(qRound(tabs[1].position), qRound(KVTwips::fromCm(5)));
    const KVPageSetup setup = read->section(0).pageSetup();
    QVERIFY(setup.isLandscape());
    QCOMPARE(setup.marginLeft, qRound(KVTwips::fromCm(3)));
    QCOMPARE(setup.headerDistance, qRound(KVTwips::fromCm(0.8)));
    QVERIFY(read->section(0).header(KVPageRange::FirstPage));
    QCOMPARE(read->section(0).footer(KVPageRange::OtherPages)->toPlainText(), QStringLiteral("Fuß der Folgeseiten"));
    QVERIFY(!read->section(0).header(KVPageRange::AllPages));
    QCOMPARE(first.blockFormat().doubleProperty(KVTextProperty::BorderBottom), 20.0);
    QCOMPARE(first.blockFormat().background().color(), QColor(0xE0, 0xE0, 0xE0));
    QVERIFY(read->style(QStringLiteral("Hervorhebung")));
    const QTextBlock third = first.next().next();
    // The third paragraph carries the style's name and the bold weight taken from paragraph 0.
    QCOMPARE(third.blockFormat().stringProperty(KVTextProperty::ParagraphStyle), QStringLiteral("Hervorhebung"));
    QCOMPARE(third.begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
}

void TestWPDialogs::dialogChangeIsOneUndoStep()
{
    KVDocument document;
    QTextCursor(document.body()).insertText(QStringLiteral("eins zwei"));
    KVDocumentEditor editor;
    editor.setDocument(&document);
    // With the whole document selected, the dialog's italic and size apply to all of its text.
    QTextCursor all = editor.textCursor();
    all.select(QTextCursor::Document);
    editor.setTextCursor(all);
    QVERIFY(RunDialog([&] { return TfrmWPZeichen::Execute(editor); }, [](QDialog *d) {
        child<QCheckBox>(d, "cbKursiv")->setChecked(true);
        child<QDoubleSpinBox>(d, "seGroesse")->setValue(20);
    }));
    QVERIFY(document.body()->firstBlock().begin().fragment().charFormat().fontItalic());
    // Italic and size together leave exactly one undo step, and a single undo clears the italic.
    QCOMPARE(document.body()->availableUndoSteps(), 1);
    editor.undo();
    QVERIFY(!document.body()->firstBlock().begin().fragment().charFormat().fontItalic());
    // A rejected dialog returns false.
    QVERIFY(!RunDialog([&] { return TfrmWPZeichen::Execute(editor); }, [](QDialog *d) { d->reject(); }));
}

void TestWPDialogs::tableOperations()
{
    KVDocument document;
    KVDocumentEditor editor;
    editor.setDocument(&document);
    // 3 rows × 4 columns are inserted at the cursor, which then sits inside the new table.
    QVERIFY(RunDialog([&] { return TfrmWPTabelle::Execute(editor); }, [](QDialog *d) {
        child<QSpinBox>(d, "seZeilen")->setValue(3);
        child<QSpinBox>(d, "seSpalten")->setValue(4);
    }));
    QTextCursor cursor = editor.textCursor();
    QTextTable *table = cursor.currentTable();
    QVERIFY(table);
    QCOMPARE(table->rows(), 3);
    QCOMPARE(table->columns(), 4);

    // Merge the first two cells of row 0, split them again, then merge for good.
    QTextCursor span = table->cellAt(0, 0).firstCursorPosition();
    span.setPosition(table->cellAt(0, 1).firstCursorPosition().position(), QTextCursor::KeepAnchor);
    QVERIFY(KVTableCommands::mergeCells(span));
    QCOMPARE(table->cellAt(0, 0).columnSpan(), 2);
    QTextCursor inMerged = table->cellAt(0, 0).firstCursorPosition();
    // Splitting restores a column span of 1; a second split finds nothing joined and returns
    // false.
    QVERIFY(KVTableCommands::splitCell(inMerged));
    QCOMPARE(table->cellAt(0, 0).columnSpan(), 1);
    QVERIFY(!KVTableCommands::splitCell(inMerged)); // nothing left to split
    span = table->cellAt(1, 0).firstCursorPosition();
    span.setPosition(table->cellAt(2, 0).firstCursorPosition().position(), QTextCursor::KeepAnchor);
    // Cells (1,0) and (2,0) are now joined for good, a row span of 2.
    QVERIFY(KVTableCommands::mergeCells(span));

    QTextCursor cells = table->cellAt(2, 1).firstCursorPosition();
    cells.setPosition(table->cellAt(2, 2).firstCursorPosition().position(), QTextCursor::KeepAnchor);
    editor.setTextCursor(cells);
    // Only the selected cells (2,1) and (2,2) get a line of 2 and "Hellgelb".
    QVERIFY(RunDialog([&] { return TfrmWPRahmen::Execute(editor); }, [](QDialog *d) {
        child<QDoubleSpinBox>(d, "seLinie")->setValue(2);
        child<QComboBox>(d, "cbSchattierung")->setCurrentText(QStringLiteral("Hellgelb"));
    }));

    QTextCursor inRow = table->cellAt(0, 2).firstCursorPosition();
    // The text gives the round trip a way to show that it left together with its row.
    inRow.insertText(QStringLiteral("weg"));
    // Deleting row 0 moves the others up: old row 1 becomes row 0 and old row 2 becomes row 1, so
    // the joined cell now starts at (0,0) and the shaded cells are in row 1.
    QVERIFY(KVTableCommands::deleteRows(inRow));
    QCOMPARE(table->rows(), 2);
    QTextCursor inColumn = table->cellAt(0, 3).firstCursorPosition();
    // The cursor in column 3 deletes that column, which leaves three columns.
    QVERIFY(KVTableCommands::deleteColumns(inColumn));
    QCOMPARE(table->columns(), 3);

    const std::unique_ptr<KVDocument> read = roundTrip(document);
    QVERIFY(read);
    QTextTable *back = nullptr;
    // Keeps the first table among the root frame's child frames.
    for (QTextFrame *frame : read->body()->rootFrame()->childFrames())
        back = back ? back : qobject_cast<QTextTable *>(frame);
    QVERIFY(back);
    QCOMPARE(back->rows(), 2);
    QCOMPARE(back->columns(), 3);
    QCOMPARE(back->cellAt(0, 0).rowSpan(), 2);
    const QTextTableCellFormat shaded = back->cellAt(1, 1).format().toTableCellFormat();
    // A line of 2 reads back as 40 twips on the top border and "Hellgelb" as #FFFFC0; cell (0,1),
    // formerly (1,1), was not selected and has no background.
    QCOMPARE(qRound(KVTwips::fromQtPixels(shaded.topBorder())), 40);
    QCOMPARE(shaded.background().color(), QColor(0xFF, 0xFF, 0xC0));
    QCOMPARE(back->cellAt(0, 1).format().toTableCellFormat().background().style(), Qt::NoBrush);
    QVERIFY(!read->body()->toPlainText().contains(QStringLiteral("weg")));

    QTextCursor outside(document.body());
    outside.movePosition(QTextCursor::End);
    // Outside a table deleteRows changes nothing and returns false.
    QVERIFY(!KVTableCommands::deleteRows(outside));
}

void TestWPDialogs::replaceAllIsOneStep()
{
    KVDocument document;
    QTextCursor(document.body()).insertText(QStringLiteral("Kind, kind und KIND"));
    KVDocumentEditor editor;
    editor.setDocument(&document);
    // The search dialog is built but not shown, and is driven through its fields and methods.
    TfrmWPSuchen dialog(editor, true);
    child<QLineEdit>(&dialog, "edSuchen")->setText(QStringLiteral("kind"));
    child<QLineEdit>(&dialog, "edErsetzen")->setText(QStringLiteral("Schüler"));
    // Without cbGross all three spellings match, and the three replacements form a single undo
    // step.
    QCOMPARE(dialog.AlleErsetzen(), 3);
    QCOMPARE(document.body()->toPlainText(), QStringLiteral("Schüler, Schüler und Schüler"));
    editor.undo();
    QCOMPARE(document.body()->toPlainText(), QStringLiteral("Kind, kind und KIND"));
    child<QCheckBox>(&dialog, "cbGross")->setChecked(true);
    // With cbGross checked only the lower-case "kind" matches; it starts at 6, right after "Kind,
    // ", and AlleErsetzen then replaces just that one.
    QVERIFY(dialog.Weitersuchen());
    QCOMPARE(editor.textCursor().selectionStart(), 6);
    QCOMPARE(dialog.AlleErsetzen(), 1);
}

// Changing a style reformats every paragraph that carries it, in one step.
void TestWPDialogs::changedStyleFormatsItsTextAgain()
{
    KVDocument document;
    QTextCursor(document.body()).insertText(QStringLiteral("Vorlage\nOhne Stil\nMit Stil"));
    KVDocumentEditor editor;
    editor.setDocument(&document);
    TfrmWPStilvorlagen styles(editor);
    selectParagraph(editor, 0);
    // Style "Noten" is made from paragraph 0 and given only to paragraph 2; paragraph 1 stays
    // without a style.
    QVERIFY(styles.Neu(QStringLiteral("Noten"), true));
    QTextCursor third(document.body()->findBlockByNumber(2));
    QVERIFY(document.applyStyle(third, QStringLiteral("Noten")));

    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // Aendern on an existing style returns true and reformats its paragraph, while an unknown name
    // returns false.
    QVERIFY(styles.Aendern(QStringLiteral("Noten"), bold, centred));
    QVERIFY(!styles.Aendern(QStringLiteral("Fehlt"), bold, centred));
    const auto paragraph = [&](int index) { return document.body()->findBlockByNumber(index); };
    QCOMPARE(paragraph(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The search for "Stil" starts at paragraph 2, so it finds the styled "Mit Stil" and not
    // paragraph 1's text; paragraph 1 must not be centred.
    QCOMPARE(QTextCursor(document.body()->find(QStringLiteral("Stil"), paragraph(2).position())).charFormat().fontWeight(),
             int(QFont::Bold));
    QVERIFY((paragraph(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask) != Qt::AlignHCenter);
    // The changed style itself is written to the file, not only the reformatted text.
    const std::unique_ptr<KVDocument> read = roundTrip(document);
    QVERIFY(read);
    QCOMPARE(read->style(QStringLiteral("Noten"))->charFormat.fontWeight(), int(QFont::Bold));
    // A single undo takes back the centring of paragraph 2.
    editor.undo();
    QVERIFY((paragraph(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask) != Qt::AlignHCenter);
}

QTEST_MAIN(TestWPDialogs)
#include "tst_wpdialogs.moc"
