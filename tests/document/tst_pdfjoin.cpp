// Joining PDF files: pages in order, fonts of every file, the first file's
// information, references renumbered but never inside strings or stream data.
// Splitting one: each file its pages with the fonts they use.

#include "../support/KVPdfText.h"
#include "../support/KVTestFiles.h"
#include "document/KVDocument.h"
#include "document/KVPdfExport.h"
#include "document/KVPdfJoin.h"

#include <QPdfDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

// Each private slot is one Qt Test case; the helpers below build the input files.
class TestPdfJoin : public QObject
{
    Q_OBJECT

private slots:
    void joinsPagesInOrderWithTheirFonts();
    void stringsAndStreamsStayAsTheyAre();
    void damagedPartWritesNothing();
    void splitsIntoFilesOfTheirPages();
};

namespace {

// A PDF of one document per text, each one page, written by the program's writer.
QString writePart(const QTemporaryDir &dir, const QString &name, const QStringList &texts, const QString &producer)
{
    // Each text becomes a one-page document. An empty string returned means adding or finishing
    // failed, which callers test with contains(QString()).
    const QString file = dir.filePath(name);
    KVPdfExport pdf(file, producer);
    for (const QString &text : texts) {
        KVDocument document;
        QTextCursor cursor(document.body());
        QTextCharFormat format;
        // Every part brings a font of its own besides the common one.
        if (text.contains(QLatin1String("fett")))
            format.setFontWeight(QFont::Bold);
        cursor.insertText(text, format);
        if (!pdf.addDocument(document))
            return {};
    }
    return pdf.finish() ? file : QString();
}

// A PDF made by hand: the given objects numbered from 1, the catalog first.
QByteArray handmadePdf(const QList<QByteArray> &objects)
{
    // Each offset is recorded before its object is appended, so it is the byte position of the "n
    // 0 obj" line, as the cross-reference table needs.
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype table = pdf.size();
    // Entry 0 is the free head of the table; Size counts it too, so it is one more than the number
    // of objects.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // The trailer always names object 1 as Root and object 5 as Info, so callers must put the
    // catalog first and the information dictionary fifth.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R /Info 5 0 R >>\nstartxref\n"
           + QByteArray::number(table) + "\n%%EOF\n";
    return pdf;
}

QByteArray handmadePage(const QByteArray &text)
{
    // The text goes into a literal string inside the content stream, so reference-like words in it
    // must come through a join unchanged.
    const QByteArray content = "BT /F1 24 Tf 72 700 Td (" + text + ") Tj ET";
    return handmadePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
                        "/Resources << /Font << /F1 6 0 R >> >> >>",
                        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
                        "<< /Title (Liste \\(Teil 2 0 R\\)) /Producer <FEFF004B0056> >>",
                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

QStringList embeddedFonts(const QString &file)
{
    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {file});
    fonts.waitForFinished();
    // mid(2) drops pdffonts' heading line and rule, leaving one line per font.
    return QString::fromUtf8(fonts.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
}

// What poppler says while reading the file: a damaged cross-reference table shows here.
QString popplerComplaints(const QString &file)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    info.waitForFinished();
    // An empty result means poppler read the file without a message and exited with 0; a failing
    // exit adds text, so the compare fails.
    return QString::fromUtf8(info.readAllStandardError()) + (info.exitCode() == 0 ? QString() : QStringLiteral("exit code"));
}

} // namespace

void TestPdfJoin::joinsPagesInOrderWithTheirFonts()
{
    QTemporaryDir dir;
    // Three parts hold four documents in all; only the second part's first text contains "fett"
    // and so uses a bold font.
    const QStringList parts{writePart(dir, QStringLiteral("1.pdf"), {QStringLiteral("Schüler eins")}, QStringLiteral("KVS erste")),
                            writePart(dir, QStringLiteral("2.pdf"), {QStringLiteral("Schüler zwei fett"), QStringLiteral("Schüler drei")},
                                      QStringLiteral("KVS zweite")),
                            writePart(dir, QStringLiteral("3.pdf"), {QStringLiteral("Schüler vier")}, QStringLiteral("KVS dritte"))};
    QVERIFY(!parts.contains(QString()));
    const QString joined = dir.filePath(QStringLiteral("alle.pdf"));
    QString error;
    QVERIFY2(KVPdfJoin::join(parts, joined, error), qPrintable(error));

    QCOMPARE(popplerComplaints(joined), QString());
    QCOMPARE(PdfPageTexts(joined),
             (QStringList{QStringLiteral("Schüler eins"), QStringLiteral("Schüler zwei fett"), QStringLiteral("Schüler drei"),
                          QStringLiteral("Schüler vier")}));
    QPdfDocument read;
    QCOMPARE(read.load(joined), QPdfDocument::Error::None);
    QCOMPARE(read.pageCount(), 4);
    // The joined file keeps the first part's information, so its producer wins over the other two.
    QCOMPARE(read.metaData(QPdfDocument::MetaDataField::Producer).toString(), QStringLiteral("KVS erste"));

    const QStringList lines = embeddedFonts(joined);
    // Exactly one Bold line means the bold font from the second part was carried over once.
    QVERIFY(lines.filter(QStringLiteral("Bold")).size() == 1);
    QVERIFY(lines.size() > 2);
    for (const QString &line : lines)
        QVERIFY2(line.contains(QStringLiteral(" yes ")), qPrintable(line)); // embedded
}

