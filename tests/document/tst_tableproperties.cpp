// Table properties, line and page break control and cells joined across rows:
// what the dialogs write, what they leave alone, how the files keep it and
// how the pages break.

#include "KVModalDialogs.h"
#include "document/KVBreakControl.h"
#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVPagination.h"
#include "document/KVTableCommands.h"
#include "document/KVTableProperties.h"
#include "document/KVTextDocument.h"
#include "document/KVTextGeometry.h"
#include "document/KVTextProperty.h"
#include "document/KVTwips.h"
#include "document/fKVWPTAbsatzkontrolle.h"
#include "document/fTabelleneigenschaften.h"
#include "document/widgets/KVDocumentEditor.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextTable>

namespace {

QTextTable *firstTable(QTextDocument *text)
{
    for (QTextFrame *frame : text->rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            return table;
    return nullptr;
}

// A 2 × 2 table: 8000 twips wide, a first column of 1000 twips (shown as
// 1.76 cm, which is 998 twips when typed in), a first row of exactly 600
// twips, and the first cell aligned to the bottom.
QTextTable *storedTable(KVDocument &document)
{
    QTextTableFormat format;
    // Widths go in as Qt pixels converted from twips; stored() converts them back and rounds,
    // which gives 8000 and 1000 again, as the first check in appliesOnlyWhatChanged requires.
    format.setWidth(QTextLength(QTextLength::FixedLength, KVTwips::toQtPixels(8000)));
    // The empty QTextLength leaves the second column variable, so only column 0 has a fixed width.
    format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, KVTwips::toQtPixels(1000)), QTextLength()});
    QTextTable *table = QTextCursor(document.body()).insertTable(2, 2, format);
    for (int column = 0; column < 2; ++column) {
        QTextTableCell cell = table->cellAt(0, column);
        QTextCharFormat cellFormat = cell.format();
        // The row height is kept in each cell's char format, so both cells of row 0 get it, and
        // rowHeight() reads it back cell by cell.
        cellFormat.setProperty(KVTextProperty::RowHeight, 600.0);
        cellFormat.setProperty(KVTextProperty::RowHeightExact, true);
        if (column == 0)
            cellFormat.setVerticalAlignment(QTextCharFormat::AlignBottom);
        cell.setFormat(cellFormat);
    }
    // Undo is enabled and the stack emptied after the setup, so building the table is not an undo
    // step and tests count only their own edits.
    document.body()->setUndoRedoEnabled(true);
    document.body()->clearUndoRedoStacks();
    return table;
}

// Converts a Qt pixel length to twips and rounds it, e.g. a column of KVTwips::toQtPixels(1000)
// reads back as "1000".
QString twips(qreal qtPixels)
{
    return QString::number(qRound(KVTwips::fromQtPixels(qtPixels)));
}

QString alignment(const QTextTableCell &cell)
{
    // Only middle and bottom have words; any other stored alignment, top included, gives "?", so
    // an expected empty string proves the property was removed rather than set to top.
    switch (cell.format().verticalAlignment()) {
    case QTextCharFormat::AlignMiddle:
        return QStringLiteral("zentriert");
    case QTextCharFormat::AlignBottom:
        return QStringLiteral("unten");
    default:
        return cell.format().hasProperty(QTextFormat::TextVerticalAlignment) ? QStringLiteral("?") : QString();
    }
}

QString rowHeight(const QTextTableCell &cell)
{
    const QTextCharFormat format = cell.format();
    // An exact flag without a height shows as "?". The " genau" suffix depends on whether the
    // exact property exists, not on its value, so a missing suffix proves the flag was removed and
    // not merely set to false.
    if (!format.hasProperty(KVTextProperty::RowHeight))
        return format.hasProperty(KVTextProperty::RowHeightExact) ? QStringLiteral("?") : QString();
    return QString::number(qRound(format.doubleProperty(KVTextProperty::RowHeight)))
           + (format.hasProperty(KVTextProperty::RowHeightExact) ? QStringLiteral(" genau") : QString());
}

