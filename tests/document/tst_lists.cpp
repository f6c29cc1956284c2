// Numbering and bullets: the list model, the native format and RTF keep
// them, Word's two ways of writing lists are read, the pages show the
// markers, and the dialog changes lists in one undo step.

#include "KVModalDialogs.h"
#include "document/KVDocument.h"
#include "document/KVListStyle.h"
#include "document/KVNativeFormat.h"
#include "document/KVPdfExport.h"
#include "document/KVRtfFormat.h"
#include "document/KVTextProperty.h"
#include "document/fWPNummerierung.h"
#include "document/widgets/KVDocumentEditor.h"

#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextList>

class TestLists : public QObject
{
    Q_OBJECT

private slots:
    void nativeRoundTripKeepsLists();
    void nativeReaderBoundsListAttributes();
    void copiesKeepLists();
    void rtfRoundTripKeepsLists();
    void readsWord97ListTables();
    void readsWord95Numbering();
    void pdfShowsMarkers();
    void editorShowsMarkersQtLeavesOut();
    void dialogChangesListsInOneUndoStep();
    void toolBarButtonsToggle();
};

namespace {

struct Item
{
    const char *text;
    KVListKind kind;
    int level;
    int start;
    int list; // paragraphs with the same number form one list; 0: none
};

// Nested lists, a list continued after a nested one, every style once.
const Item kItems[] = {
    {"Deutsch", KVListKind::Decimal, 1, 1, 1},
    {"Lesen", KVListKind::Dash, 2, 1, 2},
    {"Schreiben", KVListKind::Dash, 2, 1, 2},
    {"Mathematik", KVListKind::Decimal, 1, 1, 1},
    {"Sachunterricht", KVListKind::LowerRoman, 2, 3, 3},
    {"Bemerkung", KVListKind::None, 0, 0, 0},
    {"Fünftens", KVListKind::DecimalParen, 1, 5, 4},
    {"Anlage", KVListKind::UpperAlpha, 1, 1, 5},
    {"Teil", KVListKind::UpperRoman, 1, 1, 6},
    {"klein", KVListKind::LowerAlpha, 3, 1, 7},
    {"Punkt", KVListKind::Bullet, 1, 1, 8},
    {"Kreis", KVListKind::Circle, 2, 1, 9},
    {"Quadrat", KVListKind::Square, 9, 1, 10},
};

const QStringList kExpected = {
    "1.|1|567|Deutsch", "–|2|0|Lesen",  "–|2|0|Schreiben", "2.|1|567|Mathematik", "iii.|2|0|Sachunterricht",
    "|0|0|Bemerkung",   "5)|1|0|Fünftens", "A.|1|0|Anlage", "I.|1|0|Teil",          "a.|3|0|klein",
    "•|1|0|Punkt",      "◦|2|0|Kreis",    "▪|9|0|Quadrat",
};

void fillWithLists(QTextDocument *text)
{
    QTextCursor cursor(text);
    QHash<int, QTextList *> lists;
    for (const Item &item : kItems) {
        if (cursor.position() > 0)
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        cursor.insertText(QString::fromUtf8(item.text));
        if (item.kind == KVListKind::Decimal) {
            QTextBlockFormat indented;
            indented.setLeftMargin(567);
            cursor.mergeBlockFormat(indented);
        }
        if (item.list == 0)
            continue;
        if (QTextList *list = lists.value(item.list))
            list->add(cursor.block());
        else
            lists.insert(item.list, cursor.createList(KVListStyle::format(item.kind, item.level, item.start)));
    }
}

// Per paragraph: marker, level, left indent and text.
QStringList describe(const QTextDocument *text)
{
    QStringList lines;
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        const QTextList *list = block.textList();
        lines << QStringLiteral("%1|%2|%3|%4")
                     .arg(KVListStyle::markerText(block))
                     .arg(list ? KVListStyle::levelOf(list->format()) : 0)
                     .arg(qRound(block.blockFormat().leftMargin()))
                     .arg(block.text());
    }
    return lines;
}

