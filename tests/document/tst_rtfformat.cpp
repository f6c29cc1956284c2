// RTF for the subset the program meets, merge fields included, and the
// detection of formats by content.

#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVFields.h"
#include "document/KVRtfFormat.h"
#include "document/KVTwips.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

// Checks RTF writing and reading for the formats, fields, page setup and tables the program uses,
// format detection by content, and choice of save format by file extension.
class TestRtfFormat : public QObject
{
    Q_OBJECT

private slots:
    void roundTripKeepsTheSubset();
    void readsMergeFieldsAsWordWritesThem();
    void readsCellPaddingAsWordWritesIt();
    void detectsFormatsByContent_data();
    void detectsFormatsByContent();
    void savesInTheFormatOfTheExtension_data();
    void savesInTheFormatOfTheExtension();
};

namespace {

// Looks only at the direct child frames of the root frame and returns the first one that is a
// table, or nullptr if there is none.
QTextTable *firstTable(QTextDocument *text)
{
    for (QTextFrame *frame : text->rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            return table;
    return nullptr;
}

// With a selection, charFormat gives the format of the last selected character. If the word is
// absent, the cursor is null and its format is empty.
QTextCharFormat charAt(QTextDocument *text, const QString &word)
{
    QTextCursor found = text->find(word);
    return found.charFormat();
}

} // namespace

// Writes a document that uses every supported feature, reads it back, writes it again, and checks
// that both RTF outputs match and each feature survived.
void TestRtfFormat::roundTripKeepsTheSubset()
{
    KVDocument document;
    // The variable value must come back verbatim, semicolons included.
    document.WriteDocumentVariable(QStringLiteral("HG"), QStringLiteral("bild.bmp;0;0;2100;2970"));
    KVPageSetup setup;
    setup.marginLeft = 1440;
    setup.marginRight = 1134;
    setup.footerDistance = 720;
    document.section(0).setPageSetup(setup);
    QTextCursor header(document.section(0).ensureHeader(KVPageRange::FirstPage));
    KVFields::insertDataField(header, QStringLiteral("Schulname1@schule"), QStringLiteral("Schulname1"));
    QTextCursor footer(document.section(0).ensureFooter(KVPageRange::AllPages));
    footer.insertText(QStringLiteral("Seite "));
    KVFields::insertTextField(footer, QStringLiteral("PAGE"));

    QTextCursor body(document.body());
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setLeftMargin(567);
    centred.setTextIndent(-283);
    centred.setTopMargin(120);
    centred.setTabPositions({QTextOption::Tab(9000, QTextOption::RightTab)});
    body.setBlockFormat(centred);
    QTextCharFormat bold;
    bold.setFontFamilies({QStringLiteral("Times New Roman")});
    bold.setFontPointSize(14);
    bold.setFontWeight(QFont::Bold);
    body.insertText(QStringLiteral("Fett"), bold);
    QTextCharFormat mixed;
    mixed.setFontItalic(true);
    mixed.setFontUnderline(true);
    mixed.setFontStrikeOut(true);
    // The tab, umlauts, eszett and euro sign test character escaping, and italic, underline and
    // strike-out share one run.
    body.insertText(QStringLiteral(" Größe\tÄnderung€"), mixed);
    QTextCharFormat sub;
    sub.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    body.insertText(QStringLiteral("tief"), sub);
    // Empty formats keep the second paragraph from inheriting the centring, margins and tab stop
    // of the first.
    body.insertBlock(QTextBlockFormat(), QTextCharFormat());
    body.insertText(QStringLiteral("Name: "));
    KVFields::insertDataField(body, QStringLiteral("Vorname@schueler"), QStringLiteral("Vorname"));
    body.insertText(QStringLiteral(" {Klammer} \\ Ende"));
    body.insertBlock();
    QTextTableFormat tableFormat;
    tableFormat.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, KVTwips::toQtPixels(2000)),
                                           QTextLength(QTextLength::FixedLength, KVTwips::toQtPixels(5000))});
    QTextTable *table = body.insertTable(2, 2, tableFormat);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Klasse"));
    QTextCursor cell = table->cellAt(0, 1).firstCursorPosition();
    KVFields::insertDataField(cell, QStringLiteral("Klasse@schueler"), QStringLiteral("4a"));
    // The cell's current format is copied, changed and set back, so only the border, alignment and
    // left padding are added.
    QTextTableCellFormat lined = table->cellAt(0, 1).format().toTableCellFormat();
    lined.setBottomBorder(KVTwips::toQtPixels(20));
    lined.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    lined.setLeftPadding(KVTwips::toQtPixels(60));
    table->cellAt(0, 1).setFormat(lined);
    table->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("zweite Zeile"));

    const QByteArray rtf = KVRtfFormat::write(document);
    KVDocument read;
    QString error;
    QVERIFY2(KVRtfFormat::read(rtf, read, &error), qPrintable(error));
    // Stable: what was read is written the same way again.
    QCOMPARE(QString::fromLatin1(KVRtfFormat::write(read)), QString::fromLatin1(rtf));

    QCOMPARE(read.ReadDocumentVariable(QStringLiteral("HG")), QStringLiteral("bild.bmp;0;0;2100;2970"));
    // The whole page setup, margins and footer distance included, must compare equal as one value.
    QCOMPARE(read.section(0).pageSetup(), setup);
    QTextDocument *text = read.body();
    QCOMPARE(text->firstBlock().text(), QStringLiteral("Fett Größe\tÄnderung€tief"));
    const QTextBlockFormat firstFormat = text->firstBlock().blockFormat();
    QCOMPARE(firstFormat.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(firstFormat.leftMargin(), 567.0);
    QCOMPARE(firstFormat.textIndent(), -283.0);
    QCOMPARE(firstFormat.topMargin(), 120.0);
    QCOMPARE(firstFormat.tabPositions().value(0).type, QTextOption::RightTab);
    const QTextCharFormat readBold = charAt(text, QStringLiteral("Fett"));
    QCOMPARE(readBold.fontFamilies().toStringList().value(0), QStringLiteral("Times New Roman"));
    QCOMPARE(readBold.fontPointSize(), 14.0);
    QVERIFY(readBold.fontWeight() >= QFont::Bold);
    const QTextCharFormat readMixed = charAt(text, QStringLiteral("Größe"));
    QVERIFY(readMixed.fontItalic() && readMixed.fontUnderline() && readMixed.fontStrikeOut());
    // The mixed run set no size of its own, yet it must read back as 11 points.
    QCOMPARE(readMixed.fontPointSize(), 11.0);
    QCOMPARE(charAt(text, QStringLiteral("tief")).verticalAlignment(), QTextCharFormat::AlignSubScript);

    // Only the three data fields are collected, not the PAGE text field. The two body fields come
    // first in document order, the one in the table cell second, and the header field last.
    const QList<KVFieldRange> fields = KVFields::collect(read);
    QCOMPARE(fields.size(), 3);
    QCOMPARE(fields[0].name, QStringLiteral("Vorname@schueler"));
    QCOMPARE(fields[0].content(), QStringLiteral("Vorname"));
    QCOMPARE(fields[1].name, QStringLiteral("Klasse@schueler"));
    QCOMPARE(fields[2].name, QStringLiteral("Schulname1@schule"));
    QVERIFY(read.section(0).header(KVPageRange::FirstPage));
    QVERIFY(text->toPlainText().contains(QStringLiteral("{Klammer} \\ Ende")));

    QTextTable *readTable = firstTable(text);
    QVERIFY(readTable);
    QCOMPARE(readTable->rows(), 2);
    QCOMPARE(readTable->columns(), 2);
    QCOMPARE(KVTwips::fromQtPixels(readTable->format().columnWidthConstraints().value(1).rawValue()), 5000.0);
    const QTextTableCellFormat readLined = readTable->cellAt(0, 1).format().toTableCellFormat();
    QCOMPARE(KVTwips::fromQtPixels(readLined.bottomBorder()), 20.0);
    QCOMPARE(readLined.verticalAlignment(), QTextCharFormat::AlignMiddle);
    QCOMPARE(KVTwips::fromQtPixels(readLined.leftPadding()), 60.0);
    // Top padding was never set, so reading must not add the property.
    QVERIFY(!readLined.hasProperty(QTextFormat::TableCellTopPadding));
    QCOMPARE(readTable->cellAt(1, 0).firstCursorPosition().block().text(), QStringLiteral("zweite Zeile"));
}