// What the table stores, one word per attribute; empty where nothing is stored.
QStringList stored(QTextTable *table)
{
    const QTextTableFormat format = table->format();
    const QTextLength width = format.width();
    // value(0) yields a default, variable QTextLength when no constraints are stored, and that
    // maps to an empty string.
    const QTextLength column = format.columnWidthConstraints().value(0);
    return {width.type() == QTextLength::FixedLength ? twips(width.rawValue()) : QString(),
            column.type() == QTextLength::FixedLength ? twips(column.rawValue()) : QString(),
            rowHeight(table->cellAt(0, 0)), rowHeight(table->cellAt(0, 1)), alignment(table->cellAt(0, 0))};
}

// Undoes once; true when that took back all there was to undo.
bool undoneInOneStep(QTextDocument *text)
{
    // With nothing to undo it returns false and leaves the document alone; otherwise it undoes
    // exactly one step, even when more remain and the result is false.
    if (!text->isUndoAvailable())
        return false;
    text->undo();
    return !text->isUndoAvailable();
}

// What storedTable() stores, in the words of stored().
const QStringList kStored{QStringLiteral("8000"), QStringLiteral("1000"), QStringLiteral("600 genau"),
                          QStringLiteral("600 genau"), QStringLiteral("unten")};

std::unique_ptr<KVDocument> roundTrip(const KVDocument &document, KVDocumentFormat format)
{
    // Writes the document in the given format and reads that into a fresh document; a failed read
    // gives null, which callers check with QVERIFY before use.
    auto copy = std::make_unique<KVDocument>();
    if (!KVDocumentIO::read(KVDocumentIO::write(document, format), *copy))
        return nullptr;
    return copy;
}

QList<QList<std::pair<int, int>>> spans(QTextTable *table)
{
    QList<QList<std::pair<int, int>>> rows;
    for (int row = 0; row < table->rows(); ++row) {
        rows.append(QList<std::pair<int, int>>());
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            // A grid position holds (rowSpan, columnSpan) only when the cell starts there;
            // positions covered by a spanning cell get (0, 0), so a 2 × 2 cell at (2,1) gives one
            // (2, 2) and three (0, 0).
            rows.last().append(cell.row() == row && cell.column() == column
                                   ? std::pair(cell.rowSpan(), cell.columnSpan())
                                   : std::pair(0, 0));
        }
    }
    return rows;
}

} // namespace

Q_DECLARE_METATYPE(KVTableProperties)

class TestTableProperties : public QObject
{
    Q_OBJECT

private slots:
    // Each _data slot fills the rows with which QTest runs the slot of the same name.
    void appliesOnlyWhatChanged_data();
    void appliesOnlyWhatChanged();
    void dialogWorksOnSelectionOrCurrentCellInOneStep();
    void dialogOutsideATableChangesNothing();
    void joinedCellSharesItsWidth();
    void breakControlOnSelectedParagraphs();
    void keptParagraphMovesToTheNextPage();
    void verticalMergeSurvivesFiles_data();
    void verticalMergeSurvivesFiles();
    void tableAttributesSurviveRtf();
};

