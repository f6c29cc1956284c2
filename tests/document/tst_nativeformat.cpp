// The native format keeps every element kind of a document.

#include "../support/KVTestImages.h"
#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVFields.h"
#include "document/KVNativeFormat.h"
#include "document/KVTwips.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

class TestNativeFormat : public QObject
{
    Q_OBJECT

private slots:
    void roundTripKeepsEveryElementKind();
    void stylesFormatTextAndKeepTheirNames();
    void controlCharactersFailTheSave();
};

namespace {

// One document holding every element kind the format knows.
std::unique_ptr<KVDocument> sampleDocument()
{
    auto document = std::make_unique<KVDocument>();
    document->setDefaultTabStop(850);
    document->WriteDocumentVariable(QStringLiteral("Vorschrift"), QStringLiteral("§ 6 Abs. 5 NSchG"));
    document->WriteDocumentVariable(QStringLiteral("FLZMK"), QStringLiteral("10,5;21"));
    KVStyle noten;
    noten.name = QStringLiteral("Noten");
    noten.blockFormat.setAlignment(Qt::AlignHCenter);
    noten.blockFormat.setBackground(QColor(0xcc, 0xcc, 0xcc));
    noten.charFormat.setFontPointSize(12);
    // Registered under the name Noten, which the body paragraph below refers to through
    // ParagraphStyle.
    document->setStyle(noten);

    KVSection &section = document->section(0);
    KVPageSetup setup;
    setup.marginLeft = 1134;
    setup.marginRight = 1134;
    setup.marginTop = 567;
    setup.marginBottom = 850;
    setup.headerDistance = 567;
    setup.footerDistance = 850;
    // These margins and distances are later compared as one whole page setup, so each value must
    // survive the round trip.
    section.setPageSetup(setup);

    QTextCursor header(section.ensureHeader(KVPageRange::FirstPage));
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // The bottom border of 20 is held as a custom property on the block format.
    centred.setProperty(KVTextProperty::BorderBottom, 20.0);
    centred.setBottomMargin(KVTwips::toQtPixels(57));
    header.setBlockFormat(centred);
    QTextCharFormat big;
    big.setFontFamilies({QStringLiteral("Arial")});
    big.setFontPointSize(20);
    big.setFontWeight(QFont::Bold);
    header.setCharFormat(big);
    // The header holds only a data field in bold 20 point Arial. It is the last of the four fields
    // that collect finds.
    KVFields::insertDataField(header, QStringLiteral("Schulname1@schule"), QStringLiteral("Schulname1"));

    QTextCursor footer(section.ensureFooter(KVPageRange::OtherPages));
    footer.insertText(QStringLiteral("Seite "));
    KVFields::insertTextField(footer, QStringLiteral("PAGE"));
    footer.insertText(QStringLiteral(" von "));
    // PAGE and NUMPAGES are text fields, and collect does not count them among the four fields
    // checked below.
    KVFields::insertTextField(footer, QStringLiteral("NUMPAGES"));

    QTextCursor body(section.body());
    QTextBlockFormat paragraph;
    paragraph.setLeftMargin(567);
    paragraph.setTextIndent(-283);
    paragraph.setTopMargin(KVTwips::toQtPixels(57));
    // Proportional line height of 150, together with a right tab and keep-with-next below; each is
    // a separate attribute the format must carry.
    paragraph.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    paragraph.setTabPositions({QTextOption::Tab(KVTwips::toQtPixels(9921), QTextOption::RightTab)});
    paragraph.setProperty(KVTextProperty::KeepWithNext, true);
    paragraph.setProperty(KVTextProperty::ParagraphStyle, QStringLiteral("Noten"));
    body.setBlockFormat(paragraph);
    QTextCharFormat styled;
    styled.setFontItalic(true);
    styled.setFontUnderline(true);
    styled.setFontStrikeOut(true);
    styled.setForeground(QColor(Qt::red));
    body.insertText(QStringLiteral("Kursiv\tmit Tab"), styled);
    QTextCharFormat super;
    super.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    body.insertText(QStringLiteral("hoch"), super);
    // A line separator breaks the line without starting a new paragraph.
    body.insertText(QString(QChar::LineSeparator) + QStringLiteral("Zeile 2 "), QTextCharFormat());
    KVFields::insertFormField(body, QStringLiteral("Text_Bemerkung"), QStringLiteral("bitte ausfüllen"));
    // The shown text is "Guten Tag", which content() returns after reading. The second string is a
    // comma-separated list with one quoted entry that holds a space.
    KVFields::insertChoiceText(body, QStringLiteral("Guten Tag"), QStringLiteral("Hallo,Tach,\"Moin Moin\""));
    // The check box is not among the four fields that collect returns.
    KVFields::insertCheckBox(body, QStringLiteral("off"));
    // An 8 by 4 image shown at 800 by 400. It is the only picture stored, and the page picture
    // below uses it again.
    document->insertPicture(body, ImageBytes(8, 4, Qt::blue), QSizeF(800, 400));

    QTextBlockFormat breakBefore;
    breakBefore.setProperty(KVTextProperty::PageBreakBefore, true);
    // The paragraph opened here carries a page break before it.
    body.insertBlock(breakBefore);
    body.insertText(QStringLiteral("Neue Seite"));
    body.insertBlock(QTextBlockFormat());
    QTextTableFormat tableFormat;
    tableFormat.setBorderCollapse(true);
    tableFormat.setBorder(0);
    tableFormat.setCellPadding(KVTwips::toQtPixels(30));
    tableFormat.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, KVTwips::toQtPixels(3000)),
                                           QTextLength(QTextLength::FixedLength, KVTwips::toQtPixels(6000))});
    QTextTable *table = body.insertTable(2, 2, tableFormat);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("geboren am"));
    QTextCursor cell = table->cellAt(0, 1).firstCursorPosition();
    KVFields::insertDataField(cell, QStringLiteral("Geburtsdatum@schueler"), QString());
    QTextTableCellFormat lined = table->cellAt(0, 1).format().toTableCellFormat();
    lined.setBottomBorder(KVTwips::toQtPixels(15));
    lined.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    lined.setVerticalAlignment(QTextCharFormat::AlignBottom);
    // The row height is a custom property on the cell, set to 600.
    lined.setProperty(KVTextProperty::RowHeight, 600.0);
    table->cellAt(0, 1).setFormat(lined);
    // The second row's two cells become one spanning both columns, which reads back as columnSpan
    // 2.
    table->mergeCells(1, 0, 1, 2);
    table->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("über zwei Spalten"));

    // Refers to the image inserted above by the first stored name; that image is the only picture
    // stored.
    section.pagePictures().append(KVPagePicture{document->pictures().names().first(), QRectF(100, 200, 300, 400), 0});

    KVPageSetup second;
    // The paper is 16838 wide and 11906 high, wider than it is high, so the read must report it as
    // landscape.
    second.paperWidth = 16838;
    second.paperHeight = 11906;
    // A second section with its own page setup and a single paragraph.
    QTextCursor(document->appendSection(second).body()).insertText(QStringLiteral("Quer"));
    return document;
}

} // namespace

