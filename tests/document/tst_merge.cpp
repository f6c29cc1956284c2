// The merge: data fields of body, headers and footers get the resolver's
// answer, plain, multi-line or rich; a failing field stays as it was.

#include "document/KVDataFieldName.h"
#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVFields.h"
#include "document/KVMerge.h"
#include "document/KVRtfFormat.h"

#include <QHash>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <stdexcept>

class TestMerge : public QObject
{
    Q_OBJECT

private slots:
    void splitsFullNames_data();
    void splitsFullNames();
    void fillsBodyHeadersAndFooters();
    void plainAnswersBreakParagraphsAndLines();
    void richAnswersKeepTheirFormatting_data();
    void richAnswersKeepTheirFormatting();
    void failingFieldKeepsItsTextAndTheMergeGoesOn();
    void serialMergeStartsEveryRecordFromTheTemplate();
};

namespace {

// Answers from a table; "!" makes the resolver throw, a missing name is unknown.
class TableResolver : public KVDataFieldResolver
{
public:
    // Maps a field's full name to its answer. A name missing from the table yields a default
    // answer.
    QHash<QString, KVFieldAnswer> answers;
    // Each call adds one entry "fullName=currentText", so tests can count the calls and see which
    // text each field held when it was asked.
    QStringList asked;

    KVFieldAnswer resolveDataField(const KVDataFieldName &field, const QString &currentText) override
    {
        asked.append(field.fullName + QLatin1Char('=') + currentText);
        const KVFieldAnswer answer = answers.value(field.fullName);
        // The throw comes after the call is recorded in asked, so a failing field still counts as
        // asked.
        if (answer.text == QLatin1String("!"))
            throw std::runtime_error("column missing");
        return answer;
    }
};

// Removes every object replacement character, so the expected strings need only the words.
QString textOf(QTextDocument *text)
{
    return text->toPlainText().remove(QChar::ObjectReplacementCharacter);
}

} // namespace

void TestMerge::splitsFullNames_data()
{
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    QTest::newRow("name and group") << "Schulname1@schule" << "Schulname1" << "schule";
    // Only the group is lower-cased; the name keeps its case, and fullName stays as given.
    QTest::newRow("group lower-cased") << "Name@SCHUELER" << "Name" << "schueler";
    // Only the text between the first and second @ becomes the group. What follows is dropped from
    // the group but stays in fullName.
    QTest::newRow("second @ cut off") << "Datum@brief@alt" << "Datum" << "brief";
    // Without an @, the whole text is the name and the group is empty.
    QTest::newRow("no group") << "Feld" << "Feld" << "";
    QTest::newRow("empty name") << "@zeugnis" << "" << "zeugnis";
}

void TestMerge::splitsFullNames()
{
    QFETCH(QString, fullName);
    QFETCH(QString, name);
    QFETCH(QString, group);
    const KVDataFieldName field = KVDataFieldName::parse(fullName);
    QCOMPARE(field.name, name);
    QCOMPARE(field.group, group);
    QCOMPARE(field.fullName, fullName);
}

void TestMerge::fillsBodyHeadersAndFooters()
{
    KVDocument document;
    QTextCursor header(document.section(0).ensureHeader(KVPageRange::FirstPage));
    KVFields::insertDataField(header, QStringLiteral("Schulname1@schule"), QStringLiteral("Schulname1"));
    QTextCursor footer(document.section(0).ensureFooter(KVPageRange::OtherPages));
    KVFields::insertDataField(footer, QStringLiteral("Schulname1@zeugnis"), QStringLiteral("Fuß"));
    QTextCursor body(document.body());
    body.insertText(QStringLiteral("Für "));
    KVFields::insertDataField(body, QStringLiteral("Vorname@schueler"), QStringLiteral("Vorname"));
    body.insertText(QStringLiteral(" aus "));
    KVFields::insertFormField(body, QStringLiteral("Text_Ort"), QStringLiteral("Ort"));

    TableResolver resolver;
    // The footer field gets an empty text, which must clear its placeholder rather than keep it.
    resolver.answers.insert(QStringLiteral("Schulname1@schule"), KVFieldAnswer::plain(QStringLiteral("Grundschule Am Park")));
    resolver.answers.insert(QStringLiteral("Schulname1@zeugnis"), KVFieldAnswer::plain(QString()));
    resolver.answers.insert(QStringLiteral("Vorname@schueler"), KVFieldAnswer::plain(QStringLiteral("Lena")));
    // One call fills the data fields in the first-page header, in the other-pages footer and in
    // the body.
    MergeDataFields(document, resolver);

    QCOMPARE(textOf(document.section(0).header(KVPageRange::FirstPage)), QStringLiteral("Grundschule Am Park"));
    QCOMPARE(textOf(document.section(0).footer(KVPageRange::OtherPages)), QString());
    QCOMPARE(textOf(document.body()), QStringLiteral("Für Lena aus Ort"));
    // The resolver saw each data field once with its text; the form field is not its business.
    QCOMPARE(resolver.asked.size(), 3);
    // Each entry pairs the field's name with the text it held before the merge, here its
    // placeholder "Vorname".
    QVERIFY(resolver.asked.contains(QStringLiteral("Vorname@schueler=Vorname")));
    // Emptied fields stay fields, ready for the next merge.
    QCOMPARE(KVFields::collect(document).size(), 4);
}