void TestTableProperties::appliesOnlyWhatChanged_data()
{
    // Each row is a change made to the properties as read, plus the five words stored() must give
    // afterwards, in kStored's order.
    QTest::addColumn<std::function<void(KVTableProperties &)>>("change");
    QTest::addColumn<QStringList>("expected");

    using Change = std::function<void(KVTableProperties &)>;
    // table width, first column, row height (both cells), alignment of the first cell
    const QStringList &before = kStored;
    // Builds an expected list from kStored with one entry replaced.
    const auto with = [&before](int index, const QString &value) {
        QStringList expected = before;
        expected[index] = value;
        return expected;
    };
    QTest::newRow("nothing changed") << Change([](KVTableProperties &) {}) << before;
    // These are the values the dialog shows for the stored 8000, 1000 and 600 twips; setting them
    // again must not write the slightly different twips they convert to, such as 998 for 1.76 cm.
    QTest::newRow("values typed again") << Change([](KVTableProperties &p) {
        p.cellWidth = 1.76;
        p.tableWidth = 14.11;
        p.rowHeight = 1.06;
    }) << before;
    // 2.5 cm × 1440 / 2.54 ≈ 1417.3 twips, stored as 1417; in the same way 10 cm gives 5669.
    QTest::newRow("cell width") << Change([](KVTableProperties &p) { p.cellWidth = 2.5; }) << with(1, QStringLiteral("1417"));
    QTest::newRow("cell width 0 removes it") << Change([](KVTableProperties &p) { p.cellWidth = 0; }) << with(1, QString());
    QTest::newRow("table width") << Change([](KVTableProperties &p) { p.tableWidth = 10; }) << with(0, QStringLiteral("5669"));
    QTest::newRow("table width 0 removes it") << Change([](KVTableProperties &p) { p.tableWidth = 0; }) << with(0, QString());
    // Switching to a minimum height keeps 600 in both cells of the row but drops the exact flag
    // from both.
    QStringList minimum = with(2, QStringLiteral("600"));
    minimum[3] = QStringLiteral("600");
    QTest::newRow("mindestens keeps the height, drops exact")
        << Change([](KVTableProperties &p) { p.rowHeightExact = false; }) << minimum;
    QStringList higher = with(2, QStringLiteral("850 genau"));
    higher[3] = QStringLiteral("850 genau");
    // 1.5 cm ≈ 850.4 twips, written to both cells of row 0 with the exact flag kept.
    QTest::newRow("row height") << Change([](KVTableProperties &p) { p.rowHeight = 1.5; }) << higher;
    QStringList noHeight = with(2, QString());
    noHeight[3] = QString();
    QTest::newRow("row height 0 removes both") << Change([](KVTableProperties &p) { p.rowHeight = 0; }) << noHeight;
    QTest::newRow("zentriert") << Change([](KVTableProperties &p) { p.verticalAlignment = KVTableProperties::Centre; })
                               << with(4, QStringLiteral("zentriert"));
    QTest::newRow("oben removes the alignment")
        << Change([](KVTableProperties &p) { p.verticalAlignment = KVTableProperties::Top; }) << with(4, QString());
}

void TestTableProperties::appliesOnlyWhatChanged()
{
    QFETCH(std::function<void(KVTableProperties &)>, change);
    QFETCH(QStringList, expected);
    KVDocument document;
    QTextTable *table = storedTable(document);
    // Checks the fixture first, so a later failure points at apply() rather than at the setup.
    QCOMPARE(stored(table), kStored);
    const QTextCursor cursor = table->cellAt(0, 0).firstCursorPosition();
    // read() gives centimetres to two decimals: 8000 twips → 14.11, 1000 → 1.76 and 600 → 1.06.
    const KVTableProperties shown = KVTableProperties::read(cursor);
    QCOMPARE(shown.tableWidth.value_or(-1), 14.11);
    QCOMPARE(shown.cellWidth.value_or(-1), 1.76);
    QCOMPARE(shown.rowHeight.value_or(-1), 1.06);
    QVERIFY(shown.rowHeightExact);
    QCOMPARE(shown.verticalAlignment.value_or(-1), int(KVTableProperties::Bottom));

    KVTableProperties wanted = shown;
    change(wanted);
    // apply() gets both the shown and the wanted values, so it writes only the fields that differ;
    // it returns whether anything was written.
    const bool changed = KVTableProperties::apply(cursor, shown, wanted);
    QCOMPARE(stored(table), expected);
    // A change must be exactly one undo step, and undoing it must restore all five words; with no
    // change there is nothing to undo and the table must still match kStored.
    QCOMPARE(changed, expected != kStored);
    QCOMPARE(undoneInOneStep(document.body()), changed);
    QCOMPARE(stored(table), kStored);
}

