// Both readers take damaged and hostile input without crashing or hanging,
// and what they make of it can still be laid out.

#include "../support/KVTestImages.h"
#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVFields.h"
#include "document/KVNativeFormat.h"
#include "document/KVPageLayout.h"
#include "document/KVRtfFormat.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextTable>

class TestMalformedInput : public QObject
{
    Q_OBJECT

private slots:
    void hostileInputIsBounded_data();
    void hostileInputIsBounded();
    void damagedFilesAreReadWithoutHarm();
    void bytesThatAreNoTextAreRefused();
};

namespace {

// Builds one document with a variable, a first-page header field, body text with non-ASCII
// letters, a data field, a PAGE field, a picture and a table with a merged cell, so that cutting
// or changing bytes of its written form lands inside each of these kinds.
std::unique_ptr<KVDocument> seedDocument()
{
    auto document = std::make_unique<KVDocument>();
    document->WriteDocumentVariable(QStringLiteral("HG"), QStringLiteral("bild.bmp;1;2;3;4"));
    QTextCursor header(document->section(0).ensureHeader(KVPageRange::FirstPage));
    KVFields::insertDataField(header, QStringLiteral("Schulname1@schule"), QStringLiteral("Schule"));
    QTextCursor body(document->body());
    body.insertText(QStringLiteral("Größe "));
    KVFields::insertDataField(body, QStringLiteral("Name@schueler"), QStringLiteral("Name"));
    KVFields::insertTextField(body, QStringLiteral("PAGE"));
    document->insertPicture(body, ImageBytes(4, 4, Qt::red), QSizeF(200, 200));
    body.insertBlock();
    QTextTable *table = body.insertTable(2, 3);
    // Joins the first column's two cells into one that spans both rows, so the written form
    // carries a row span.
    table->mergeCells(0, 0, 2, 1);
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("Zelle"));
    return document;
}

// The read's result is not checked: input that fails to read must still leave a document that lays
// out into at least one page. A crash fails the whole run, and a hang shows as the test never
// ending.
void readAndLayOut(const QByteArray &data)
{
    KVDocument document;
    KVDocumentIO::read(data, document);
    const KVPageLayout layout(document);
    QVERIFY(layout.pageCount() >= 1);
}

QByteArray repeated(const QByteArray &piece, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

void TestMalformedInput::hostileInputIsBounded_data()
{
    QTest::addColumn<QByteArray>("data");
    // Each row is passed whole to KVDocumentIO::read. No row checks the text that comes out, only
    // that reading and layout finish. This row has 100000 opening braces before a single letter.
    QTest::newRow("rtf: deep nesting") << "{\\rtf1 " + repeated("{", 100000) + "x" + repeated("}", 100000) + "}";
    QTest::newRow("rtf: unclosed groups") << "{\\rtf1 " + repeated("{\\b ", 5000) + "Text";
    QTest::newRow("rtf: stray closing braces") << QByteArray("{\\rtf1 a}}}}}}} b");
    QTest::newRow("rtf: huge numbers") << QByteArray("{\\rtf1\\fs99999999999999\\li-99999999999\\paperw0\\paperh-5\\margl999999999 "
                                                     "\\sl-2147483648\\u-99999999? \\uc2147483647 x}");
    // The binary length claims 2147483647 bytes, while only a few bytes follow the keyword.
    QTest::newRow("rtf: binary beyond the end") << QByteArray("{\\rtf1 {\\pict\\pngblip\\bin2147483647 abc}}");
    QTest::newRow("rtf: picture of junk") << QByteArray("{\\rtf1 {\\pict\\pngblip\\picwgoal-5\\pichgoal99999999 0a1b2c3dzz}}");
    // 1000 cell boundaries are defined for one row, but 5000 cells are filled in before the single
    // row end.
    QTest::newRow("rtf: wide table") << "{\\rtf1\\trowd" + repeated("\\cellx100", 1000) + repeated("\\intbl a\\cell", 5000) + "\\row}";
    QTest::newRow("rtf: many rows") << "{\\rtf1" + repeated("\\trowd\\cellx1000\\intbl a\\cell\\row", 3000) + "}";
    QTest::newRow("rtf: cells without a table") << QByteArray("{\\rtf1 \\cell\\row\\cell x\\clmrg\\clvmrg\\row}");
    QTest::newRow("rtf: field without parts") << QByteArray("{\\rtf1 {\\field}{\\field{\\*\\fldinst}}{\\fldrslt x}{\\field{\\fldrslt y}}}");
    // 300 fields, each nested inside the result of the one before and closed at the end by 300
    // pairs of braces.
    QTest::newRow("rtf: nested fields") << "{\\rtf1 " + repeated("{\\field{\\*\\fldinst MERGEFIELD a}{\\fldrslt ", 300) + "x"
                                               + repeated("}}", 300) + "}";
    QTest::newRow("rtf: header in header") << QByteArray("{\\rtf1 {\\header {\\header {\\footerf x\\sect y}}} z}");
    // A control word of 100000 letters, followed by a 20-digit parameter beyond the signed 64-bit
    // range.
    QTest::newRow("rtf: long control word") << "{\\rtf1 \\" + repeated("a", 100000) + "12345678901234567890 x}";
    QTest::newRow("rtf: truncated hex") << QByteArray("{\\rtf1 \\'");
    // 500 tables, each one inside a cell of the table before it.
    QTest::newRow("native: deep tables") << "<kvdocument><section><body>" + repeated("<table columns=\"1\"><row><cell>", 500) + "<p><t>x</t></p>"
                                                + repeated("</cell></row></table>", 500) + "</body></section></kvdocument>";
    QTest::newRow("native: huge spans") << QByteArray("<kvdocument><section><body><table columns=\"99999\"><row><cell colspan=\"2147483647\" rowspan=\"2147483647\"/>"
                                                      "<cell/></row><row><cell/></row></table></body></section></kvdocument>");
    // Zero and negative paper sizes, a NaN distance, 1e309 and 1e400 (both too large for a double)
    // and malformed tab entries.
    QTest::newRow("native: absurd page") << QByteArray("<kvdocument><section paper-width=\"0\" paper-height=\"-7\" margin-left=\"99999999\" "
                                                       "header-distance=\"nan\"><body><p indent-left=\"1e309\" line-height=\"-1\" line-height-type=\"exact\" "
                                                       "tabs=\"x:1 r:1e400 d:5:\"><t size=\"0\">a</t></p></body></section></kvdocument>");
    // An end marker before any begin, a begin of unknown kind, and an end in a paragraph with no
    // open field.
    QTest::newRow("native: stray markers") << QByteArray("<kvdocument><section><body><p><field-end/><field-begin kind=\"data\" name=\"a\"/>"
                                                         "<field-begin kind=\"x\"/><t>\n\r\xef\xbf\xbc</t></p><p><field-end/></p></body></section></kvdocument>");
    // Picture data of three exclamation marks, an image with a negative width, an image without a
    // name, and a page picture that names a picture never stored.
    QTest::newRow("native: broken pictures") << QByteArray("<kvdocument><pictures><picture name=\"kvpic:1\">!!!</picture></pictures>"
                                                           "<section><body><p><image name=\"kvpic:1\" width=\"-1\"/><image/></p></body>"
                                                           "<page-picture name=\"kvpic:2\" width=\"1e20\"/></section></kvdocument>");
    // Closing tags do not match the open ones, and the root element is never closed.
    QTest::newRow("native: not well-formed") << QByteArray("<kvdocument><section><body><p><t>a</p></section>");
    // Each entity repeats the one before it ten times: a is 10 letters, b 100, c 1000, e 10000 and
    // f 100000. The four uses of f would therefore stand for 400000 letters.
    QTest::newRow("native: entity expansion") << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                                            "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY e \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                                                            "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]><kvdocument><section><body><p><t>&f;&f;&f;&f;</t></p></body></section></kvdocument>");
    // Neither of the two formats under test: HTML with a script, an image pointing at a local
    // file, and a table.
    QTest::newRow("html: script and images") << QByteArray("<html><body><script>x</script><img src=\"file:///etc/passwd\"><table><tr><td>a</td></tr></table></body></html>");
    // The explicit size of 11 is needed because the bytes begin with a zero. Without it, the array
    // would end at that zero and be empty.
    QTest::newRow("binary junk") << QByteArray("\x00\x01\x02\xff\xfe\x00{\\rtf", 11);
}