void TestPdfJoin::stringsAndStreamsStayAsTheyAre()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a.pdf"));
    const QString second = dir.filePath(QStringLiteral("b.pdf"));
    // Both pages carry reference-like text in their content streams; the expected page texts show
    // that the join left the stream data unchanged.
    QVERIFY(writeFile(first, handmadePage("Seite 3 0 R")));
    QVERIFY(writeFile(second, handmadePage("Seite 4 0 R")));
    const QString joined = dir.filePath(QStringLiteral("alle.pdf"));
    QString error;
    QVERIFY2(KVPdfJoin::join({first, second}, joined, error), qPrintable(error));

    const QByteArray data = readFile(joined);
    QCOMPARE(popplerComplaints(joined), QString());
    QCOMPARE(PdfPageTexts(joined), (QStringList{QStringLiteral("Seite 3 0 R"), QStringLiteral("Seite 4 0 R")}));
    QVERIFY(data.contains("/Title (Liste \\(Teil 2 0 R\\))"));
    // The second file's objects come behind the first's six; its page points to the joined tree.
    QVERIFY(data.contains("/Kids [3 0 R 10 0 R ]"));
    QVERIFY(data.contains("/Parent 2 0 R /MediaBox [0 0 595 842] /Contents 11 0 R /Resources << /Font << /F1 13 0 R >> >>"));
}

void TestPdfJoin::damagedPartWritesNothing()
{
    QTemporaryDir dir;
    const QString good = writePart(dir, QStringLiteral("1.pdf"), {QStringLiteral("eins")}, QStringLiteral("KVS"));
    const QString damaged = dir.filePath(QStringLiteral("2.pdf"));
    // The good copy of 2.pdf is read first; the loop below then overwrites the same path with each
    // broken form.
    const QByteArray whole = readFile(writePart(dir, QStringLiteral("2.pdf"), {QStringLiteral("zwei")}, QStringLiteral("KVS")));
    const QString joined = dir.filePath(QStringLiteral("alle.pdf"));
    // The test first writes a file to the target so it can check that a failed join leaves that
    // file untouched.
    QVERIFY(writeFile(joined, "die alte Datei"));

    // Everything up to startxref is kept, but the table offset is changed to byte 12 instead of
    // the real table.
    const QByteArray wrongTable = whole.left(whole.lastIndexOf("startxref")) + "startxref\n12\n%%EOF\n";
    // Three damages are tried: the file cut in half, an empty file and the wrong table offset.
    // Each must fail with the same message.
    for (const QByteArray &broken : {whole.left(whole.size() / 2), QByteArray(), wrongTable}) {
        QVERIFY(writeFile(damaged, broken));
        QString error;
        QVERIFY(!KVPdfJoin::join({good, damaged}, joined, error));
        QCOMPARE(error, QStringLiteral("Die PDF-Datei kann nicht geschrieben werden."));
        QCOMPARE(readFile(joined), QByteArray("die alte Datei"));
    }
}

void TestPdfJoin::splitsIntoFilesOfTheirPages()
{
    QTemporaryDir dir;
    const QString whole = writePart(dir, QStringLiteral("alle.pdf"),
                                    {QStringLiteral("Schüler eins"), QStringLiteral("Schüler zwei fett"), QStringLiteral("Schüler drei")},
                                    QStringLiteral("KVS"));
    QVERIFY(!whole.isEmpty());
    const QStringList parts{dir.filePath(QStringLiteral("a.pdf")), dir.filePath(QStringLiteral("b.pdf"))};
    QString error;
    // The counts give the pages for each output file in order: one page goes to a.pdf and two to
    // b.pdf.
    QVERIFY2(KVPdfJoin::split(whole, {1, 2}, parts, error), qPrintable(error));

    QCOMPARE(popplerComplaints(parts[0]), QString());
    QCOMPARE(popplerComplaints(parts[1]), QString());
    QCOMPARE(PdfPageTexts(parts[0]), QStringList{QStringLiteral("Schüler eins")});
    QCOMPARE(PdfPageTexts(parts[1]), (QStringList{QStringLiteral("Schüler zwei fett"), QStringLiteral("Schüler drei")}));
    QPdfDocument read;
    QCOMPARE(read.load(parts[0]), QPdfDocument::Error::None);
    QCOMPARE(read.metaData(QPdfDocument::MetaDataField::Producer).toString(), QStringLiteral("KVS"));
    // The bold font goes only with the page that uses it; every font is embedded.
    const QStringList first = embeddedFonts(parts[0]);
    const QStringList second = embeddedFonts(parts[1]);
    QVERIFY(!first.isEmpty() && first.filter(QStringLiteral("Bold")).isEmpty());
    QCOMPARE(second.filter(QStringLiteral("Bold")).size(), 1);
    for (const QString &line : first + second)
        QVERIFY2(line.contains(QStringLiteral(" yes ")), qPrintable(line));
    // The first output file must be smaller than the whole file, so the split does not copy
    // everything into each part.
    QVERIFY(readFile(parts[0]).size() < readFile(whole).size());

    // Counts that do not add up to the pages.
    QVERIFY(!KVPdfJoin::split(whole, {1, 1}, parts, error));
    QCOMPARE(error, KVPdfExport::writeError());
}

QTEST_MAIN(TestPdfJoin)
#include "tst_pdfjoin.moc"