void TestTableProperties::dialogWorksOnSelectionOrCurrentCellInOneStep()
{
    KVDocument document;
    QTextCursor body(document.body());
    QTextTable *table = body.insertTable(3, 3);
    // The table starts without column widths, and the cleared stack leaves the dialog's edit as
    // the only undo step.
    document.body()->clearUndoRedoStacks();
    KVDocumentEditor editor;
    editor.setDocument(&document);

    // Cells (0,1) to (1,2) selected, the cursor ending in row 1.
    QTextCursor cells = table->cellAt(0, 1).firstCursorPosition();
    cells.setPosition(table->cellAt(1, 2).firstCursorPosition().position(), QTextCursor::KeepAnchor);
    editor.setTextCursor(cells);
    // The dialog shows 0 cm because the selected columns have no fixed width, and "mindestens"
    // because no exact flag is stored; the test then sets 3 cm, "zentriert" and an exact height of
    // 2 cm.
    QVERIFY(RunDialog([&] { return TfrmTabelleneigenschaften::Execute(editor); }, [](QDialog *d) {
        QVERIFY(child<QDoubleSpinBox>(d, "seTabelleBreite")->isEnabled());
        QCOMPARE(child<QDoubleSpinBox>(d, "seZelleBreite")->value(), 0.0);
        QCOMPARE(child<QComboBox>(d, "cbZeileHoehe")->currentText(), QStringLiteral("mindestens"));
        child<QDoubleSpinBox>(d, "seZelleBreite")->setValue(3);
        child<QComboBox>(d, "cbAusrichtung")->setCurrentText(QStringLiteral("zentriert"));
        child<QDoubleSpinBox>(d, "seZeileHoehe")->setValue(2);
        child<QComboBox>(d, "cbZeileHoehe")->setCurrentText(QStringLiteral("genau"));
    }));
    // 3 cm ≈ 1700.8 twips, so each selected column, 1 and 2, becomes 1701 while column 0 stays
    // variable.
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    QCOMPARE(widths.value(0).type(), QTextLength::VariableLength);
    for (int column : {1, 2})
        QCOMPARE(twips(widths.value(column).rawValue()), QStringLiteral("1701"));
    // The alignment reaches each selected cell, but the height is written only in row 1, the row
    // the cursor ends in, and there in all three cells, column 0 included; 2 cm ≈ 1133.9, stored
    // as 1134.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const bool selected = row < 2 && column > 0;
            QCOMPARE(alignment(table->cellAt(row, column)), selected ? QStringLiteral("zentriert") : QString());
            QCOMPARE(rowHeight(table->cellAt(row, column)), row == 1 ? QStringLiteral("1134 genau") : QString());
        }
    }
    // Width, alignment and height are all taken back by a single undo.
    QVERIFY(undoneInOneStep(document.body()));
    QCOMPARE(table->format().columnWidthConstraints().value(1).type(), QTextLength::VariableLength);
    QCOMPARE(alignment(table->cellAt(0, 1)), QString());
    QCOMPARE(rowHeight(table->cellAt(1, 0)), QString());

    // Without a selection only the cursor's cell.
    editor.setTextCursor(table->cellAt(2, 0).firstCursorPosition());
    QVERIFY(RunDialog([&] { return TfrmTabelleneigenschaften::Execute(editor); }, [](QDialog *d) {
        child<QComboBox>(d, "cbAusrichtung")->setCurrentText(QStringLiteral("unten"));
    }));
    QCOMPARE(alignment(table->cellAt(2, 0)), QStringLiteral("unten"));
    QCOMPARE(alignment(table->cellAt(2, 1)), QString());
    // Cancelled or unchanged: nothing is written.
    QVERIFY(!RunDialog([&] { return TfrmTabelleneigenschaften::Execute(editor); }, [](QDialog *d) {
        child<QComboBox>(d, "cbAusrichtung")->setCurrentText(QStringLiteral("oben"));
        d->reject();
    }));
    // Accepting without any change also returns false.
    QVERIFY(!RunDialog([&] { return TfrmTabelleneigenschaften::Execute(editor); }, [](QDialog *) {}));
    QCOMPARE(alignment(table->cellAt(2, 0)), QStringLiteral("unten"));
    // Exactly one step is left, the "unten" change, so neither the cancelled nor the unchanged
    // dialog added a step.
    QVERIFY(undoneInOneStep(document.body()));
}