void TestNativeFormat::roundTripKeepsEveryElementKind()
{
    const auto original = sampleDocument();
    const QByteArray written = KVNativeFormat::write(*original);
    KVDocument read;
    QString error;
    // QVERIFY2 prints the read's error text if the read fails.
    QVERIFY2(KVNativeFormat::read(written, read, &error), qPrintable(error));
    // Written again, the document gives the same bytes: nothing was lost or added.
    QCOMPARE(QString::fromUtf8(KVNativeFormat::write(read)), QString::fromUtf8(written));

    QCOMPARE(read.sectionCount(), 2);
    // The first section's whole page setup must compare equal.
    QCOMPARE(read.section(0).pageSetup(), original->section(0).pageSetup());
    QVERIFY(read.section(1).pageSetup().isLandscape());
    QCOMPARE(read.ReadDocumentVariable(QStringLiteral("Vorschrift")), QStringLiteral("§ 6 Abs. 5 NSchG"));
    QCOMPARE(read.defaultTabStop(), 850);
    QVERIFY(read.style(QStringLiteral("Noten")));
    QCOMPARE(read.style(QStringLiteral("Noten"))->charFormat.fontPointSize(), 12.0);

    const QList<KVFieldRange> fields = KVFields::collect(read);
    // Four fields, without the check box and the two footer text fields. The body's fields come
    // first in document order, and the header's field comes last.
    QCOMPARE(fields.size(), 4);
    QCOMPARE(fields[0].name, QStringLiteral("Text_Bemerkung"));
    QCOMPARE(fields[0].kind, KVFieldKind::Form);
    QCOMPARE(fields[1].kind, KVFieldKind::Choice);
    QCOMPARE(fields[1].content(), QStringLiteral("Guten Tag"));
    QCOMPARE(fields[2].name, QStringLiteral("Geburtsdatum@schueler"));
    QCOMPARE(fields[3].name, QStringLiteral("Schulname1@schule"));
    QVERIFY(read.section(0).header(KVPageRange::FirstPage));
    // Only the first-page header was made, so no all-pages header may appear.
    QVERIFY(!read.section(0).header(KVPageRange::AllPages));
    QVERIFY(read.section(0).footer(KVPageRange::OtherPages));

    QTextTable *table = nullptr;
    // Keeps the first child frame that is a table; later frames are skipped.
    for (QTextFrame *frame : read.body()->rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable *>(frame);
    QVERIFY(table);
    QCOMPARE(table->cellAt(1, 0).columnSpan(), 2);
    const QTextTableCellFormat lined = table->cellAt(0, 1).format().toTableCellFormat();
    // Converted back from pixels, the bottom border is 15 again.
    QCOMPARE(KVTwips::fromQtPixels(lined.bottomBorder()), 15.0);
    QCOMPARE(lined.verticalAlignment(), QTextCharFormat::AlignBottom);
    QCOMPARE(read.section(0).pagePictures().size(), 1);
    // The page picture's name still finds a non-null image after the read.
    QVERIFY(!read.pictures().image(read.section(0).pagePictures().first().name).isNull());
}

void TestNativeFormat::stylesFormatTextAndKeepTheirNames()
{
    KVDocument document;
    KVStyle noten{QStringLiteral("Noten"), KVStyleKind::Paragraph, {}, {}};
    noten.blockFormat.setAlignment(Qt::AlignHCenter);
    noten.charFormat.setFontPointSize(12);
    KVStyle betont{QStringLiteral("Betont"), KVStyleKind::Character, {}, {}};
    betont.charFormat.setFontWeight(QFont::Bold);
    document.setStyle(noten);
    document.setStyle(betont);
    QTextCursor cursor(document.body());
    cursor.insertText(QStringLiteral("sehr gut"));
    // The paragraph style puts its name on the block, centres it and gives its 12 point size to
    // the block's text, as the checks after reading show.
    QVERIFY(document.applyStyle(cursor, QStringLiteral("Noten")));
    QTextCursor word = document.body()->find(QStringLiteral("gut"));
    // The character style covers only the found word "gut".
    QVERIFY(document.applyStyle(word, QStringLiteral("Betont")));
    // An unknown style name makes applyStyle return false.
    QVERIFY(!document.applyStyle(cursor, QStringLiteral("Fehlt")));

    KVDocument read;
    QVERIFY(KVNativeFormat::read(KVNativeFormat::write(document), read));
    const QTextBlock block = read.body()->firstBlock();
    QCOMPARE(block.blockFormat().stringProperty(KVTextProperty::ParagraphStyle), QStringLiteral("Noten"));
    QCOMPARE(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextCharFormat sehr = read.body()->find(QStringLiteral("sehr")).charFormat();
    const QTextCharFormat gut = read.body()->find(QStringLiteral("gut")).charFormat();
    QCOMPARE(sehr.fontPointSize(), 12.0);
    // "sehr" lies outside the character style's range, so it is not bold.
    QVERIFY(sehr.fontWeight() < QFont::Bold);
    QVERIFY(gut.fontWeight() >= QFont::Bold);
    QCOMPARE(gut.stringProperty(KVTextProperty::CharacterStyle), QStringLiteral("Betont"));
    // Exactly two styles come back; the failed apply with an unknown name added none.
    QCOMPARE(read.styles().size(), 2);
}

// XML cannot carry a control character such as a form feed: the save fails
// with a reason and leaves the old file, instead of dropping it quietly.
void TestNativeFormat::controlCharactersFailTheSave()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Brief.stv"));
    KVDocument document;
    QTextCursor(document.body()).insertText(QStringLiteral("Seite 1"));
    // The first save succeeds and leaves a file holding "Seite 1".
    QVERIFY(KVDocumentIO::saveFile(document, file, KVDocumentFormat::Native));
    // A fresh cursor stands at the start of the body, so the form feed goes in before "Seite 1".
    QTextCursor(document.body()).insertText(QStringLiteral("\f"));
    QString error;
    // The second save fails and fills error with a reason.
    QVERIFY(!KVDocumentIO::saveFile(document, file, KVDocumentFormat::Native, &error));
    QVERIFY(!error.isEmpty());
    KVDocument kept;
    QVERIFY(KVDocumentIO::loadFile(file, kept));
    // The file still holds the text of the first save.
    QCOMPARE(kept.body()->toPlainText(), QStringLiteral("Seite 1"));
}

QTEST_MAIN(TestNativeFormat)
#include "tst_nativeformat.moc"
