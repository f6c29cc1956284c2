// A two-page form with headers, footers, page numbers and about twenty data
// fields, merged for many pupils with different texts into one PDF file.
// Target: 1 000 pupils in under 3 s and 200 MB, time growing linearly.

#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVFields.h"
#include "document/KVMerge.h"
#include "document/KVPdfExport.h"
#include "document/KVTwips.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextTable>

#include <sys/resource.h>

#include <cstdio>

namespace {

std::unique_ptr<KVDocument> formTemplate()
{
    auto document = std::make_unique<KVDocument>();
    KVSection &section = document->section(0);
    KVPageSetup setup;
    setup.marginLeft = setup.marginRight = 1134;
    setup.marginTop = 567;
    setup.marginBottom = 1134;
    setup.headerDistance = 567;
    setup.footerDistance = 1134;
    section.setPageSetup(setup);

    QTextCharFormat big;
    big.setFontPointSize(20);
    big.setFontWeight(QFont::Bold);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    QTextCursor first(section.ensureHeader(KVPageRange::FirstPage));
    first.setBlockFormat(centred);
    first.setCharFormat(big);
    KVFields::insertDataField(first, QStringLiteral("Schulname1@schule"), QStringLiteral("Schulname1"));
    first.insertBlock(centred, big);
    KVFields::insertDataField(first, QStringLiteral("Schulname2@schule"), QStringLiteral("Schulname2"));

    QTextCursor other(section.ensureHeader(KVPageRange::OtherPages));
    KVFields::insertDataField(other, QStringLiteral("EM_T3@laufbahnempfehlung"), QStringLiteral("Titel"));
    other.insertText(QStringLiteral("\tSeite "));
    KVFields::insertTextField(other, QStringLiteral("PAGE"));
    other.insertText(QStringLiteral(" von "));
    KVFields::insertTextField(other, QStringLiteral("NUMPAGES"));
    QTextCursor firstFooter(section.ensureFooter(KVPageRange::FirstPage));
    KVFields::insertDataField(firstFooter, QStringLiteral("EM_AOrtDatum@laufbahnempfehlung"), QStringLiteral("Ort, Datum"));
    QTextCursor otherFooter(section.ensureFooter(KVPageRange::OtherPages));
    KVFields::insertDataField(otherFooter, QStringLiteral("Schulname1@zeugnis"), QString());

    QTextCursor body(section.body());
    QTextCharFormat title;
    title.setFontPointSize(16);
    title.setFontWeight(QFont::Bold);
    body.setBlockFormat(centred);
    body.insertText(QStringLiteral("Deredozidivozidivevirev"), title);
    body.insertBlock(QTextBlockFormat(), QTextCharFormat());
    body.insertText(QStringLiteral("für "));
    KVFields::insertDataField(body, QStringLiteral("Vorname@schueler"), QStringLiteral("Vorname"));
    body.insertText(QStringLiteral(" "));
    KVFields::insertDataField(body, QStringLiteral("Name@schueler"), QStringLiteral("Name"));
    body.insertBlock();
    QTextTableFormat tableFormat;
    tableFormat.setBorderCollapse(true);
    tableFormat.setBorder(0);
    tableFormat.setCellPadding(KVTwips::toQtPixels(40));
    QTextTable *table = body.insertTable(2, 4, tableFormat);
    const QStringList labels{QStringLiteral("geboren am"), QStringLiteral("in"), QStringLiteral("Schuljahr"), QStringLiteral("Klasse")};
    const QStringList names{QStringLiteral("Geburtsdatum@schueler"), QStringLiteral("Geburtsort@schueler"),
                            QStringLiteral("Schuljahr@laufbahnempfehlung"), QStringLiteral("Klasse@schueler")};
    for (int i = 0; i < 4; ++i) {
        table->cellAt(i / 2, (i % 2) * 2).firstCursorPosition().insertText(labels[i]);
        QTextCursor cell = table->cellAt(i / 2, (i % 2) * 2 + 1).firstCursorPosition();
        KVFields::insertDataField(cell, names[i], names[i]);
    }
    body = table->lastCursorPosition();
    body.movePosition(QTextCursor::NextBlock);
    const QStringList sentenceFields{QStringLiteral("Klasse@schueler"), QStringLiteral("EM_KDatum@laufbahnempfehlung"),
                                     QStringLiteral("EM_T2@laufbahnempfehlung"), QStringLiteral("HJ_SF@laufbahnempfehlung"),
                                     QStringLiteral("EG_Datum@laufbahnempfehlung"), QStringLiteral("EG_Zeit@laufbahnempfehlung"),
                                     QStringLiteral("NameEB@schueler"), QStringLiteral("AS_Schulen@laufbahnempfehlung")};
    for (int i = 0; i < 12; ++i) {
        body.insertText(QStringLiteral("Auf der Grundlage des Leistungsstands, der Lernentwicklung während der Grundschulzeit "
                                       "sowie des Sozial- und Arbeitsverhaltens und der Beratungsgespräche hat die Klassenkonferenz "));
        if (i < sentenceFields.size())
            KVFields::insertDataField(body, sentenceFields[i], sentenceFields[i]);
        body.insertText(QStringLiteral(" beschlossen."));
        body.insertBlock();
    }
    body.insertText(QStringLiteral("Begründung: "));
    KVFields::insertDataField(body, QStringLiteral("Begründung@laufbahnempfehlung"), QString());
    return document;
}

// Answers like the program's resolver: short texts from the record, the
// justification as rich text.
class PupilResolver : public KVDataFieldResolver
{
public:
    int pupil = 0;
    QList<QString> assessments;