void TestTableProperties::dialogOutsideATableChangesNothing()
{
    KVDocument document;
    QTextCursor(document.body()).insertText(QStringLiteral("kein Tisch"));
    KVDocumentEditor editor;
    editor.setDocument(&document);
    // With the cursor outside any table every field is disabled and Execute returns false, and the
    // editor must stay unmodified.
    QVERIFY(!RunDialog([&] { return TfrmTabelleneigenschaften::Execute(editor); }, [](QDialog *d) {
        for (const char *name : {"seTabelleBreite", "seZeileHoehe", "seZelleBreite"})
            QVERIFY(!child<QDoubleSpinBox>(d, name)->isEnabled());
        for (const char *name : {"cbZeileHoehe", "cbAusrichtung"})
            QVERIFY(!child<QComboBox>(d, name)->isEnabled());
    }));
    QVERIFY(!editor.isModified());
}

void TestTableProperties::joinedCellSharesItsWidth()
{
    KVDocument document;
    QTextTableFormat format;
    // Columns of 1000 twips, 3000 twips and variable width; (0,0) is then joined across columns
    // 0–1 and (1,1) across columns 1–2.
    format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, KVTwips::toQtPixels(1000)),
                                      QTextLength(QTextLength::FixedLength, KVTwips::toQtPixels(3000)), QTextLength()});
    QTextTable *table = QTextCursor(document.body()).insertTable(2, 3, format);
    table->mergeCells(0, 0, 1, 2);
    table->mergeCells(1, 1, 1, 2);
    // Lists fixed widths in twips and variable ones as "auto".
    const auto widths = [table] {
        QStringList list;
        for (const QTextLength &width : table->format().columnWidthConstraints())
            list.append(width.type() == QTextLength::FixedLength ? twips(width.rawValue()) : QStringLiteral("auto"));
        return list;
    };
    // Reads a cell's properties, changes only the cell width and applies the result.
    const auto setWidth = [](const QTextCursor &cursor, double cm) {
        const KVTableProperties shown = KVTableProperties::read(cursor);
        KVTableProperties wanted = shown;
        wanted.cellWidth = cm;
        return KVTableProperties::apply(cursor, shown, wanted);
    };
    const QTextCursor joinedFixed = table->cellAt(0, 0).firstCursorPosition();
    QCOMPARE(KVTableProperties::read(joinedFixed).cellWidth.value_or(-1), 7.06); // 4000 twips
    // 14.11 cm is about 8000 twips, shared between the two spanned columns in their old 1:3
    // proportion, which gives 2000 and 5999 after rounding.
    QVERIFY(setWidth(joinedFixed, 14.11));
    QCOMPARE(widths(), QStringList({QStringLiteral("2000"), QStringLiteral("5999"), QStringLiteral("auto")}));
    // Over a column without a width: no width shown, and a new one is shared evenly.
    const QTextCursor joinedMixed = table->cellAt(1, 1).firstCursorPosition();
    QCOMPARE(KVTableProperties::read(joinedMixed).cellWidth.value_or(-1), 0.0);
    // 7.06 cm, a little over 4000 twips, is split evenly between the two spanned columns, 2002
    // each; column 1 loses its 5999 and column 0 keeps 2000.
    QVERIFY(setWidth(joinedMixed, 7.06));
    QCOMPARE(widths(), QStringList({QStringLiteral("2000"), QStringLiteral("2002"), QStringLiteral("2002")}));
}

