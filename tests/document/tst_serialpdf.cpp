// One template filled for many records on worker threads: the pages come out
// in record order, the template's file name reaches every worker, an empty
// run still writes its page, and a failed run leaves no file.

#include "../support/KVPdfText.h"
#include "core/KVProgress.h"
#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVFields.h"
#include "document/KVMerge.h"
#include "document/KVPdfExport.h"
#include "document/KVSerialPdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextTable>

#include <algorithm>
#include <limits>

class TestSerialPdf : public QObject
{
    Q_OBJECT

private slots:
    void pagesFollowTheRecordsAcrossParts();
    void recordsComeOutAsIfMergedAlone();
    void emptyRunWritesOneEmptyPage();
    void unwritableFileFails();
    void partsLieBesideTheResultAndGo();
};

namespace {

class NumberResolver : public KVDataFieldResolver
{
public:
    int record = 0;

    KVFieldAnswer resolveDataField(const KVDataFieldName &, const QString &) override
    {
        return KVFieldAnswer::plain(QStringLiteral("Nr. %1").arg(record));
    }
};

// The hidden part folders in a folder.
QStringList partFolders(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".*.parts-*")}, QDir::Dirs | QDir::Hidden);
}

// "Schüler <field> aus <file name>" on one page.
std::unique_ptr<KVDocument> numberTemplate()
{
    auto form = std::make_unique<KVDocument>();
    form->setFileName(QStringLiteral("/Formulare/Liste.stv"));
    QTextCursor cursor(form->body());
    cursor.insertText(QStringLiteral("Schüler "));
    KVFields::insertDataField(cursor, QStringLiteral("Name@schueler"), QStringLiteral("Name"));
    cursor.insertText(QStringLiteral(" aus "));
    KVFields::insertTextField(cursor, QStringLiteral("DATEINAME"));
    return form;
}

// A text of a length of its own for every record, so that records take one,
// two or three pages and a layout left from the record before would show:
// plain or rich (italic words, centred paragraphs), and now and then a name
// left alone, which shows the template's text.
class LengthResolver : public KVDataFieldResolver
{
public:
    int record = 0;

    KVFieldAnswer resolveDataField(const KVDataFieldName &field, const QString &) override
    {
        static const QList<int> lines{60, 4, 130, 0, 85, 12, 150};
        if (field.name != QStringLiteral("Begründung"))
            return record % 4 == 3 ? KVFieldAnswer::unknown() : KVFieldAnswer::plain(QStringLiteral("Nr. %1").arg(record));
        const int count = lines[record % lines.size()];
        if (record % 3 == 2)
            return KVFieldAnswer::rich(richText(count));
        QStringList text;
        for (int line = 1; line <= count; ++line)
            text << QStringLiteral("Zeile %1 für Nr. %2").arg(line).arg(record);
        return KVFieldAnswer::plain(text.join(QLatin1Char('\n')));
    }

private:
    QString richText(int paragraphs) const
    {
        KVDocument text;
        QTextCursor cursor(text.body());
        QTextCharFormat italic;
        italic.setFontItalic(true);
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        for (int paragraph = 1; paragraph <= paragraphs; ++paragraph) {
            if (paragraph > 1)
                cursor.insertBlock(paragraph % 5 == 0 ? centred : QTextBlockFormat());
            cursor.insertText(QStringLiteral("Absatz %1 für Nr. %2 arbeitet ").arg(paragraph).arg(record), QTextCharFormat());
            cursor.insertText(QStringLiteral("sorgfältig und ausdauernd"), italic);
            cursor.insertText(QStringLiteral(" und beteiligt sich rege am Unterricht."), QTextCharFormat());
        }
        return KVDocumentIO::toText(text);
    }
};

// Every page drawn at 72 dpi: a line set apart by a point shows.
QList<QImage> PageImages(const QString &file)
{
    QPdfDocument pdf;
    if (pdf.load(file) != QPdfDocument::Error::None)
        return {};
    QList<QImage> pages;
    for (int page = 0; page < pdf.pageCount(); ++page)
        pages.append(pdf.render(page, pdf.pagePointSize(page).toSize()));
    return pages;
}

// Page numbers in the header, a field in a table, a text that runs over pages.
std::unique_ptr<KVDocument> pagedTemplate()
{
    auto form = std::make_unique<KVDocument>();
    QTextCursor header(form->section(0).ensureHeader(KVPageRange::AllPages));
    KVFields::insertDataField(header, QStringLiteral("Name@schueler"), QStringLiteral("Name"));
    header.insertText(QStringLiteral(" Seite "));
    KVFields::insertTextField(header, QStringLiteral("PAGE"));
    header.insertText(QStringLiteral(" von "));
    KVFields::insertTextField(header, QStringLiteral("NUMPAGES"));
    QTextCursor body(form->body());
    QTextTable *table = body.insertTable(1, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Schüler"));
    QTextCursor cell = table->cellAt(0, 1).firstCursorPosition();
    KVFields::insertDataField(cell, QStringLiteral("Name@schueler"), QStringLiteral("Name"));
    body = table->lastCursorPosition();
    body.movePosition(QTextCursor::NextBlock);
    body.insertText(QStringLiteral("Begründung: "));
    KVFields::insertDataField(body, QStringLiteral("Begründung@laufbahnempfehlung"), QString());
    body.insertBlock();
    body.insertText(QStringLiteral("Ende"));
    return form;
}

} // namespace

