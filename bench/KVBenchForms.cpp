/*
 * Builds the shared inputs of the form benchmarks. TwoPageForm fills a new document's first
 * section with page setup, separate first-page and other-page headers and footers, a centred
 * title, a borderless two-by-four table of labels and data fields, and twelve long paragraphs.
 * AssessmentTexts builds seven documents of growing length in memory and keeps only their native
 * text. PeakMegabytes asks getrusage for the peak resident size. None of the three keeps state
 * between calls.
 */
#include "KVBenchForms.h"

#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVFields.h"
#include "document/KVTwips.h"

#include <QTextCursor>
#include <QTextTable>

#include <sys/resource.h>

// Each call builds a new document owned by the caller, so a benchmark can change or time one
// without touching another.
std::unique_ptr<KVDocument> TwoPageForm()
{
    auto document = std::make_unique<KVDocument>();
    KVSection &section = document->section(0);
    // Fields not set here keep KVPageSetup's defaults; setPageSetup then applies the whole setup
    // to the section.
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
    // The block and character formats are set before the first field, so both school-name lines
    // come out large, bold and centred.
    QTextCursor first(section.ensureHeader(KVPageRange::FirstPage));
    first.setBlockFormat(centred);
    first.setCharFormat(big);
    KVFields::insertDataField(first, QStringLiteral("Schulname1@schule"), QStringLiteral("Schulname1"));
    // insertBlock is given the same formats, so the second name line matches the first.
    first.insertBlock(centred, big);
    KVFields::insertDataField(first, QStringLiteral("Schulname2@schule"), QStringLiteral("Schulname2"));

    QTextCursor other(section.ensureHeader(KVPageRange::OtherPages));
    KVFields::insertDataField(other, QStringLiteral("EM_T3@laufbahnempfehlung"), QStringLiteral("Titel"));
    // A tab separates the title from the page numbering. PAGE and NUMPAGES are text fields, while
    // the data fields take a name of the form field@group and a second string.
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
    // Default formats here end the centring of the title block, so the line after it is neither
    // centred nor bold.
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
    // Each i fills a label cell and the field cell to its right: i=0 gives row 0 columns 0 and 1,
    // i=1 gives row 0 columns 2 and 3, i=2 gives row 1 columns 0 and 1, and i=3 gives row 1
    // columns 2 and 3.
    for (int i = 0; i < 4; ++i) {
        table->cellAt(i / 2, (i % 2) * 2).firstCursorPosition().insertText(labels[i]);
        QTextCursor cell = table->cellAt(i / 2, (i % 2) * 2 + 1).firstCursorPosition();
        KVFields::insertDataField(cell, names[i], names[i]);
    }
    // The cursor would still be inside the last cell. NextBlock moves it to the block after the
    // table, so the paragraphs land below it.
    body = table->lastCursorPosition();
    body.movePosition(QTextCursor::NextBlock);
    const QStringList sentenceFields{QStringLiteral("Klasse@schueler"), QStringLiteral("EM_KDatum@laufbahnempfehlung"),
                                     QStringLiteral("EM_T2@laufbahnempfehlung"), QStringLiteral("HJ_SF@laufbahnempfehlung"),
                                     QStringLiteral("EG_Datum@laufbahnempfehlung"), QStringLiteral("EG_Zeit@laufbahnempfehlung"),
                                     QStringLiteral("NameEB@schueler"), QStringLiteral("AS_Schulen@laufbahnempfehlung")};
    // There are twelve paragraphs but only eight fields, so for i from 8 to 11 the check skips the
    // field and the paragraph holds the sentence alone.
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

// Variant v has 14 + v paragraphs, from 14 up to 20, and puts v in parentheses, so the seven texts
// differ in length and content.
QList<QString> AssessmentTexts()
{
    QList<QString> texts;
    for (int variant = 0; variant < 7; ++variant) {
        KVDocument assessment;
        QTextCursor cursor(assessment.body());
        QTextCharFormat italic;
        italic.setFontItalic(true);
        for (int i = 0; i < 14 + variant; ++i) {
            // Skipping insertBlock on the first pass keeps the document from starting with an
            // empty block.
            if (i > 0)
                cursor.insertBlock();
            // Each run gets its own explicit format, so the italic run does not spread into the
            // plain text around it.
            cursor.insertText(QStringLiteral("Das Kind arbeitet "), QTextCharFormat());
            cursor.insertText(QStringLiteral("sorgfältig und ausdauernd"), italic);
            cursor.insertText(QStringLiteral(", beteiligt sich rege am Unterricht und zeigt in Mathematik (%1) "
                                             "und Deutsch gute Leistungen.").arg(variant), QTextCharFormat());
        }
        texts.append(KVDocumentIO::toText(assessment));
    }
    return texts;
}

long PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in kilobytes on Linux, and integer division truncates: 2047 gives 1 MB.
    return usage.ru_maxrss / 1024;
}