void TestTableProperties::breakControlOnSelectedParagraphs()
{
    KVDocument document;
    // insertText turns each \n into a paragraph break, which gives three paragraphs.
    QTextCursor(document.body()).insertText(QStringLiteral("eins\nzwei\ndrei"));
    document.body()->clearUndoRedoStacks();
    KVDocumentEditor editor;
    editor.setDocument(&document);
    const auto paragraph = [&document](int index) { return document.body()->findBlockByNumber(index).blockFormat(); };

    QTextCursor selection(document.body()->findBlockByNumber(0));
    // The selection runs from the start of paragraph 0 into paragraph 1, so both are affected and
    // paragraph 2 is not.
    selection.setPosition(document.body()->findBlockByNumber(1).position() + 2, QTextCursor::KeepAnchor);
    editor.setTextCursor(selection);
    // The dialog opens with cbAbsatzkontrolle checked and cbNichtTrennen unchecked; the test turns
    // cbAbsatzkontrolle off and both keep options on.
    QVERIFY(RunDialog([&] { return TfrmKVWPTAbsatzkontrolle::EditBreakControl(editor); }, [](QDialog *d) {
        QVERIFY(child<QCheckBox>(d, "cbAbsatzkontrolle")->isChecked());
        QVERIFY(!child<QCheckBox>(d, "cbNichtTrennen")->isChecked());
        child<QCheckBox>(d, "cbAbsatzkontrolle")->setChecked(false);
        child<QCheckBox>(d, "cbNichtTrennen")->setChecked(true);
        child<QCheckBox>(d, "cbZusammenhalten")->setChecked(true);
    }));
    // cbAbsatzkontrolle acts on the document's widowOrphanControl, while cbNichtTrennen and
    // cbZusammenhalten land as KeepWithNext and KeepTogether on each selected paragraph.
    QVERIFY(!document.widowOrphanControl());
    for (int index : {0, 1}) {
        QVERIFY(paragraph(index).boolProperty(KVTextProperty::KeepWithNext));
        QVERIFY(paragraph(index).boolProperty(KVTextProperty::KeepTogether));
    }
    QVERIFY(!paragraph(2).boolProperty(KVTextProperty::KeepWithNext));
    QVERIFY(editor.isModified());

    // Both file formats must keep the two flags on paragraph 1 and must not carry them to
    // paragraph 2.
    for (KVDocumentFormat format : {KVDocumentFormat::Native, KVDocumentFormat::Rtf}) {
        const std::unique_ptr<KVDocument> read = roundTrip(document, format);
        QVERIFY(read);
        const QTextBlockFormat second = read->body()->findBlockByNumber(1).blockFormat();
        QVERIFY(second.boolProperty(KVTextProperty::KeepWithNext));
        QVERIFY(second.boolProperty(KVTextProperty::KeepTogether));
        QVERIFY(!read->body()->findBlockByNumber(2).blockFormat().boolProperty(KVTextProperty::KeepTogether));
    }

    // Without a selection the current paragraph only; the dialog shows it.
    editor.setTextCursor(QTextCursor(document.body()->findBlockByNumber(1)));
    // The dialog shows the document-wide control still off and KeepTogether on from the earlier
    // change; the test clears only that flag.
    QVERIFY(RunDialog([&] { return TfrmKVWPTAbsatzkontrolle::EditBreakControl(editor); }, [](QDialog *d) {
        QVERIFY(!child<QCheckBox>(d, "cbAbsatzkontrolle")->isChecked());
        QVERIFY(child<QCheckBox>(d, "cbZusammenhalten")->isChecked());
        child<QCheckBox>(d, "cbZusammenhalten")->setChecked(false);
    }));
    // Only paragraph 1 loses KeepTogether, and its KeepWithNext is left as it was.
    QVERIFY(paragraph(0).boolProperty(KVTextProperty::KeepTogether));
    QVERIFY(!paragraph(1).boolProperty(KVTextProperty::KeepTogether));
    QVERIFY(paragraph(1).boolProperty(KVTextProperty::KeepWithNext));
    // The first undo takes back the single-paragraph change and gives paragraph 1 its KeepTogether
    // again.
    QVERIFY(document.body()->isUndoAvailable());
    document.body()->undo();
    QVERIFY(paragraph(1).boolProperty(KVTextProperty::KeepTogether));
    QVERIFY(undoneInOneStep(document.body())); // the selection's paragraphs in one step
    QVERIFY(!paragraph(0).boolProperty(KVTextProperty::KeepTogether));
    QVERIFY(!paragraph(1).boolProperty(KVTextProperty::KeepWithNext));
}

