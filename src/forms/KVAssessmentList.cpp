/*
 * Builds the assessment list as a new document on A4 pages. The header holds the title and school
 * year above a full-width rule, and the footer holds "Seite n von m" through PAGE and NUMPAGES
 * fields. For each row of the pupil table, a bold line holds the name and class, with the three
 * school forms placed at tab stops, and one or more small paragraphs below it hold the assessment.
 * All measurements start in centimetres and are converted to twips by KVTwips, and then to Qt
 * pixels where a block format needs them.
 */
#include "forms/KVAssessmentList.h"

#include "core/db/KVTable.h"
#include "core/db/KVTableSchema.h"
#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVFieldContent.h"
#include "document/KVFields.h"
#include "document/KVTwips.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

namespace {

// An Arial character format in the given point size, either bold or of normal weight.
QTextCharFormat arial(double points, bool bold)
{
    QTextCharFormat format;
    format.setFontFamilies(QStringList{QStringLiteral("Arial")});
    format.setFontPointSize(points);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return format;
}

QTextOption::Tab tab(double cm, QTextOption::TabType type)
{
    // The tab position stays in twips here; paragraph converts the whole list to Qt pixels.
    return QTextOption::Tab(KVTwips::fromCm(cm), type);
}

QTextBlockFormat paragraph(const QList<QTextOption::Tab> &tabs = {})
{
    QTextBlockFormat format;
    format.setTabPositions(KVTwips::tabsToQtPixels(tabs));
    return format;
}

KVPageSetup listPage()
{
    // A4 is 21 × 29.7 cm, with margins of 2 cm left, 1.5 cm right, 1 cm top and 2 cm bottom. The
    // header starts at the top margin and the footer sits 1 cm from the bottom.
    KVPageSetup setup;
    setup.paperWidth = qRound(KVTwips::fromCm(21));
    setup.paperHeight = qRound(KVTwips::fromCm(29.7));
    setup.marginLeft = qRound(KVTwips::fromCm(2));
    setup.marginRight = qRound(KVTwips::fromCm(1.5));
    setup.marginTop = qRound(KVTwips::fromCm(1));
    setup.marginBottom = qRound(KVTwips::fromCm(2));
    setup.headerDistance = setup.marginTop;
    setup.footerDistance = qRound(KVTwips::fromCm(1));
    return setup;
}

void writeHeader(KVSection &section, const QString &schoolYear)
{
    QTextCursor cursor(section.ensureHeader(KVPageRange::AllPages));
    // The right tab at 17.5 cm pushes the school year to the right edge of the title line.
    cursor.setBlockFormat(paragraph({tab(17.5, QTextOption::RightTab)}));
    cursor.setBlockCharFormat(arial(18, true));
    cursor.insertText(QStringLiteral("Vuvevererovadiruvurevadir\tSchuljahr ") + schoolYear, arial(18, true));
    QTextBlockFormat line = paragraph();
    // The second block draws a rule across the whole width, and the third block leaves an empty
    // line under it.
    line.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    cursor.insertBlock(line, arial(18, true));
    cursor.insertBlock(paragraph(), arial(18, true));
}

void writeFooter(KVSection &section)
{
    QTextCursor cursor(section.ensureFooter(KVPageRange::AllPages));
    const QTextCharFormat font = arial(9, false);
    cursor.setBlockFormat(paragraph({tab(17.5, QTextOption::RightTab)}));
    cursor.setBlockCharFormat(font);
    cursor.insertText(QStringLiteral("KVS Deredozidivozidivevirev GS - Gutachtenliste\tSeite "), font);
    // PAGE and NUMPAGES are fields, so the page numbers are filled in when the pages are laid out
    // and not written here.
    KVFields::insertTextField(cursor, QStringLiteral("PAGE"));
    cursor.insertText(QStringLiteral(" von "), font);
    KVFields::insertTextField(cursor, QStringLiteral("NUMPAGES"));
}

// The assessment as it is stored: rich text keeps its formatting, plain text
// takes the paragraph's.
void insertAssessment(QTextCursor &cursor, const QString &text, const QTextCharFormat &font)
{
    // An empty assessment leaves the empty paragraph that the caller has just inserted.
    if (text.isEmpty())
        return;
    // RTF, the native format and HTML all go in as rich text with their own formatting.
    if (KVDocumentIO::detect(text.toUtf8()) != KVDocumentFormat::PlainText) {
        KVFieldContent::insertRich(cursor, KVDocumentIO::fromText(text));
        return;
    }
    const QTextBlockFormat format = cursor.blockFormat();
    QString normalized = text;
    // CRLF becomes LF so that no "\r" stays in the text. For example, "a\r\nb" gives two
    // paragraphs, "a" and "b", both in the caller's paragraph format and font.
    normalized.replace(QLatin1String("\r\n"), QStringLiteral("\n"));
    const QStringList lines = normalized.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(format, font);
        cursor.insertText(lines[i], font);
    }
}

} // namespace