void TestRtfFormat::readsMergeFieldsAsWordWritesThem()
{
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n"
        "{\\*\\generator Msftedit 5.41;}\\viewkind4\\uc1\\pard\\lang1031\\f0\\fs22 Liebe "
        "{\\field{\\*\\fldinst {\\rtlch MERGEFIELD Vorname@schueler \\\\* MERGEFORMAT }}{\\fldrslt {\\b \\'abVorname\\'bb}}}"
        ", wir gr\\'fc\\'dfen dich am {\\field{\\*\\fldinst DATUM}{\\fldrslt 1.8.2024}}\\par\n"
        "\\pard\\qj Zweiter Absatz \\u8364? und {\\field{\\*\\fldinst MERGEFIELD  \"Name@schueler\" }{\\fldrslt Name}}.\\par\n}";
    KVDocument document;
    QVERIFY(KVDocumentIO::read(rtf, document));
    const QList<KVFieldRange> fields = KVFields::collect(document);
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields[0].name, QStringLiteral("Vorname@schueler"));
    // The field result, escaped characters included, becomes the field's content.
    QCOMPARE(fields[0].content(), QStringLiteral("«Vorname»"));
    QCOMPARE(fields[1].name, QStringLiteral("Name@schueler"));
    QCOMPARE(fields[1].content(), QStringLiteral("Name"));
    QTextDocument *text = document.body();
    QCOMPARE(text->blockCount(), 2);
    // Each field occupies an object replacement character, which is stripped so that only the
    // visible text is compared.
    QCOMPARE(text->firstBlock().text().remove(QChar::ObjectReplacementCharacter),
             QStringLiteral("Liebe «Vorname», wir grüßen dich am "));
    QCOMPARE(text->lastBlock().text().remove(QChar::ObjectReplacementCharacter), QStringLiteral("Zweiter Absatz € und Name."));
    QCOMPARE(text->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    // The date field became a text field; its old result is not kept as text.
    QTextCursor date = text->find(QString(QChar::ObjectReplacementCharacter), fields[0].end + 1);
    QCOMPARE(date.charFormat().stringProperty(KVTextProperty::TextFieldName), QStringLiteral("DATUM"));
}