void TestTableProperties::keptParagraphMovesToTheNextPage()
{
    // Ten short paragraphs, then a long one that starts two and a half lines above the end of the page.
    struct Break
    {
        // Layout positions and heights; firstPageEnd is where the first page slice ends.
        qreal firstPageEnd, paragraphTop, paragraphHeight, pageHeight;
    };
    // Builds ten one-line paragraphs and a last paragraph of the sentence repeated `sentences`
    // times, sets KeepTogether on that last paragraph only, and lays the text out 10 cm wide.
    const auto paginate = [](int sentences, bool keepTogether) {
        KVDocument document;
        KVTextDocument &text = *document.body();
        QTextCursor cursor(&text);
        for (int i = 0; i < 10; ++i)
            cursor.insertText(QStringLiteral("Zeile %1\n").arg(i));
        cursor.insertText(QStringLiteral("Ein langer Absatz, der über mehrere Zeilen läuft und am Ende der Seite "
                                         "nicht mehr ganz Platz findet. ").repeated(sentences));
        QTextBlockFormat keep;
        keep.setProperty(KVTextProperty::KeepTogether, keepTogether);
        cursor.mergeBlockFormat(keep);
        text.layOut(KVTwips::fromCm(10));
        const QTextBlock last = text.lastBlock();
        const QRectF rect = text.documentLayout()->blockBoundingRect(last);
        // The page is made to end two and a half lines into the last paragraph: its top plus 2.5
        // times the height of its first line.
        const qreal pageHeight = rect.top() + 2.5 * last.layout()->lineAt(0).height();
        // The height lambda ignores the page index, so every page has that same height.
        const QList<KVPageSlice> pages = KVPagination::paginate(KVTextGeometry::pageAtoms(text), rect.bottom(),
                                                                [pageHeight](int) { return pageHeight; }, false);
        return Break{pages.first().to, rect.top(), rect.height(), pageHeight};
    };
    // Three sentences fit within one page, so without KeepTogether the break falls inside the
    // paragraph.
    Break fits = paginate(3, false);
    QVERIFY(fits.paragraphHeight < fits.pageHeight);
    QVERIFY(fits.firstPageEnd > fits.paragraphTop); // split at the end of the page
    // With KeepTogether the first page ends exactly at the paragraph's top, so the whole paragraph
    // starts the next page.
    fits = paginate(3, true);
    QCOMPARE(fits.firstPageEnd, fits.paragraphTop); // moved whole
    // Twelve sentences are taller than a page, so KeepTogether cannot hold and the paragraph is
    // split anyway.
    const Break tall = paginate(12, true);
    QVERIFY(tall.paragraphHeight > tall.pageHeight);
    QVERIFY(tall.firstPageEnd > tall.paragraphTop); // taller than a page: it breaks as any other
}

void TestTableProperties::verticalMergeSurvivesFiles_data()
{
    QTest::addColumn<KVDocumentFormat>("format");
    QTest::newRow("native") << KVDocumentFormat::Native;
    QTest::newRow("rtf") << KVDocumentFormat::Rtf;
}