    KVFieldAnswer resolveDataField(const KVDataFieldName &field, const QString &) override
    {
        if (field.name == QStringLiteral("Begründung"))
            return KVFieldAnswer::rich(assessments[pupil % assessments.size()]);
        return KVFieldAnswer::plain(field.name + QLatin1Char(' ') + QString::number(pupil));
    }
};

QList<QString> assessmentTexts()
{
    QList<QString> texts;
    for (int variant = 0; variant < 7; ++variant) {
        KVDocument assessment;
        QTextCursor cursor(assessment.body());
        QTextCharFormat italic;
        italic.setFontItalic(true);
        for (int i = 0; i < 8 + variant; ++i) {
            if (i > 0)
                cursor.insertBlock();
            cursor.insertText(QStringLiteral("Das Kind arbeitet "), QTextCharFormat());
            cursor.insertText(QStringLiteral("sorgfältig und ausdauernd"), italic);
            cursor.insertText(QStringLiteral(", beteiligt sich rege am Unterricht und zeigt in Mathematik (%1) "
                                             "und Deutsch gute Leistungen.").arg(variant), QTextCharFormat());
        }
        texts.append(KVDocumentIO::toText(assessment));
    }
    return texts;
}

struct Run
{
    qint64 milliseconds;
    int pages;
};

Run mergeIntoPdf(const KVDocument &templ, const QList<QString> &assessments, int pupils, const QString &file)
{
    QElapsedTimer timer;
    timer.start();
    KVSerialMerge merge(templ);
    PupilResolver resolver;
    resolver.assessments = assessments;
    KVPdfExport pdf(file, QStringLiteral("KVS Deredozidivozidivevirev"));
    for (int i = 0; i < pupils; ++i) {
        resolver.pupil = i;
        pdf.addDocument(merge.merge(resolver));
    }
    if (!pdf.finish())
        std::fprintf(stderr, "PDF failed: %s\n", qPrintable(pdf.errorString()));
    return {timer.elapsed(), pdf.pageCount()};
}

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const auto templ = formTemplate();
    const QList<QString> assessments = assessmentTexts();

    const Run small = mergeIntoPdf(*templ, assessments, 250, dir.filePath(QStringLiteral("small.pdf")));
    const Run full = mergeIntoPdf(*templ, assessments, 1000, dir.filePath(QStringLiteral("full.pdf")));
    const long megabytes = peakMegabytes();

    std::printf("250 pupils:  %5lld ms, %4d pages, %.2f ms per pupil\n", small.milliseconds, small.pages,
                double(small.milliseconds) / 250);
    std::printf("1000 pupils: %5lld ms, %4d pages, %.2f ms per pupil\n", full.milliseconds, full.pages,
                double(full.milliseconds) / 1000);
    std::printf("peak memory: %ld MB\n", megabytes);
    const bool ok = full.milliseconds < 3000 && megabytes < 200 && full.pages == 2000;
    std::printf("%s (targets: under 3000 ms and 200 MB, 2 pages per pupil)\n", ok ? "OK" : "MISSED");
    return ok ? 0 : 1;
}
