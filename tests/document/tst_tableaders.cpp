// Tab fill characters: kept per stop by the native format and RTF, and
// painted into the room a tab leaves, on paper as in the editor.

#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVPdfExport.h"
#include "document/KVTabStop.h"
#include "document/KVTextDocument.h"
#include "document/KVTwips.h"
#include "document/widgets/KVDocumentEditor.h"

#include <QImage>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// Positions compared in whole twips: they pass through Qt's pixels.
QList<KVTabStop> rounded(QList<KVTabStop> stops)
{
    for (KVTabStop &stop : stops)
        stop.position = qRound(stop.position);
    return stops;
}

const QList<KVTabStop> kEveryLeader = {
    {1000, QTextOption::LeftTab, QChar(), KVTabLeader::Dots},
    {2500, QTextOption::RightTab, QChar(), KVTabLeader::Hyphens},
    {4000, QTextOption::DelimiterTab, QLatin1Char(','), KVTabLeader::Underline},
    {5500, QTextOption::CenterTab, QChar(), KVTabLeader::ThickLine},
    {7000, QTextOption::LeftTab, QChar(), KVTabLeader::Equals},
    {8500, QTextOption::LeftTab, QChar(), KVTabLeader::None},
};

// One paragraph "Name:<tab>Ende" with a right stop near the right margin.
std::unique_ptr<KVDocument> formLine(KVTabLeader leader)
{
    auto document = std::make_unique<KVDocument>();
    QTextBlockFormat format;
    KVTabStop::set(format, {{8000, QTextOption::RightTab, QChar(), leader}});
    QTextCursor cursor(document->body());
    cursor.setBlockFormat(format);
    cursor.insertText(QStringLiteral("Name:\tEnde"));
    return document;
}

QPdfDocument *writePdf(KVDocument &document, const QString &file, QPdfDocument &pdf)
{
    KVPdfExport output(file, QStringLiteral("Test"));
    if (!output.addDocument(document) || !output.finish() || pdf.load(file) != QPdfDocument::Error::None)
        return nullptr;
    return &pdf;
}

} // namespace

class TestTabLeaders : public QObject
{
    Q_OBJECT

private slots:
    void formatsKeepEveryFillCharacter_data();
    void formatsKeepEveryFillCharacter();
    void rtfFromOtherProgramsGivesFillCharacters();
    void stopsWithoutFillCharactersStayWithout();
    void pdfShowsTheFill();
    void editorShowsTheFill();
};

void TestTabLeaders::formatsKeepEveryFillCharacter_data()
{
    QTest::addColumn<KVDocumentFormat>("format");
    QTest::newRow("native") << KVDocumentFormat::Native;
    QTest::newRow("rtf") << KVDocumentFormat::Rtf;
}

void TestTabLeaders::formatsKeepEveryFillCharacter()
{
    QFETCH(KVDocumentFormat, format);
    KVDocument document;
    QTextBlockFormat paragraph;
    KVTabStop::set(paragraph, kEveryLeader);
    QTextCursor cursor(document.body());
    cursor.setBlockFormat(paragraph);
    cursor.insertText(QStringLiteral("a\tb\tc\td\te\tf\tg"));

    KVDocument read;
    QVERIFY(KVDocumentIO::read(KVDocumentIO::write(document, format), read));
    QCOMPARE(rounded(KVTabStop::of(read.body()->firstBlock().blockFormat())), kEveryLeader);
}

void TestTabLeaders::rtfFromOtherProgramsGivesFillCharacters()
{
    // The fill character comes before the stop's kind and position, and holds for that stop only.
    const QByteArray rtf = "{\\rtf1\\ansi\\pard\\tldot\\tqr\\tx5000\\tx6000\\tlul\\tx7000 Name\\tab Ende\\par}";
    KVDocument read;
    QVERIFY(KVDocumentIO::read(rtf, read));
    const QList<KVTabStop> expected = {{5000, QTextOption::RightTab, QChar(), KVTabLeader::Dots},
                                       {6000, QTextOption::LeftTab, QChar(), KVTabLeader::None},
                                       {7000, QTextOption::LeftTab, QChar(), KVTabLeader::Underline}};
    QCOMPARE(rounded(KVTabStop::of(read.body()->firstBlock().blockFormat())), expected);
}