// Word swaps two of the padding words: \clpadt is the left padding, \clpadl the
// top one. A unit other than twips means no padding.
void TestRtfFormat::readsCellPaddingAsWordWritesIt()
{
    // There is one cell ending at 3000. The value given with \clpadt must appear as the left
    // padding (120) and the one given with \clpadl as the top padding (40), while the right
    // padding, whose unit is 0, must be missing.
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\trowd\\trgaph0"
                           "\\clpadt120\\clpadft3\\clpadl40\\clpadfl3\\clpadr50\\clpadfr0\\cellx3000"
                           "\\pard\\intbl Zelle\\cell\\row\\pard\\par}";
    KVDocument document;
    QVERIFY(KVDocumentIO::read(rtf, document));
    QTextTable *table = firstTable(document.body());
    QVERIFY(table);
    const QTextTableCellFormat format = table->cellAt(0, 0).format().toTableCellFormat();
    QCOMPARE(KVTwips::fromQtPixels(format.leftPadding()), 120.0);
    QCOMPARE(KVTwips::fromQtPixels(format.topPadding()), 40.0);
    QVERIFY(!format.hasProperty(QTextFormat::TableCellRightPadding));
}

// Leading blanks before the RTF group are allowed. The native format is XML with a kvdocument
// root, HTML paragraphs keep their inline text, CR-LF ends the first line of UTF-8 text, and bytes
// that are not UTF-8 are read as the Windows code page.
void TestRtfFormat::detectsFormatsByContent_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("firstParagraph");
    QTest::newRow("rtf after blanks") << QByteArray("  {\\rtf1 Hallo\\par}") << int(KVDocumentFormat::Rtf) << "Hallo";
    QTest::newRow("native") << QByteArray("<?xml version=\"1.0\"?>\n<kvdocument version=\"1\"><section><body><p><t>Hallo</t></p></body></section></kvdocument>")
                            << int(KVDocumentFormat::Native) << "Hallo";
    QTest::newRow("html") << QByteArray("<html><body><p>Hallo <b>Welt</b></p></body></html>") << int(KVDocumentFormat::Html)
                          << "Hallo Welt";
    QTest::newRow("utf-8 text") << QByteArray("Grüße\r\nzweite Zeile") << int(KVDocumentFormat::PlainText) << "Grüße";
    QTest::newRow("ansi text") << QByteArray("Gr\xfc\xdf" "e\nzweite") << int(KVDocumentFormat::PlainText) << "Grüße";
}