void TestMerge::plainAnswersBreakParagraphsAndLines()
{
    KVDocument document;
    QTextCursor body(document.body());
    QTextBlockFormat indented;
    indented.setLeftMargin(567);
    indented.setAlignment(Qt::AlignRight);
    // The field's paragraph is indented by 567 and right-aligned, so the paragraph the answer
    // opens must inherit both.
    body.setBlockFormat(indented);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    body.insertText(QStringLiteral("An: "));
    // The field is inserted while bold is set, so the answer's text takes bold too.
    body.setCharFormat(bold);
    KVFields::insertDataField(body, QStringLiteral("PostanschriftEB@schueler"), QStringLiteral("Adresse"));
    // An explicit empty format keeps the closing text from being bold.
    body.insertText(QStringLiteral(" Ende"), QTextCharFormat());

    TableResolver resolver;
    resolver.answers.insert(QStringLiteral("PostanschriftEB@schueler"),
                            KVFieldAnswer::plain(QStringLiteral("Frau und Herrn\r\nAnna und Jan Meier\nHauptstr. 1")));
    MergeDataFields(document, resolver);

    QTextDocument *text = document.body();
    QCOMPARE(text->blockCount(), 2);
    QCOMPARE(text->firstBlock().text().remove(QChar::ObjectReplacementCharacter), QStringLiteral("An: Frau und Herrn"));
    // The text after the field joins the answer's last paragraph.
    QCOMPARE(text->lastBlock().text().remove(QChar::ObjectReplacementCharacter),
             QStringLiteral("Anna und Jan Meier") + QChar(QChar::LineSeparator) + QStringLiteral("Hauptstr. 1 Ende"));
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        QCOMPARE(block.blockFormat().leftMargin(), 567.0);
        QCOMPARE(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }
    // The answer's text keeps the field's bold; the text after the field does not.
    QVERIFY(text->find(QStringLiteral("Meier")).charFormat().fontWeight() >= QFont::Bold);
    QVERIFY(text->find(QStringLiteral("Ende")).charFormat().fontWeight() < QFont::Bold);
}

void TestMerge::richAnswersKeepTheirFormatting_data()
{
    // The format is stored as an int in the test column and cast back to KVDocumentFormat where it
    // is used.
    QTest::addColumn<int>("format");
    QTest::newRow("native format") << int(KVDocumentFormat::Native);
    QTest::newRow("RTF") << int(KVDocumentFormat::Rtf);
}

