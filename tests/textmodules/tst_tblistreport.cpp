// The printed list of modules, checked in the PDF it writes.

#include "core/KVPaths.h"
#include "textmodules/KVTBListReport.h"
#include "textmodules/KVTextbau.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The output of a poppler tool, empty when it is missing or fails.
QString poppler(const QString &tool, const QStringList &arguments)
{
    // Waits up to 20 seconds. A tool that does not start, runs too long or exits with an error
    // gives an empty string.
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of each page, as pdftotext gives it with form feeds between pages.
QStringList pageTexts(const QString &pdf)
{
    // pdftotext ends each page with a form feed, so "p1\fp2\f" splits into "p1", "p2" and an empty
    // piece, which is dropped. Empty output gives an empty list.
    QStringList pages = poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace

class TestTBListReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void listsTheChosenModulesWithHeaderAndFooter();
    void longListsFlowOverPages();
    void deletedPagesAreLeftOut();
    void failedWriteLeavesNoFile();

private:
    QString path(const QString &name) const { return JoinPath(m_dir->path(), name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

// Skips the whole class when pdftotext is not on the path; pdfinfo is not checked.
void TestTBListReport::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed to read the PDF");
}

void TestTBListReport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestTBListReport::listsTheChosenModulesWithHeaderAndFooter()
{
    TKVTextbausteine collection(path("t.tbs"));
    collection.AddOrReplace("av1", QStringLiteral("Das Arbeitsverhalten verdient besondere Anerkennung."), 1, "AV");
    // The CRLF in the text is printed as two lines, both checked below.
    collection.AddOrReplace("av0", QStringLiteral("Ohne Wertung.\r\nZweite Zeile."), 0, "AV");
    collection.AddOrReplace("sv1", QStringLiteral("Sozialverhalten."), 1, "SV");
    // Area AV with level 0 picks both AV modules, including the level-1 one, so level 0 does not
    // filter by level. The sv1 module must not appear.
    const TKVTBListReport report(ModulesForList(collection, "AV", 0), "AV", QStringLiteral("Produkt"));
    QCOMPARE(report.ModuleCount(), 2);
    QCOMPARE(report.PageCount(), 1);

    const QString pdf = path("Textbausteine.pdf");
    QVERIFY(report.WritePdf(pdf));
    const QStringList pages = pageTexts(pdf);
    QCOMPARE(pages.size(), 1);
    const QString page = pages.first();
    // pdftotext gives the two blanks after "Textbausteine" as one.
    QVERIFY(QRegularExpression(QStringLiteral("^Textbausteine +AV +Produkt\\n")).match(page).hasMatch());
    for (const char *expected : { "Kürzel", "Text", "Fachbereich", "av1", "av0",
                                 "Das Arbeitsverhalten verdient besondere Anerkennung.", "Ohne Wertung.",
                                 "Zweite Zeile.", "Seite 1"})
        QVERIFY2(page.contains(QString::fromUtf8(expected)), expected);
    QVERIFY(!page.contains(QStringLiteral("Sozialverhalten")));
    // Level 1 is printed beside the area, level 0 is not.
    QVERIFY(QRegularExpression(QStringLiteral("av1 .*Anerkennung\\. +AV +1\\b")).match(page).hasMatch());
    QVERIFY(QRegularExpression(QStringLiteral("av0 .*Ohne Wertung\\. +AV *\\n")).match(page).hasMatch());

    const QString info = poppler(QStringLiteral("pdfinfo"), {pdf});
    // The document info carries the creator "KVS Textbausteine" and A4 size. The XMP metadata
    // below names "KVS" alone.
    QVERIFY(info.contains(QRegularExpression(QStringLiteral("Creator: +KVS Textbausteine\\n"))));
    QVERIFY(info.contains(QRegularExpression(QStringLiteral("Page size: +595 x 842 pts \\(A4\\)"))));
    QVERIFY(poppler(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), pdf})
                .contains(QStringLiteral("<dc:creator><rdf:Seq><rdf:li>KVS</rdf:li></rdf:Seq></dc:creator>")));
}

// 120 texts that wrap over several lines, plus one module of 90 lines, must take at least four
// pages. Every page repeats the column header and carries its own page number.
void TestTBListReport::longListsFlowOverPages()
{
    TKVTextbausteine collection(path("t.tbs"));
    for (int i = 0; i < 120; ++i)
        collection.AddOrReplace(QStringLiteral("k%1").arg(i, 3, 10, QLatin1Char('0')),
                                QStringLiteral("Satz %1, der so lang ist, dass er im Textfeld der Liste über mehr als "
                                               "eine Zeile hinweg umbrochen werden muss.")
                                    .arg(i),
                                0, "AV");
    // Taller than a page: its lines go on over the following page.
    QStringList paragraphs;
    for (int i = 0; i < 90; ++i)
        paragraphs.append(QStringLiteral("Absatz %1").arg(i));
    collection.AddOrReplace("lang", paragraphs.join(QStringLiteral("\r\n")), 0, "AV");
    const TKVTBListReport report(ModulesForList(collection, QString(), 0), QString(), QStringLiteral("Produkt"));
    QVERIFY(report.PageCount() >= 4);

    const QString pdf = path("lang.pdf");
    QVERIFY(report.WritePdf(pdf));
    const QStringList pages = pageTexts(pdf);
    QCOMPARE(pages.size(), report.PageCount());
    QString all;
    for (int i = 0; i < pages.size(); ++i) {
        QVERIFY(pages[i].contains(QStringLiteral("Seite %1").arg(i + 1)));
        QVERIFY(pages[i].contains(QStringLiteral("Kürzel")));
        all += pages[i];
    }
    // Each sentence appears exactly once, so page breaks neither repeat nor lose a module.
    for (int i = 0; i < 120; ++i)
        QCOMPARE(all.count(QStringLiteral("Satz %1,").arg(i)), 1);
    QVERIFY(pages.last().contains(QStringLiteral("Absatz 89")));
    // The long module's first paragraph is not on the last page, so its lines really continue
    // across pages.
    QVERIFY(!pages.last().contains(QStringLiteral("Absatz 0\n")));
    for (int i = 0; i < 90; ++i)
        QCOMPARE(all.count(QRegularExpression(QStringLiteral("Absatz %1\\b").arg(i))), 1);
}

void TestTBListReport::deletedPagesAreLeftOut()
{
    TKVTextbausteine collection(path("t.tbs"));
    for (int i = 0; i < 150; ++i)
        collection.AddOrReplace(QStringLiteral("k%1").arg(i), QStringLiteral("Text %1").arg(i), 0, "AV");
    TKVTBListReport report(ModulesForList(collection, QString(), 0), QString(), QStringLiteral("Produkt"));
    const int pages = report.PageCount();
    QVERIFY(pages >= 2);
    // Removes the first page. The index equal to the old page count is past the end and is
    // ignored, so only one page goes.
    report.DeletePage(0);
    report.DeletePage(pages); // beyond the end: nothing happens
    QCOMPARE(report.PageCount(), pages - 1);

    const QString pdf = path("ohne.pdf");
    QVERIFY(report.WritePdf(pdf));
    const QStringList texts = pageTexts(pdf);
    QCOMPARE(texts.size(), pages - 1);
    // The pages left keep their original numbers, so the first page written is labelled "Seite 2".
    QVERIFY(texts.first().contains(QStringLiteral("Seite 2")));
    QVERIFY(!texts.first().contains(QStringLiteral("k0 ")));
}

void TestTBListReport::failedWriteLeavesNoFile()
{
    // An empty selection still gives one page with its header.
    const TKVTBListReport report({}, QString(), QStringLiteral("Produkt"));
    QCOMPARE(report.PageCount(), 1); // an empty selection still shows its header
    // Writing into a folder that does not exist fails and leaves no partial file behind.
    QVERIFY(!report.WritePdf(path("missing/folder/liste.pdf")));
    QVERIFY(!QFileInfo::exists(path("missing/folder/liste.pdf")));
}

// QTEST_MAIN creates a GUI application object, unlike the non-GUI macro in the import tests.
QTEST_MAIN(TestTBListReport)
#include "tst_tblistreport.moc"