void TestRtfFormat::detectsFormatsByContent()
{
    QFETCH(QByteArray, data);
    QFETCH(int, format);
    QFETCH(QString, firstParagraph);
    // The enum is cast to int because the data column was declared as int.
    QCOMPARE(int(KVDocumentIO::detect(data)), format);
    KVDocument document;
    QVERIFY(KVDocumentIO::read(data, document));
    QCOMPARE(document.body()->firstBlock().text(), firstParagraph);
}

// The extension alone picks the format and is matched regardless of case: .stv and .stt both give
// native XML, .RTF gives RTF, .htm gives HTML and .TXT gives text in the Windows code page.
void TestRtfFormat::savesInTheFormatOfTheExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("template") << "Brief.stv" << QByteArray("<?xml");
    QTest::newRow("document") << "Brief.stt" << QByteArray("<?xml");
    QTest::newRow("RTF in capitals") << "Brief.RTF" << QByteArray("{\\rtf1");
    QTest::newRow("web page") << "Brief.htm" << QByteArray("<!DOCTYPE HTML");
    QTest::newRow("text in the Windows code page") << "Brief.TXT" << QByteArray("Gr\xfc\xdf" "e");
}

void TestRtfFormat::savesInTheFormatOfTheExtension()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, start);
    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    KVDocument document;
    QTextCursor cursor(document.body());
    cursor.insertText(QStringLiteral("Grüße "));
    KVFields::insertDataField(cursor, QStringLiteral("Vorname@schueler"), QStringLiteral("Lena"));
    // Any file left from an earlier row is removed, so the prefix check sees only this save.
    QFile::remove(file);
    QVERIFY(KVDocumentIO::saveFile(document, file, KVDocumentIO::formatForFileName(file)));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY2(written.readAll().startsWith(start), qPrintable(name));
    // After saving, the folder must hold exactly one file, the result itself.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no temporary file left

    KVDocument loaded;
    QVERIFY(KVDocumentIO::loadFile(file, loaded));
    // Loading must record the path it read as the document's file name.
    QCOMPARE(loaded.fileName(), file);
    // Replacement characters and surrounding blanks are removed, so every format, with the field
    // kept or flattened to text, compares against the same words.
    QCOMPARE(loaded.body()->toPlainText().remove(QChar::ObjectReplacementCharacter).trimmed(), QStringLiteral("Grüße Lena"));
}

QTEST_MAIN(TestRtfFormat)
#include "tst_rtfformat.moc"