void TestMerge::richAnswersKeepTheirFormatting()
{
    QFETCH(int, format);
    KVDocument assessment;
    QTextCursor typed(assessment.body());
    QTextCharFormat italic;
    italic.setFontItalic(true);
    typed.insertText(QStringLiteral("Lena arbeitet "));
    typed.insertText(QStringLiteral("sorgfältig"), italic);
    QTextCharFormat large;
    large.setFontPointSize(14);
    typed.insertText(QStringLiteral(" und schnell"), large);
    typed.insertBlock();
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    typed.setBlockFormat(centred);
    typed.insertText(QStringLiteral("Zweiter Absatz"), QTextCharFormat());
    // The answer is this document written in the row's format and carried as a string.
    const QString stored = QString::fromUtf8(KVDocumentIO::write(assessment, KVDocumentFormat(format)));

    KVDocument form;
    QTextCursor body(form.body());
    QTextBlockFormat indented;
    indented.setLeftMargin(283);
    indented.setBottomMargin(120);
    body.setBlockFormat(indented);
    body.insertText(QStringLiteral("Begründung: "));
    QTextCharFormat small;
    small.setFontFamilies(QStringList{QStringLiteral("Liberation Serif")});
    small.setFontPointSize(9);
    // The field gets a font family and a 9 point size, which pass to any answer text that sets no
    // font of its own.
    body.setCharFormat(small);
    KVFields::insertDataField(body, QStringLiteral("Begründung@laufbahnempfehlung"), QString());
    body.insertText(QStringLiteral("."));

    TableResolver resolver;
    // A rich answer carries a whole document, whose paragraphs and formats are inserted where the
    // field stands.
    resolver.answers.insert(QStringLiteral("Begründung@laufbahnempfehlung"), KVFieldAnswer::rich(stored));
    MergeDataFields(form, resolver);

    QTextDocument *text = form.body();
    // The answer's first paragraph joins the field's paragraph, and its second joins the text
    // after the field, so two paragraphs remain.
    QCOMPARE(text->blockCount(), 2);
    QCOMPARE(text->firstBlock().text().remove(QChar::ObjectReplacementCharacter), QStringLiteral("Begründung: Lena arbeitet sorgfältig und schnell"));
    QCOMPARE(text->lastBlock().text().remove(QChar::ObjectReplacementCharacter), QStringLiteral("Zweiter Absatz."));
    QVERIFY(text->find(QStringLiteral("sorgfältig")).charFormat().fontItalic());
    QVERIFY(!text->find(QStringLiteral("arbeitet")).charFormat().fontItalic());
    // The field's font and size, unless the answer sets its own (an RTF text always does).
    for (const char *word : {"arbeitet", "sorgfältig", "Zweiter"}) {
        // For RTF the loop ends at once, and none of the three words is checked.
        if (format == int(KVDocumentFormat::Rtf))
            break;
        const QTextCharFormat chars = text->find(QString::fromUtf8(word)).charFormat();
        QCOMPARE(chars.fontPointSize(), 9.0);
        QCOMPARE(chars.fontFamilies().toStringList().value(0), QStringLiteral("Liberation Serif"));
    }
    // The 14 point size that the answer set itself wins over the field's 9 in both formats.
    QCOMPARE(text->find(QStringLiteral("schnell")).charFormat().fontPointSize(), 14.0);
    // The new paragraph has the field paragraph's attributes and its own alignment.
    const QTextBlockFormat second = text->lastBlock().blockFormat();
    QCOMPARE(second.leftMargin(), 283.0);
    QCOMPARE(second.bottomMargin(), 120.0);
    QCOMPARE(second.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The first paragraph stays left-aligned; only the answer's second paragraph was centred.
    QCOMPARE(text->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

void TestMerge::failingFieldKeepsItsTextAndTheMergeGoesOn()
{
    KVDocument document;
    QTextCursor body(document.body());
    // Each field starts with a bracketed placeholder, so kept text is easy to spot.
    KVFields::insertDataField(body, QStringLiteral("A@schueler"), QStringLiteral("[A]"));
    KVFields::insertDataField(body, QStringLiteral("Fehlt@schueler"), QStringLiteral("[B]"));
    KVFields::insertDataField(body, QStringLiteral("C@schueler"), QStringLiteral("[C]"));
    TableResolver resolver;
    resolver.answers.insert(QStringLiteral("A@schueler"), KVFieldAnswer::plain(QStringLiteral("a")));
    // Fehlt has no entry and gets a default answer; the answer "!" for C makes the resolver throw.
    resolver.answers.insert(QStringLiteral("C@schueler"), KVFieldAnswer::plain(QStringLiteral("!")));
    MergeDataFields(document, resolver);
    // Only A changes. The unknown field and the throwing field keep their placeholders.
    QCOMPARE(textOf(document.body()), QStringLiteral("a[B][C]"));
    // All three fields were still asked, so neither outcome kept the merge from reaching the
    // others.
    QCOMPARE(resolver.asked.size(), 3);
}

void TestMerge::serialMergeStartsEveryRecordFromTheTemplate()
{
    KVDocument templ;
    QTextCursor body(templ.body());
    KVFields::insertDataField(body, QStringLiteral("Vorname@schueler"), QStringLiteral("Vorname"));
    body.insertText(QStringLiteral(" "));
    KVFields::insertDataField(body, QStringLiteral("Begründung@laufbahnempfehlung"), QStringLiteral("Text"));
    // Holds the template. Each merge call below returns a reference to the filled document.
    KVSerialMerge merge(templ);

    TableResolver first;
    first.answers.insert(QStringLiteral("Vorname@schueler"), KVFieldAnswer::plain(QStringLiteral("Lena")));
    KVDocument assessment;
    QTextCursor(assessment.body()).insertText(QStringLiteral("Gut.\r\nSehr gut."));
    first.answers.insert(QStringLiteral("Begründung@laufbahnempfehlung"),
                         KVFieldAnswer::rich(QString::fromLatin1(KVRtfFormat::write(assessment))));
    // The answer's two paragraphs come out as two lines of plain text after the name.
    QCOMPARE(textOf(merge.merge(first).body()), QStringLiteral("Lena Gut.\nSehr gut."));

    // The next pupil's name cannot be read: the template's text shows, never Lena's.
    TableResolver second;
    second.answers.insert(QStringLiteral("Vorname@schueler"), KVFieldAnswer::plain(QStringLiteral("!")));
    second.answers.insert(QStringLiteral("Begründung@laufbahnempfehlung"), KVFieldAnswer::plain(QStringLiteral("Kurz.")));
    // The same merge object is used again, so a record that kept the first record's text would
    // show it here.
    KVDocument &merged = merge.merge(second);
    QCOMPARE(textOf(merged.body()), QStringLiteral("Vorname Kurz."));
    // The failing field was asked with the template's placeholder, not with "Lena", so this merge
    // began from the template.
    QVERIFY(second.asked.contains(QStringLiteral("Vorname@schueler=Vorname")));
    // There is one paragraph: the second paragraph of the first record's answer did not carry
    // over.
    QCOMPARE(merged.body()->blockCount(), 1);
    // Neither merge changed the template itself.
    QCOMPARE(textOf(templ.body()), QStringLiteral("Vorname Text"));
}

QTEST_MAIN(TestMerge)
#include "tst_merge.moc"