void TestTableProperties::verticalMergeSurvivesFiles()
{
    QFETCH(KVDocumentFormat, format);
    KVDocument document;
    QTextTable *table = QTextCursor(document.body()).insertTable(4, 3);
    // Each cell gets its row and column as text, e.g. "12" for row 1, column 2, so contents can be
    // checked after the round trip.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            table->cellAt(row, column).firstCursorPosition().insertText(QStringLiteral("%1%2").arg(row).arg(column));
    // Turned on here so the merge below can be undone and redone.
    document.body()->setUndoRedoEnabled(true);

    // Rows 0 and 1 of the first two columns, column by column.
    QTextCursor cells = table->cellAt(0, 0).firstCursorPosition();
    cells.setPosition(table->cellAt(1, 1).firstCursorPosition().position(), QTextCursor::KeepAnchor);
    // The vertical merge gives two 2 × 1 cells, not one 2 × 2 cell, and a single undo takes back
    // both.
    QVERIFY(KVTableCommands::mergeCellsVertically(cells));
    QVERIFY(undoneInOneStep(document.body()));
    QCOMPARE(table->cellAt(0, 0).rowSpan(), 1);
    QCOMPARE(table->cellAt(0, 1).rowSpan(), 1);
    // Redo puts the merge back for the checks below.
    document.body()->redo();
    // Rows 2 and 3 of the last two columns into one cell.
    cells = table->cellAt(2, 1).firstCursorPosition();
    cells.setPosition(table->cellAt(3, 2).firstCursorPosition().position(), QTextCursor::KeepAnchor);
    // Unlike the vertical command, mergeCells joins the 2 × 2 block into a single cell.
    QVERIFY(KVTableCommands::mergeCells(cells));
    QTextCursor single = table->cellAt(3, 0).firstCursorPosition();
    // A single cell has nothing to join vertically, so the command returns false.
    QVERIFY(!KVTableCommands::mergeCellsVertically(single));

    using Row = QList<std::pair<int, int>>;
    // Row by row: 2 × 1 cells in columns 0 and 1 over rows 0–1, a 2 × 2 cell at (2,1), and (0, 0)
    // at each covered position.
    const QList<Row> expected{{{2, 1}, {2, 1}, {1, 1}}, {{0, 0}, {0, 0}, {1, 1}}, {{1, 1}, {2, 2}, {0, 0}}, {{1, 1}, {0, 0}, {0, 0}}};
    QCOMPARE(spans(table), expected);

    const std::unique_ptr<KVDocument> read = roundTrip(document, format);
    QVERIFY(read);
    QTextTable *back = firstTable(read->body());
    QVERIFY(back);
    QCOMPARE(spans(back), expected);
    // The joined cell (0,1) keeps "01" as its first paragraph, and (1,2), never merged, keeps
    // "12".
    QCOMPARE(back->cellAt(0, 1).firstCursorPosition().block().text(), QStringLiteral("01"));
    QCOMPARE(back->cellAt(1, 2).firstCursorPosition().block().text(), QStringLiteral("12"));

    // The joined rows stay on one page: they are one atom group kept together.
    read->body()->layOut(KVTwips::fromCm(16));
    const QList<KVPageAtom> atoms = KVTextGeometry::pageAtoms(*read->body());
    QCOMPARE(atoms.size(), 4);
    for (int row : {0, 2}) {
        QCOMPARE(atoms[row].paragraph, atoms[row + 1].paragraph);
        QCOMPARE(atoms[row + 1].line, 1);
        QVERIFY(atoms[row].keepTogether && atoms[row + 1].keepTogether);
    }
    // The two joined pairs must not share a paragraph value.
    QVERIFY(atoms[1].paragraph != atoms[2].paragraph);
}

void TestTableProperties::tableAttributesSurviveRtf()
{
    KVDocument document;
    QTextTable *table = storedTable(document);
    // Cell (1,1) is also centred, so an alignment in the second row is checked as well as the
    // fixture's first-row attributes.
    QTextCharFormat centred = table->cellAt(1, 1).format();
    centred.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    table->cellAt(1, 1).setFormat(centred);
    const std::unique_ptr<KVDocument> read = roundTrip(document, KVDocumentFormat::Rtf);
    QVERIFY(read);
    QTextTable *back = firstTable(read->body());
    QVERIFY(back);
    // All five stored words (table width, column 0, both row heights, alignment) must read back
    // from RTF as written.
    QCOMPARE(stored(back), stored(table));
    QCOMPARE(alignment(back->cellAt(1, 1)), QStringLiteral("zentriert"));
    // Column 1 had no width and must not gain one from the file.
    QCOMPARE(back->format().columnWidthConstraints().value(1).type(), QTextLength::VariableLength);
}

QTEST_MAIN(TestTableProperties)
#include "tst_tableproperties.moc"