// Returns a document the caller owns. The pupil rows are read by index through Value, in the
// table's order.
std::unique_ptr<KVDocument> BuildAssessmentList(TKVTable &pupils, const QString &schoolYear)
{
    auto list = std::make_unique<KVDocument>();
    KVSection &section = list->section(0);
    section.setPageSetup(listPage());
    writeHeader(section, schoolYear);
    writeFooter(section);

    const TKVTableSchema &schema = pupils.Schema();
    const auto column = [&schema](const char *name) { return schema.FieldIndex(QLatin1String(name)); };
    const int nameColumn = column("NameVorname");
    const int classColumn = column("Klasse");
    const int trendColumn = column("HJ_SF");
    const int wishColumn = column("EW_SF");
    const int recommendationColumn = column("EM_SF");
    const int assessmentColumn = column("Beurteilung");

    QTextBlockFormat nameLine = paragraph({tab(14, QTextOption::CenterTab), tab(15, QTextOption::CenterTab),
                                           tab(16, QTextOption::CenterTab), tab(17, QTextOption::RightTab)});
    // The 0.1 cm spacing above and below each name line is converted from twips to Qt pixels.
    nameLine.setTopMargin(KVTwips::toQtPixels(KVTwips::fromCm(0.1)));
    nameLine.setBottomMargin(KVTwips::toQtPixels(KVTwips::fromCm(0.1)));
    QTextBlockFormat assessment = paragraph();
    assessment.setLeftMargin(KVTwips::fromCm(0.5));
    const QTextCharFormat bold = arial(12, true);
    const QTextCharFormat small = arial(9, false);

    QTextCursor cursor(list->body());
    // The first pupil uses the document's existing first block instead of inserting a new one, so
    // the list does not begin with an empty paragraph.
    bool first = true;
    for (int row = 0; row < pupils.RecordCount(); ++row) {
        const auto text = [&pupils, row](int column) { return pupils.Value(row, column).toString(); };
        if (first) {
            cursor.setBlockFormat(nameLine);
            cursor.setBlockCharFormat(bold);
        } else {
            cursor.insertBlock(nameLine, bold);
        }
        first = false;
        // The four tabs place the trend, wish and recommendation at the centre stops at 14, 15 and
        // 16 cm. The last tab leads to the right stop at 17 cm, with nothing after it.
        cursor.insertText(text(nameColumn) + QStringLiteral("  (") + text(classColumn) + QStringLiteral(") \t")
                              + text(trendColumn) + QLatin1Char('\t') + text(wishColumn) + QLatin1Char('\t')
                              + text(recommendationColumn) + QLatin1Char('\t'),
                          bold);
        // The assessment gets its own block, indented by 0.5 cm in the small font.
        cursor.insertBlock(assessment, small);
        insertAssessment(cursor, text(assessmentColumn), small);
    }
    // A closing empty paragraph in the small font ends the list.
    cursor.insertBlock(paragraph(), small);
    return list;
}