void TestMalformedInput::hostileInputIsBounded()
{
    QFETCH(QByteArray, data);
    readAndLayOut(data);
}

void TestMalformedInput::damagedFilesAreReadWithoutHarm()
{
    // The seed is written in both formats, and each written form is damaged in two ways: by
    // cutting it short and by changing bytes.
    const auto seed = seedDocument();
    const QList<QByteArray> originals{KVNativeFormat::write(*seed), KVRtfFormat::write(*seed)};
    // A fixed seed makes every run damage the same bytes, so a failure can be repeated.
    QRandomGenerator random(20240801);
    // The cut step is a 97th of the file and at least 1. A 970-byte file is cut at 0, 10, 20 and
    // so on, about 97 cuts; a file under 97 bytes is cut at every length.
    for (const QByteArray &original : originals) {
        // Cut off everywhere along the file.
        for (qsizetype length = 0; length < original.size(); length += qMax<qsizetype>(1, original.size() / 97))
            readAndLayOut(original.left(length));
        // Bytes changed at random places.
        for (int round = 0; round < 150; ++round) {
            QByteArray damaged = original;
            // Round r changes 1 + r % 8 bytes, so the 150 rounds cycle through 1 to 8 changes. One
            // byte may be hit twice or set to its old value.
            for (int i = 0; i < 1 + round % 8; ++i)
                damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
            readAndLayOut(damaged);
        }
    }
}

// A file of random bytes is no document: it is refused, not shown as pages of junk.
void TestMalformedInput::bytesThatAreNoTextAreRefused()
{
    // Seed 7 keeps the junk the same on every run.
    QRandomGenerator random(7);
    QByteArray junk(4096, '\0');
    for (char &byte : junk)
        byte = char(random.bounded(256));
    QTemporaryDir dir;
    // The junk is written to a real file so the path through loadFile is exercised, not only read.
    const QString file = dir.filePath(QStringLiteral("kaputt.stv"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(junk) == junk.size());
    out.close();
    KVDocument document;
    // Loading fails and the body stays empty, so nothing from the junk is kept.
    QVERIFY(!KVDocumentIO::loadFile(file, document));
    QVERIFY(document.body()->isEmpty());

    // Plain text with umlauts and tabs, in UTF-8 or Windows-1252, is a text.
    for (const QByteArray &text : {QByteArray("Gr\xC3\xBC\xC3\x9F" "e\tan alle\r\n"), QByteArray("Gr\xFC\xDF" "e\tan alle\r\n")})
        QVERIFY(KVDocumentIO::read(text, document));
    // Both reads went into the same document and only one copy shows, so each read replaces the
    // text before it. The trailing \r\n comes out as a single \n.
    QCOMPARE(document.body()->toPlainText(), QStringLiteral("Grüße\tan alle\n"));
}

QTEST_MAIN(TestMalformedInput)
#include "tst_malformedinput.moc"