QStringList readRtf(const QByteArray &rtf)
{
    KVDocument document;
    if (!KVRtfFormat::read(rtf, document))
        return {QStringLiteral("unreadable")};
    return describe(document.body());
}

QTextCursor selectParagraphs(KVDocumentEditor &editor, int first, int last)
{
    QTextCursor cursor(editor.activeText()->findBlockByNumber(first));
    cursor.setPosition(editor.activeText()->findBlockByNumber(last).position() + 1, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    return cursor;
}

} // namespace

void TestLists::nativeRoundTripKeepsLists()
{
    KVDocument document;
    fillWithLists(document.body());
    QCOMPARE(describe(document.body()), kExpected);
    QTextCursor(document.section(0).ensureFooter(KVPageRange::AllPages)).insertText(QStringLiteral("Fußzeile"));
    fillWithLists(document.section(0).ensureHeader(KVPageRange::AllPages));

    KVDocument read;
    QVERIFY(KVNativeFormat::read(KVNativeFormat::write(document), read));
    QCOMPARE(describe(read.body()), kExpected);
    // List numbers count per text: the header's lists are lists of their own.
    QCOMPARE(describe(read.section(0).header(KVPageRange::AllPages)), kExpected);
    QCOMPARE(describe(read.section(0).footer(KVPageRange::AllPages)), QStringList{"|0|0|Fußzeile"});
}

void TestLists::nativeReaderBoundsListAttributes()
{
    const QByteArray file = R"(<kvdocument version="1"><section><body>
        <p list="1" list-style="upper-roman" list-level="99" list-start="-4"><t>eins</t></p>
        <p list="1" list-style="decimal" list-level="1"><t>zwei</t></p>
        <p list="2" list-style="spirale"><t>drei</t></p>
        <p list="x" list-style="bullet"><t>vier</t></p>
    </body></section></kvdocument>)";
    KVDocument document;
    QVERIFY(KVNativeFormat::read(file, document));
    // The first paragraph of a list decides its format.
    QCOMPARE(describe(document.body()), (QStringList{"I.|9|0|eins", "II.|9|0|zwei", "|0|0|drei", "|0|0|vier"}));
}

void TestLists::copiesKeepLists()
{
    // The first paragraph of a text is copied apart from the rest: it stays in its list.
    KVDocument document;
    fillWithLists(document.body());
    QCOMPARE(describe(document.clone()->body()), kExpected);
    KVDocument single;
    QTextCursor(single.body()).createList(KVListStyle::format(KVListKind::UpperRoman, 2, 4));
    QCOMPARE(describe(single.clone()->body()), QStringList{"IV.|2|0|"});
}

void TestLists::rtfRoundTripKeepsLists()
{
    KVDocument document;
    fillWithLists(document.body());
    const QByteArray rtf = KVRtfFormat::write(document);
    QVERIFY(rtf.contains("{\\*\\listtable"));
    // Readers without lists show the markers of the fall-back text.
    QVERIFY(QRegularExpression(QStringLiteral(R"(\{\\pntext\\pard\\plain[^ }]* 2\.\\tab\}\{[^ }]* Mathematik)"))
                .match(QString::fromLatin1(rtf))
                .hasMatch());
    QCOMPARE(readRtf(rtf), kExpected);
}

