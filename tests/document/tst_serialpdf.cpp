// One template filled for many records on worker threads: the pages come out
// in record order, the template's file name reaches every worker, an empty
// run still writes its page, and a failed run leaves no file.

#include "../support/KVPdfText.h"
#include "core/KVProgress.h"
#include "document/KVDocument.h"
#include "document/KVFields.h"
#include "document/KVSerialPdf.h"

#include <QFile>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

class TestSerialPdf : public QObject
{
    Q_OBJECT

private slots:
    void pagesFollowTheRecordsAcrossParts();
    void emptyRunWritesOneEmptyPage();
    void unwritableFileFails();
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

} // namespace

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
        QVERIFY(pdf.add(resolver));
    QVERIFY(!pdf.finish());
    QVERIFY(!pdf.errorString().isEmpty());
    QVERIFY(!QFile::exists(file));
}

QTEST_MAIN(TestSerialPdf)
#include "tst_serialpdf.moc"
