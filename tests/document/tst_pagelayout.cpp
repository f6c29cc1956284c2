// Pagination, page painting and PDF: headers and footers per page range,
// page numbers, screen-only elements, several documents in one file.

#include "document/KVDocument.h"
#include "document/KVFields.h"
#include "document/KVNativeFormat.h"
#include "document/KVPageLayout.h"
#include "document/KVPagination.h"
#include "document/KVPdfExport.h"
#include "document/KVTextFieldValue.h"
#include "document/KVTwips.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextTable>

using Slices = QList<QPair<qreal, qreal>>;

class TestPageLayout : public QObject
{
    Q_OBJECT

private slots:
    void paginates_data();
    void paginates();
    void textFieldValues_data();
    void textFieldValues();
    void checkBoxKeepsItsVocabulary();
    void twoPagePdfShowsHeadersAndPageNumbers();
    void letterheadReplacesOnlyTheFirstPageHeader();
    void screenOnlyElementsNeverReachThePdf();
    void rowHeightShapesTheRowButNotTheFile();
    void failedPdfLeavesNoFile();
};

namespace {

// A template of two pages: its own header on the first page, "Seite n von m" on the others.
std::unique_ptr<KVDocument> twoPageTemplate()
{
    auto document = std::make_unique<KVDocument>();
    KVSection &section = document->section(0);
    // The twoPagePdfShowsHeadersAndPageNumbers test requires this body to fill exactly two pages
    // with these margins, so changing the setup values or the paragraph count changes the page
    // count it checks.
    KVPageSetup setup;
    setup.marginLeft = 1134;
    setup.marginRight = 1134;
    setup.marginTop = 567;
    setup.marginBottom = 1134;
    setup.headerDistance = 567;
    setup.footerDistance = 567;
    section.setPageSetup(setup);
    // Three separate texts are set up: a header for the first page only, a header for every other
    // page, and one footer for all pages; the PDF tests tell them apart by their words.
    QTextCursor first(section.ensureHeader(KVPageRange::FirstPage));
    first.insertText(QStringLiteral("Grundschule Am Park"));
    QTextCursor other(section.ensureHeader(KVPageRange::OtherPages));
    other.insertText(QStringLiteral("Empfehlung Seite "));
    // PAGE and NUMPAGES are fields rather than fixed text, so each page of the other-pages header
    // can show its own number and the document's total.
    KVFields::insertTextField(other, QStringLiteral("PAGE"));
    other.insertText(QStringLiteral(" von "));
    KVFields::insertTextField(other, QStringLiteral("NUMPAGES"));
    QTextCursor footer(section.ensureFooter(KVPageRange::AllPages));
    footer.insertText(QStringLiteral("Fußzeile"));
    QTextCursor body(section.body());
    for (int i = 1; i <= 45; ++i) {
        // The block break goes only between paragraphs, so the body has exactly 45 blocks and no
        // empty one at the start.
        if (i > 1)
            body.insertBlock();
        body.insertText(QStringLiteral("Absatz %1 mit so viel Text, dass er mehr als eine Zeile füllt, "
                                       "weil die Begründung eines Gutachtens lang werden kann.").arg(i));
    }
    return document;
}

QString pageText(QPdfDocument &pdf, int page)
{
    // simplified() collapses the line breaks and runs of spaces from text extraction into single
    // spaces, so phrases that wrap in the PDF still match with contains().
    return pdf.getAllText(page).text().simplified();
}

int countPixels(const QImage &image, const std::function<bool(QColor)> &match)
{
    // Every pixel is visited and the ones the predicate accepts are counted; zero means the colour
    // never appears.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += match(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

QImage screenImage(KVDocument &document, int page)
{
    const KVPageLayout layout(document);
    const QSizeF paper = layout.pageSize(page);
    // One image pixel per 20 units of the layout's page size keeps the image small, and the white
    // fill makes every painted mark differ from the background.
    QImage image(QSize(int(paper.width() / 20), int(paper.height() / 20)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The Screen target asks for the screen-only elements, which the PDF path must leave out.
    layout.paintPage(painter, page, QRectF(QPointF(0, 0), image.size()), KVPaintTarget::Screen);
    return image;
}

} // namespace

void TestPageLayout::paginates_data()
{
    // Each row holds a list of line atoms, a page height used for every page, the widow-control
    // switch and the expected slices as (from, to) positions.
    QTest::addColumn<QList<KVPageAtom>>("atoms");
    QTest::addColumn<qreal>("pageHeight");
    QTest::addColumn<bool>("widowControl");
    QTest::addColumn<Slices>("pages");

    // Paragraph 0 has eight lines (0-800); paragraph 1 follows with the lines given.
    const auto text = [](int secondLines, bool keepWithNextFirst = false) {
        QList<KVPageAtom> atoms;
        for (int i = 0; i < 8; ++i)
            atoms.append({i * 100.0, i * 100.0 + 100, 0, i, 8, false, keepWithNextFirst && i == 7, false});
        for (int i = 0; i < secondLines; ++i)
            atoms.append({800 + i * 100.0, 900 + i * 100.0, 1, i, secondLines});
        return atoms;
    };
    QTest::newRow("everything fits") << text(1) << qreal(1000) << true << Slices{{0, 900}};
    // Three lines from 800 on a page of 1000 means two fit and the third would stand alone on page
    // two. Taking one line along would leave one line alone on page one, so the whole paragraph
    // moves and page one ends at 800.
    QTest::newRow("orphan line moves on") << text(3) << qreal(1000) << true << Slices{{0, 800}, {800, 1100}};
    // The same atoms without widow control break at the page height, leaving one line of paragraph
    // 1 alone on the second page.
    QTest::newRow("without control the line stays") << text(3) << qreal(1000) << false << Slices{{0, 1000}, {1000, 1100}};
    // Four lines from 800 on a page of 1100 means three fit and the last would be alone, so the
    // break moves up to 1000 and each page gets two lines of paragraph 1.
    QTest::newRow("widow takes a line along") << text(4) << qreal(1100) << true << Slices{{0, 1000}, {1000, 1200}};
    // Two lines, two lines that keep with the next paragraph, three lines.
    QList<KVPageAtom> keepWithNext;
    for (int i = 0; i < 7; ++i) {
        const int paragraph = i < 2 ? 0 : i < 4 ? 1 : 2;
        const int first = paragraph == 0 ? 0 : paragraph == 1 ? 2 : 4;
        keepWithNext.append({i * 100.0, i * 100.0 + 100, paragraph, i - first, paragraph == 2 ? 3 : 2, false, paragraph == 1, false});
    }
    // On a page of 500, paragraph 2 would leave only its line at 400-500 on page one, so it moves
    // whole to 400. Paragraph 1 keeps with it, which pulls the break back to 200.
    QTest::newRow("keep with next") << keepWithNext << qreal(500) << true << Slices{{0, 200}, {200, 700}};
    // Paragraph 1's first line ends at 900, past a page of 850, so the break cannot come after
    // 800. Paragraph 0 starts the page, so its keep-with-next last line offers no earlier break
    // and the slices match a plain break at 800.
    QTest::newRow("keep with next gives way on a full page") << text(3, true) << qreal(850) << true << Slices{{0, 800}, {800, 1100}};

    QList<KVPageAtom> breakBefore = text(2);
    // Atom 8 is paragraph 1's first line; the forced break ends page one at 800 even though a page
    // of 5000 would hold everything.
    breakBefore[8].pageBreakBefore = true;
    QTest::newRow("page break before") << breakBefore << qreal(5000) << true << Slices{{0, 800}, {800, 1000}};

    QList<KVPageAtom> keepTogether = text(4);
    // Atoms 8 to 11 are paragraph 1's four lines. With widow control off, only the keep-together
    // flag keeps a page of 1150 from cutting after the line ending at 1100.
    for (int i = 8; i < 12; ++i)
        keepTogether[i].keepTogether = true;
    QTest::newRow("keep together") << keepTogether << qreal(1150) << false << Slices{{0, 800}, {800, 1200}};

    // A single atom of 2500 fits no page, so it is cut at each page height: 1000, 2000, then the
    // rest.
    const QList<KVPageAtom> tall{{0, 2500, 0, 0, 1}};
    QTest::newRow("taller than a page is cut") << tall << qreal(1000) << true << Slices{{0, 1000}, {1000, 2000}, {2000, 2500}};
    // Even with no atoms there is one page, holding the empty slice 0 to 0.
    QTest::newRow("empty body still has a page") << QList<KVPageAtom>() << qreal(1000) << true << Slices{{0, 0}};
}

void TestPageLayout::paginates()
{
    QFETCH(QList<KVPageAtom>, atoms);
    QFETCH(qreal, pageHeight);
    QFETCH(bool, widowControl);
    QFETCH(Slices, pages);
    // The body height is the last atom's bottom, or 0 when there are no atoms.
    const qreal height = atoms.isEmpty() ? 0 : atoms.last().bottom;
    Slices actual;
    // The height callback receives a page index but returns the same height for every page.
    for (const KVPageSlice &slice : KVPagination::paginate(atoms, height, [&](int) { return pageHeight; }, widowControl))
        actual.append({slice.from, slice.to});
    QCOMPARE(actual, pages);
}

void TestPageLayout::textFieldValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("value");
    // The two instants differ in month and in half of the school year; the February one has
    // single-digit day, month, hour and minute, which the expected time shows padded and the short
    // date unpadded.
    const QDateTime february(QDate(2025, 2, 3), QTime(8, 5));
    const QDateTime september(QDate(2024, 9, 14), QTime(17, 30));
    // Expected values depend on the context built in textFieldValues: page 2 of 3, 120 words and
    // the file name Brief.stv.
    QTest::newRow("page") << "PAGE" << february << "2";
    QTest::newRow("pages") << "NUMPAGES" << february << "3";
    QTest::newRow("pages, German name") << "SEITENZAHL" << february << "3";
    QTest::newRow("words") << "WORTZAHL" << february << "120";
    QTest::newRow("file") << "DATEINAME" << february << "Brief.stv";
    QTest::newRow("time") << "ZEIT" << february << "08:05";
    QTest::newRow("short date") << "DATUM" << february << "3.2.2025";
    QTest::newRow("long date") << "DATUM_LANG" << february << "3. Februar 2025";
    QTest::newRow("year") << "JAHR" << february << "2025";
    QTest::newRow("month") << "MONAT" << september << "September";
    QTest::newRow("weekday") << "WOCHENTAG" << september << "Samstag";
    QTest::newRow("school year") << "SCHULJAHR" << february << "2024/2025";
    QTest::newRow("half-year in February") << "HALBJAHR" << february << "2";
    QTest::newRow("half-year 12 in February") << "HALBJAHR12" << february << "1. und 2.";
    QTest::newRow("half-year 12 in September") << "HALBJAHR12" << september << "1.";
    // A name the evaluator does not know yields an empty string, not the name itself.
    QTest::newRow("unknown name shows nothing") << "FELD" << february << "";
}

void TestPageLayout::textFieldValues()
{
    QFETCH(QString, name);
    QFETCH(QDateTime, now);
    QFETCH(QString, value);
    // Fields in order are the current time, page number, page count, word count and file name.
    const KVTextFieldContext context{now, 2, 3, 120, QStringLiteral("Brief.stv")};
    QCOMPARE(TextFieldValue(name, context), value);
    // RANDOM10 has no fixed value, so 50 draws are each checked to lie within 1 to 10.
    for (int i = 0; i < 50; ++i) {
        const int random = TextFieldValue(QStringLiteral("RANDOM10"), context).toInt();
        QVERIFY(random >= 1 && random <= 10);
    }
}

void TestPageLayout::checkBoxKeepsItsVocabulary()
{
    // Each pair is a state and the result of toggling it. The result is the opposite word of the
    // same pair in lower case, whatever the input case, and "true" for a word outside the pairs.
    const QList<QPair<QString, QString>> toggles{
        {"on", "off"}, {"OFF", "on"}, {"yes", "no"}, {"No", "yes"}, {"true", "false"}, {"TRUE", "false"}, {"x", "true"}};
    for (const auto &[state, next] : toggles)
        QCOMPARE(KVCheckBox::toggled(state), next);

    KVDocument document;
    QTextCursor cursor(document.body());
    // "Ja " is three characters long, so the check box sits at position 3.
    cursor.insertText(QStringLiteral("Ja "));
    KVFields::insertCheckBox(cursor, QStringLiteral("on"));
    // Toggling succeeds at the box's position and fails at position 0, where a plain letter sits.
    QVERIFY(KVFields::toggleCheckBox(document.body(), 3));
    QVERIFY(!KVFields::toggleCheckBox(document.body(), 0));
    QTextCursor box(document.body());
    // QTextCursor::charFormat reads the character before the cursor, so position 4 yields the
    // box's format.
    box.setPosition(4);
    QCOMPARE(box.charFormat().stringProperty(KVTextProperty::CheckBoxState), QStringLiteral("off"));
}

void TestPageLayout::twoPagePdfShowsHeadersAndPageNumbers()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("formulare.pdf"));
    const auto first = twoPageTemplate();
    const auto second = twoPageTemplate();
    // The template must give exactly two pages, or the per-page checks below would look at the
    // wrong pages.
    QCOMPARE(KVPageLayout(*first).pageCount(), 2);
    KVPdfExport pdf(file, QStringLiteral("KVS Deredozidivozidivevirev"));
    // Both documents go into one file: pages 0-1 come from the first and pages 2-3 from the
    // second.
    QVERIFY(pdf.addDocument(*first));
    QVERIFY(pdf.addDocument(*second));
    QVERIFY2(pdf.finish(), qPrintable(pdf.errorString()));