void TestTabLeaders::stopsWithoutFillCharactersStayWithout()
{
    // Stops set by code that knows no fill characters, after stops that had some.
    QTextBlockFormat format;
    KVTabStop::set(format, kEveryLeader);
    format.setTabPositions({QTextOption::Tab(KVTwips::toQtPixels(3000), QTextOption::LeftTab)});
    const QList<KVTabStop> expected = {{3000, QTextOption::LeftTab, QChar(), KVTabLeader::None}};
    QCOMPARE(rounded(KVTabStop::of(format)), expected);
}

void TestTabLeaders::pdfShowsTheFill()
{
    QTemporaryDir dir;
    QPdfDocument dotted;
    QVERIFY(writePdf(*formLine(KVTabLeader::Dots), dir.filePath(QStringLiteral("punkte.pdf")), dotted));
    const QString text = dotted.getAllText(0).text();
    QVERIFY2(text.contains(QStringLiteral("Name:")) && text.contains(QStringLiteral("Ende")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("..........")), qPrintable(text));

    QPdfDocument plain;
    QVERIFY(writePdf(*formLine(KVTabLeader::None), dir.filePath(QStringLiteral("ohne.pdf")), plain));
    QVERIFY(!plain.getAllText(0).text().contains(QLatin1Char('.')));

    // A line to write on: dark pixels fill the gap between the two words at their foot.
    QPdfDocument lined;
    QVERIFY(writePdf(*formLine(KVTabLeader::Underline), dir.filePath(QStringLiteral("linie.pdf")), lined));
    const QImage page = lined.render(0, QSize(595, 842)).convertToFormat(QImage::Format_RGB32);
    const QRectF name = lined.getAllText(0).boundingRectangle(); // points on a 595-point-wide page
    QVERIFY(!name.isEmpty());
    // The gap lies between the margin plus "Name:" (about 1.4 cm) and the stop at 8000 twips.
    const int from = qRound(KVTwips::toPoints(1440 + 1400));
    const int to = qRound(KVTwips::toPoints(1440 + 7000));
    int darkColumns = 0;
    for (int x = from; x < to; ++x) {
        for (int y = qFloor(name.top()); y <= qCeil(name.bottom()) + 2; ++y) {
            if (qGray(page.pixel(x, y)) < 128) {
                ++darkColumns;
                break;
            }
        }
    }
    QVERIFY2(darkColumns > (to - from) * 9 / 10, qPrintable(QString::number(darkColumns)));
}

void TestTabLeaders::editorShowsTheFill()
{
    const auto darkPixels = [](KVTabLeader leader) {
        const auto document = formLine(leader);
        KVDocumentEditor editor;
        editor.resize(900, 300);
        editor.setDocument(document.get());
        editor.setZoom(100);
        editor.show();
        if (!QTest::qWaitForWindowExposed(&editor))
            return -1;
        const QImage shown = editor.viewport()->grab().toImage();
        int dark = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x)
                dark += qGray(shown.pixel(x, y)) < 128;
        }
        return dark;
    };
    const int plain = darkPixels(KVTabLeader::None);
    QVERIFY(plain > 0);
    // The line under the gap of about 7000 twips, some 460 pixels at 100 %.
    const int lined = darkPixels(KVTabLeader::Underline);
    QVERIFY2(lined - plain > 400, qPrintable(QStringLiteral("%1 %2").arg(plain).arg(lined)));
}

QTEST_MAIN(TestTabLeaders)
#include "tst_tableaders.moc"