void TestLists::readsWord97ListTables()
{
    // Word's indents include the list's: the text stays where Word puts it.
    const QByteArray rtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}{\f1\fbidi Symbol;}}
{\*\listtable
{\list\listtemplateid100\listhybrid
{\listlevel\levelnfc0\levelnfcn0\leveljc0\levelfollow0\levelstartat1{\leveltext\leveltemplateid1\'02\'00.;}{\levelnumbers\'01;}\fi-360\li720}
{\listlevel\levelnfc4\levelnfcn4\leveljc0\levelfollow0\levelstartat1{\leveltext\'02\'01.;}{\levelnumbers\'01;}\fi-360\li1440}
{\listname ;}\listid1001}
{\list\listtemplateid200\listsimple{\listlevel\levelnfc23\levelstartat1{\leveltext\'01\u-3913 ?;}{\levelnumbers;}\f1\fi-360\li720}{\listname ;}\listid2002}
{\list\listtemplateid300\listsimple{\listlevel\levelnfc2\levelstartat4{\leveltext\'02\'00);}{\levelnumbers\'01;}\fi-360\li720}{\listname ;}\listid3003}
}
{\*\listoverridetable{\listoverride\listid1001\listoverridecount0\ls1}{\listoverride\listid2002\listoverridecount0\ls2}{\listoverride\listid3003\listoverridecount0\ls3}}
\pard\plain {\listtext\pard\plain 1.\tab}\ls1\ilvl0\fi-360\li720 Erstens\par
{\listtext a.\tab}\pard\ls1\ilvl1\fi-360\li1440 Unterpunkt\par
\pard\ls1\ilvl1\fi-360\li1440 {\listtext b.\tab}Zweiter Unterpunkt\par
\pard\ls1\ilvl0\fi-360\li720 {\listtext 2.\tab}Zweitens\par
\pard\ls1\ilvl1\fi-360\li1440 Neu\par
\pard Text\par
\pard\ls2\fi-360\li720 {\listtext\f1\'b7\tab}Punkt\par
\pard\ls3\fi-360\li720 {\listtext iv)\tab}Vier\par
\pard\ls1\ilvl0\fi-360\li720 {\listtext 3.\tab}Drittens\par
})";
    QCOMPARE(readRtf(rtf), (QStringList{"1.|1|120|Erstens", "a.|2|240|Unterpunkt", "b.|2|240|Zweiter Unterpunkt",
                                        "2.|1|120|Zweitens", "a.|2|240|Neu", "|0|0|Text", "•|1|120|Punkt",
                                        "iv.|1|120|Vier", "3.|1|120|Drittens"}));
    // Lists the file does not define are numbered; levels and numbers stay in range.
    QCOMPARE(readRtf(R"({\rtf1 \pard\ls2000000000\ilvl99 eins\par \pard\ls-3 zwei\par})"),
             (QStringList{"1.|9|0|eins", "1.|1|0|zwei"}));
}

void TestLists::readsWord95Numbering()
{
    const QByteArray rtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}{\f1 Symbol;}}
\pard{\pntext\f0 1.\tab}{\*\pn\pnlvlbody\pndec\pnstart1\pnindent360{\pntxta .}}\fi-360\li360 Eins\par
\pard{\pntext\f0 2.\tab}{\*\pn\pnlvlbody\pndec\pnstart1\pnindent360{\pntxta .}}\fi-360\li360 Zwei\par
\pard Dazwischen\par
\pard{\pntext\f0 1)\tab}{\*\pn\pnlvlbody\pndec\pnstart1{\pntxta )}}\fi-360\li360 Neu gez\'e4hlt\par
\pard{\pntext\f1\'b7\tab}{\*\pn\pnlvlblt\pnf1\pnindent360{\pntxtb\'b7}}\fi-360\li360 Punkt\par
\pard{\pntext IV.\tab}{\*\pn\pnlvl3\pnucrm\pnstart4{\pntxta .}}\fi-360\li360 Vier\par
})";
    QCOMPARE(readRtf(rtf), (QStringList{"1.|1|0|Eins", "2.|1|0|Zwei", "|0|0|Dazwischen", "1)|1|0|Neu gezählt",
                                        "•|1|0|Punkt", "IV.|3|0|Vier"}));
}

void TestLists::pdfShowsMarkers()
{
    KVDocument document;
    fillWithLists(document.body());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("liste.pdf"));
    KVPdfExport pdf(file, QStringLiteral("Test"));
    QVERIFY(pdf.addDocument(document));
    QVERIFY2(pdf.finish(), qPrintable(pdf.errorString()));
    // pdftotext puts the text in reading order, as a reader sees the page.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const char *pattern : {"1\\.\\s*Deutsch", "–\\s*Lesen", "–\\s*Schreiben", "2\\.\\s*Mathematik",
                                "iii\\.\\s*Sachunterricht", "5\\)\\s*Fünftens"})
        QVERIFY2(text.contains(QRegularExpression(QString::fromUtf8(pattern))), qPrintable(pattern + (" in " + text)));
}