    QPdfDocument read;
    QCOMPARE(read.load(file), QPdfDocument::Error::None);
    QCOMPARE(read.pageCount(), 4);
    QCOMPARE(read.metaData(QPdfDocument::MetaDataField::Producer).toString(), QStringLiteral("KVS Deredozidivozidivevirev"));
    // Even pages are each document's first page, so they show the first-page header, the opening
    // paragraph and the common footer, but not the other-pages header.
    for (int page : {0, 2}) {
        const QString text = pageText(read, page);
        QVERIFY2(text.contains(QStringLiteral("Grundschule Am Park")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Empfehlung Seite")));
        QVERIFY(text.contains(QStringLiteral("Absatz 1 ")));
        QVERIFY(text.contains(QStringLiteral("Fußzeile")));
    }
    // Page numbers restart for each document, so the second pages show 2 of 2 and not the file's
    // total of 4.
    for (int page : {1, 3}) {
        const QString text = pageText(read, page);
        QVERIFY2(text.contains(QStringLiteral("Empfehlung Seite 2 von 2")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Grundschule Am Park")));
        QVERIFY(text.contains(QStringLiteral("Absatz 45 ")));
        QVERIFY(text.contains(QStringLiteral("Fußzeile")));
    }

    QProcess fonts;
    // pdffonts prints a heading line and a rule before one line per font, so more than two lines
    // means at least one font was listed.
    fonts.start(QStringLiteral("pdffonts"), {file});
    QVERIFY(fonts.waitForFinished());
    const QStringList lines = QString::fromUtf8(fonts.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(lines.size() > 2);
    for (const QString &line : lines.mid(2))
        QVERIFY2(line.contains(QStringLiteral(" yes ")), qPrintable(line)); // embedded
}

void TestPageLayout::letterheadReplacesOnlyTheFirstPageHeader()
{
    auto document = twoPageTemplate();
    KVDocument letterhead;
    QTextCursor(letterhead.body()).insertText(QStringLiteral("Eigener Briefkopf der Schule"));
    // Only the first-page header is swapped; the other-pages header keeps its text and page
    // fields.
    document->replaceFirstPageHeader(letterhead);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("brief.pdf"));
    KVPdfExport pdf(file, QStringLiteral("KVS"));
    QVERIFY(pdf.addDocument(*document));
    QVERIFY(pdf.finish());
    QPdfDocument read;
    QCOMPARE(read.load(file), QPdfDocument::Error::None);
    QVERIFY(pageText(read, 0).contains(QStringLiteral("Eigener Briefkopf der Schule")));
    QVERIFY(!pageText(read, 0).contains(QStringLiteral("Grundschule Am Park")));
    QVERIFY(pageText(read, 1).contains(QStringLiteral("Empfehlung Seite 2 von 2")));
}

void TestPageLayout::screenOnlyElementsNeverReachThePdf()
{
    KVDocument document;
    document.WriteDocumentVariable(QStringLiteral("Vorschrift"), QStringLiteral("Anlage 3 zu Nr. 5"));
    document.WriteDocumentVariable(QStringLiteral("RM"), QStringLiteral("100"));
    QTextCursor body(document.body());
    body.insertText(QStringLiteral("Name: "));
    KVFields::insertDataField(body, QStringLiteral("Name@schueler"), QStringLiteral("Name"));
    // Field markers are a display switch on the document; the PDF path must ignore this switch
    // without clearing it.
    document.setFieldMarkersVisible(true);

    const QImage screen = screenImage(document, 0);
    const auto red = [](QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
    const auto green = [](QColor c) { return c.green() > 60 && c.red() < 60 && c.blue() < 60; };
    // Red pixels come from the screen-only marks; the green check looks only at the bottom 40 rows
    // of the page image.
    QVERIFY(countPixels(screen, red) > 0);
    QVERIFY(countPixels(screen.copy(0, screen.height() - 40, screen.width(), 40), green) > 0);
    // The page frame of "RM" is drawn 1 cm inside the paper edge.
    QVERIFY(countPixels(screen.copy(0, 0, 40, screen.height()), [](QColor c) { return c.lightness() < 100; }) > 100);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ohne.pdf"));
    KVPdfExport pdf(file, QStringLiteral("KVS"));
    QVERIFY(pdf.addDocument(document));
    QVERIFY(pdf.finish());
    QVERIFY(document.fieldMarkersVisible()); // the screen keeps its markers
    QPdfDocument read;
    QCOMPARE(read.load(file), QPdfDocument::Error::None);
    const QString text = pageText(read, 0);
    // The field prints its text "Name", and neither a "[" nor the Vorschrift variable's value
    // reaches the PDF.
    QVERIFY2(text.contains(QStringLiteral("Name: Name")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("[")));
    QVERIFY(!text.contains(QStringLiteral("Anlage 3")));
    // The page is rendered at 595 by 842 pixels, and the printed page must show none of the red
    // seen on screen.
    const QImage printed = read.render(0, QSize(595, 842));
    QCOMPARE(countPixels(printed, red), 0);
}

void TestPageLayout::rowHeightShapesTheRowButNotTheFile()
{
    KVDocument document;
    QTextCursor body(document.body());
    QTextTableFormat format;
    format.setCellPadding(KVTwips::toQtPixels(30));
    QTextTable *table = body.insertTable(2, 2, format);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Unterschrift"));
    // Both cells of row 0 get the row height; column 0 aligns to the bottom and column 1 to the
    // top.
    for (int column = 0; column < 2; ++column) {
        QTextTableCell cell = table->cellAt(0, column);
        QTextCharFormat cellFormat = cell.format();
        cellFormat.setProperty(KVTextProperty::RowHeight, 1500.0);
        cellFormat.setVerticalAlignment(column == 0 ? QTextCharFormat::AlignBottom : QTextCharFormat::AlignTop);
        cell.setFormat(cellFormat);
    }
    // The file bytes are taken before layout, so the final compare proves that laying out does not
    // change what is saved.
    const QByteArray before = KVNativeFormat::write(document);
    const KVPageLayout layout(document);
    QVERIFY(layout.pageCount() == 1);
    const QTextBlock signature = table->cellAt(0, 0).firstCursorPosition().block();
    const QTextBlock below = table->cellAt(1, 0).firstCursorPosition().block();
    QAbstractTextDocumentLayout *textLayout = document.body()->documentLayout();
    // The bottom-aligned text sits at the foot of a row 1500 twips high.
    QVERIFY(textLayout->blockBoundingRect(signature).top() > 1000);
    // The second row must start at or below 1500, so the first row keeps its full height even
    // though it holds only one line of text.
    QVERIFY(textLayout->blockBoundingRect(below).top() >= 1500);
    QCOMPARE(KVNativeFormat::write(document), before);
}

void TestPageLayout::failedPdfLeavesNoFile()
{
    QTemporaryDir dir;
    // The folders fehlt/ordner do not exist inside the temporary directory, so the writer cannot
    // create the file.
    const QString file = dir.filePath(QStringLiteral("fehlt/ordner/datei.pdf"));
    KVPdfExport pdf(file, QStringLiteral("KVS"));
    KVDocument document;
    // Adding a document already fails; finish then fails too, setting an error text and leaving no
    // partial file behind.
    QVERIFY(!pdf.addDocument(document));
    QVERIFY(!pdf.finish());
    QVERIFY(!pdf.errorString().isEmpty());
    QVERIFY(!QFile::exists(file));
}

QTEST_MAIN(TestPageLayout)
#include "tst_pagelayout.moc"