// One form filled again and again must give the pages that each record
// gives in a form of its own, word for word and point for point.
void TestSerialPdf::recordsComeOutAsIfMergedAlone()
{
    constexpr int kRecords = 9;
    QTemporaryDir dir;
    const auto form = pagedTemplate();
    // The workers read the template from its file format.
    KVDocument stored;
    QVERIFY(KVDocumentIO::read(KVDocumentIO::write(*form, KVDocumentFormat::Native), stored));
    QStringList alone;
    QList<QImage> aloneImages;
    LengthResolver resolver;
    for (resolver.record = 1; resolver.record <= kRecords; ++resolver.record) {
        const auto copy = stored.clone();
        MergeDataFields(*copy, resolver);
        const QString file = dir.filePath(QStringLiteral("%1.pdf").arg(resolver.record));
        KVPdfExport pdf(file, QStringLiteral("KVS"));
        QVERIFY(pdf.addDocument(*copy));
        QVERIFY(pdf.finish());
        alone += PdfPageTexts(file);
        aloneImages += PageImages(file);
    }

    const QString file = dir.filePath(QStringLiteral("alle.pdf"));
    TKVNoProgress progress;
    KVSerialPdf pdf(*form, file, QStringLiteral("KVS"), kRecords, progress);
    for (resolver.record = 1; resolver.record <= kRecords; ++resolver.record)
        QVERIFY(pdf.add(resolver));
    QVERIFY2(pdf.finish(), qPrintable(pdf.errorString()));
    QVERIFY(alone.size() > kRecords + 4); // records of one, two and more pages
    QCOMPARE(PdfPageTexts(file), alone);
    const QList<QImage> images = PageImages(file);
    QCOMPARE(images.size(), alone.size());
    QCOMPARE(aloneImages.size(), alone.size());
    for (int page = 0; page < images.size(); ++page)
        QVERIFY2(images[page] == aloneImages[page], qPrintable(QStringLiteral("page %1").arg(page + 1)));
}

void TestSerialPdf::pagesFollowTheRecordsAcrossParts()
{
    // More records than one part takes, whatever the number of processors.
    constexpr int kRecords = 503;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("alle.pdf"));
    const auto form = numberTemplate();
    TKVNoProgress progress;
    NumberResolver resolver;
    KVSerialPdf pdf(*form, file, QStringLiteral("KVS"), kRecords, progress);
    for (resolver.record = 1; resolver.record <= kRecords; ++resolver.record)
        QVERIFY(pdf.add(resolver));
    QVERIFY2(pdf.finish(), qPrintable(pdf.errorString()));

    QCOMPARE(pdf.pageCount(), kRecords);
    QStringList expected;
    for (int i = 1; i <= kRecords; ++i)
        expected.append(QStringLiteral("Schüler Nr. %1 aus Liste.stv").arg(i));
    QCOMPARE(PdfPageTexts(file), expected);
}

void TestSerialPdf::emptyRunWritesOneEmptyPage()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("leer.pdf"));
    TKVNoProgress progress;
    KVSerialPdf pdf(*numberTemplate(), file, QStringLiteral("KVS"), 0, progress);
    QVERIFY(pdf.finish());
    QPdfDocument read;
    QCOMPARE(read.load(file), QPdfDocument::Error::None);
    QCOMPARE(read.pageCount(), 1);
}

void TestSerialPdf::unwritableFileFails()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("fehlt/alle.pdf"));
    TKVNoProgress progress;
    NumberResolver resolver;
    KVSerialPdf pdf(*numberTemplate(), file, QStringLiteral("KVS"), 3, progress);
    for (int i = 0; i < 3; ++i)
        pdf.add(resolver); // the run may know at once that it cannot write there
    QVERIFY(!pdf.finish());
    QVERIFY(!pdf.errorString().isEmpty());
    QVERIFY(!QFile::exists(file));
}

// Pupils' forms never lie in the shared temporary folder: the parts are kept
// beside the result while it is written, and go with the run. Part folders of
// a run that was killed are removed by the next one; a living run's stay.
void TestSerialPdf::partsLieBesideTheResultAndGo()
{
    QTemporaryDir dir;
    const QString dead = QStringLiteral(".alt.pdf.parts-%1-abc123").arg(std::numeric_limits<int>::max());
    const QString living = QStringLiteral(".neu.pdf.parts-%1-abc123").arg(QCoreApplication::applicationPid());
    QVERIFY(QDir(dir.path()).mkpath(dead + QStringLiteral("/Teil")));
    QVERIFY(QDir(dir.path()).mkdir(living));

    class Watch : public TKVNoProgress
    {
    public:
        QString folder;
        QStringList seen;
        bool step(int, const QString & = {}) override
        {
            seen += partFolders(folder);
            return true;
        }
    } watch;
    watch.folder = dir.path();
    NumberResolver resolver;
    {
        KVSerialPdf pdf(*numberTemplate(), dir.filePath(QStringLiteral("alle.pdf")), QStringLiteral("KVS"), 40, watch);
        for (resolver.record = 0; resolver.record < 40; ++resolver.record)
            QVERIFY(pdf.add(resolver));
        QVERIFY(pdf.finish());
    }
    QVERIFY(std::any_of(watch.seen.begin(), watch.seen.end(),
                        [](const QString &name) { return name.startsWith(QStringLiteral(".alle.pdf.parts-")); }));
    QCOMPARE(partFolders(dir.path()), QStringList{living});
}

QTEST_MAIN(TestSerialPdf)
#include "tst_serialpdf.moc"