void TestLists::editorShowsMarkersQtLeavesOut()
{
    // A dash list against the same list without its kind: same indent, no marker.
    const auto darkPixels = [](bool withKind) {
        KVDocument document;
        QTextCursor cursor(document.body());
        cursor.insertText(QStringLiteral("Lesen"));
        QTextListFormat format = KVListStyle::format(KVListKind::Dash, 3);
        if (!withKind)
            format.clearProperty(KVTextProperty::ListKind);
        cursor.createList(format);
        KVDocumentEditor editor;
        editor.resize(800, 600);
        editor.setDocument(&document);
        const QImage image = editor.viewport()->grab().toImage();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        return dark;
    };
    QVERIFY(darkPixels(true) > darkPixels(false));
}

void TestLists::dialogChangesListsInOneUndoStep()
{
    KVDocument document;
    QTextCursor(document.body()).insertText(QStringLiteral("eins\nzwei\ndrei"));
    KVDocumentEditor editor;
    editor.setDocument(&document);
    selectParagraphs(editor, 0, 1);
    WhenShown([](QDialog *d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Nummerierung und Aufzählung"));
        child<QTabWidget>(d, "tcArt")->setCurrentIndex(1);
        child<QListWidget>(d, "lbNummerierung")->setCurrentRow(2); // 1)
        child<QSpinBox>(d, "seStart")->setValue(3);
        child<QSpinBox>(d, "seEbene")->setValue(2);
        d->accept();
    });
    QVERIFY(TfrmWPNummerierung::Execute(editor));
    const QStringList numbered{"3)|2|0|eins", "4)|2|0|zwei", "|0|0|drei"};
    QCOMPARE(describe(document.body()), numbered);
    editor.undo();
    QCOMPARE(describe(document.body()), (QStringList{"|0|0|eins", "|0|0|zwei", "|0|0|drei"}));
    QVERIFY(!document.body()->isUndoAvailable());
    editor.redo();
    QCOMPARE(describe(document.body()), numbered);

    // The dialog opens on the current list; "Keine" takes the paragraph out.
    selectParagraphs(editor, 1, 1);
    WhenShown([](QDialog *d) {
        QCOMPARE(child<QTabWidget>(d, "tcArt")->currentIndex(), 1);
        QCOMPARE(child<QSpinBox>(d, "seStart")->value(), 3);
        QCOMPARE(child<QSpinBox>(d, "seEbene")->value(), 2);
        child<QListWidget>(d, "lbNummerierung")->setCurrentRow(0);
        d->accept();
    });
    QVERIFY(TfrmWPNummerierung::Execute(editor));
    const QStringList unlisted{"3)|2|0|eins", "|0|0|zwei", "|0|0|drei"};
    QCOMPARE(describe(document.body()), unlisted);

    WhenShown([](QDialog *d) { d->reject(); });
    QVERIFY(!TfrmWPNummerierung::Execute(editor));
    QCOMPARE(describe(document.body()), unlisted);
    editor.undo();
    QCOMPARE(describe(document.body()), numbered);
}

void TestLists::toolBarButtonsToggle()
{
    KVDocument document;
    QTextCursor cursor(document.body());
    cursor.insertText(QStringLiteral("Punkt"));
    const struct { bool numbered; const char *marker; } steps[] = {
        {false, "•"}, {false, ""}, {true, "1."}, {false, "•"}, {true, "1."}, {true, ""},
    };
    for (const auto &step : steps) {
        KVListStyle::toggle(cursor, step.numbered);
        QCOMPARE(KVListStyle::markerText(cursor.block()), QString::fromUtf8(step.marker));
    }
}

QTEST_MAIN(TestLists)
#include "tst_lists.moc"
