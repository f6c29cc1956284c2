// Modules from other sources: the old report-card program's module files, the
// quick entry's table conversions, replacing imports and the editor's list.

#include "KVScriptedPrompts.h"
#include "KVTestFiles.h"

#include "core/KVCodePage.h"
#include "core/KVPaths.h"
#include "textmodules/KVOldModuleFile.h"
#include "textmodules/KVTBCodeValidator.h"
#include "textmodules/KVTBListModel.h"
#include "textmodules/KVTBQuickEntry.h"
#include "textmodules/KVTbsFormat.h"
#include "textmodules/KVTextbau.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An old module file: header, the skipped second line, then the module lines.
QByteArray oldModuleFile(const QString &header, const QStringList &moduleLines)
{
    // Builds the header line, a second line that is always "Version 2" whatever the header says,
    // and then every module line, each ending in CRLF. The import gives the first module line the
    // code "002", so a line's code is its list index plus two.
    return EncodeText(QStringList({header, QStringLiteral("Version 2")}).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")
                      + moduleLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// Keeps the collection's order, so comparing the result checks both which modules exist and their
// sequence.
QStringList codesOf(const TKVTextbausteine &collection)
{
    QStringList codes;
    for (int i = 0; i < collection.Count(); ++i)
        codes.append(collection.Module(i).Code);
    return codes;
}

} // namespace

// Each slot gets its own empty temporary folder from init, so files written by one test are never
// seen by the next.
class TestTBImports : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void oldFileOfYearThreeAndFour();
    void oldFileKeepsModulesThatHaveText();
    void oldFileAreas_data();
    void oldFileAreas();
    void oldFileWithUnknownHeaderAddsNothing();

    void bracketPlaceholders_data();
    void bracketPlaceholders();
    void tabSeparatedRows_data();
    void tabSeparatedRows();
    void codeFieldDropsOtherCharacters_data();
    void codeFieldDropsOtherCharacters();

    void replacingImportKeepsModulesWhenFileIsDamaged();
    void listFiltersAndKeepsFlagsOfPresentModules();

private:
    // Joins the name onto the current test's temporary folder.
    QString path(const QString &name) const { return JoinPath(m_dir->path(), name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

// QtTest calls this before every test slot; replacing the pointer destroys the previous
// QTemporaryDir, which by default removes its folder.
void TestTBImports::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The z34 header puts the first 50 modules (codes 002 to 051) in area AV and the rest in AG. Lines
// are trimmed of leading blanks and the trailing tab, and the old placeholders <Vorname>, <Name>
// and <Konfdat> become <Schülervorname>, <Schülername> and <Konferenzdatum>.
void TestTBImports::oldFileOfYearThreeAndFour()
{
    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines.append(QStringLiteral("  Satz %1 für <Vorname> <Name>, Konferenz am <Konfdat>.\t").arg(i));
    QVERIFY(writeFile(path("Textbausteine.t34"), oldModuleFile(QStringLiteral("Textbausteine z34-V2"), lines)));

    TKVTextbausteine collection(path("t.tbs"));
    QVERIFY(ImportOldModuleFile(collection, path("Textbausteine.t34")));

    QCOMPARE(collection.Count(), 60);
    // Worked case: index 0 gets 0 + 2 = "002", and index 59 gets "061".
    QCOMPARE(collection.Module(0).Code, QStringLiteral("002"));
    QCOMPARE(collection.Module(59).Code, QStringLiteral("061"));
    QCOMPARE(collection.Module(0).Text,
             QStringLiteral("Satz 0 für <Schülervorname> <Schülername>, Konferenz am <Konferenzdatum>."));
    for (int i = 0; i < 60; ++i) {
        QCOMPARE(collection.Module(i).Area, QString::fromLatin1(i < 50 ? "AV" : "AG"));
        QCOMPARE(collection.Module(i).Level, 0);
    }
}

void TestTBImports::oldFileKeepsModulesThatHaveText()
{
    // Empty lines count as lines: "c" is in line 4 and gets the code "004".
    QVERIFY(writeFile(path("old.txt"), oldModuleFile(QStringLiteral("Textbausteine z12-V2"), {"a", "", "c", "   "})));
    TKVTextbausteine collection(path("t.tbs"));
    // A present module that already has text keeps its text, level and area, even though line "a"
    // would give the same code 002.
    collection.AddOrReplace("002", "eigener Text", 3, "XY");
    // A present module with empty text is filled from line "c" and takes the block's area AV and
    // level 0.
    collection.AddOrReplace("004", "", 0, "");
    QVERIFY(ImportOldModuleFile(collection, path("old.txt")));

    // The empty line (003) and the blank-only line (005) create no modules.
    QCOMPARE(codesOf(collection), QStringList({"002", "004"}));
    QCOMPARE(collection.Module(0), TKVTextbaustein({"002", "eigener Text", "XY", 3}));
    QCOMPARE(collection.Module(1), TKVTextbaustein({"004", "c", "AV", 0}));
}

// Each row gives a header, the code of the last module line and the area expected for that code.
void TestTBImports::oldFileAreas_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("area");
    QTest::newRow("z12 first block") << "Textbausteine z12-V2" << 2 << "AV";
    // Codes 351 and 352 lie on either side of the end of the last named z12 block; later lines
    // fall into ZG.
    QTest::newRow("z12 last named block") << "Textbausteine z12-V2" << 351 << "SV";
    QTest::newRow("z12 beyond") << "Textbausteine z12-V2" << 352 << "ZG";
    QTest::newRow("zOS third block") << "Textbausteine zOS-V2" << 102 << "GT";
    QTest::newRow("zHS third block") << "Textbausteine zHS-V2" << 102 << "AV";
    QTest::newRow("zRS as zHS") << "Textbausteine zRS-V2" << 152 << "SV";
    QTest::newRow("zGY as zHS") << "Textbausteine zGY-V2" << 51 << "AG";
    // SoS headers end in V3 and are accepted, unlike "z34-V3" in
    // oldFileWithUnknownHeaderAddsNothing.
    QTest::newRow("zSoS1 first block") << "Textbausteine zSoS1-V3" << 2 << "AVSV";
    QTest::newRow("zSoS5 second block") << "Textbausteine zSoS5-V3" << 60 << "DEMA";
    QTest::newRow("zSoS7 third block") << "Textbausteine zSoS7-V3" << 149 << "AVSV";
}

void TestTBImports::oldFileAreas()
{
    QFETCH(QString, header);
    QFETCH(int, line);
    QFETCH(QString, area);
    QStringList lines;
    // For a code L the loop adds L - 1 lines, so the last one gets code L. For example, L = 351
    // gives 350 lines, and the last is "351".
    for (int n = 2; n <= line; ++n)
        lines.append(QStringLiteral("Satz"));
    QVERIFY(writeFile(path("old.txt"), oldModuleFile(header, lines)));
    TKVTextbausteine collection(path("t.tbs"));
    QVERIFY(ImportOldModuleFile(collection, path("old.txt")));
    // Pads to three digits, so 2 becomes "002" and 51 becomes "051".
    QCOMPARE(collection.Module(collection.Count() - 1).Code, QStringLiteral("%1").arg(line, 3, 10, QLatin1Char('0')));
    QCOMPARE(collection.Module(collection.Count() - 1).Area, area);
}

// An unknown header and a missing file both make the import return false, and neither adds a
// module.
void TestTBImports::oldFileWithUnknownHeaderAddsNothing()
{
    QVERIFY(writeFile(path("old.txt"), oldModuleFile(QStringLiteral("Textbausteine z34-V3"), {"a", "b"})));
    TKVTextbausteine collection(path("t.tbs"));
    QVERIFY(!ImportOldModuleFile(collection, path("old.txt")));
    QVERIFY(!ImportOldModuleFile(collection, path("missing.txt")));
    QCOMPARE(collection.Count(), 0);
}

// Known names map to the program's placeholders, and both Name and Nachname become <Schülername>.
// Any other bracketed word keeps its text between angle brackets. Matching is case sensitive, so
// "[vorname]" is not mapped.
void TestTBImports::bracketPlaceholders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("converted");
    QTest::newRow("names") << "[Vorname] [Nachname] [Name]" << "<Schülervorname> <Schülername> <Schülername>";
    QTest::newRow("dates") << "[Folgeklasse] ab [Wiederbeginn]" << "<SchülerNeueStufe> ab <Konferenzdatum>";
    QTest::newRow("other brackets") << "[Er/Sie] lernt [gern]" << "<Er/Sie> lernt <gern>";
    QTest::newRow("case matters") << "[vorname]" << "<vorname>";
    QTest::newRow("no brackets") << "Gut." << "Gut.";
}

void TestTBImports::bracketPlaceholders()
{
    QFETCH(QString, text);
    QFETCH(QString, converted);
    QCOMPARE(ConvertBracketPlaceholders(text), converted);
}

// Cells are split on tabs and rows on LF or CRLF, and a final line end is optional. A cell opened
// by a quote may hold tabs and line ends, and "" stands for one quote; a line end inside it comes
// out as CRLF. A quote that does not start a cell is kept as text. Empty input gives no rows.
void TestTBImports::tabSeparatedRows_data()
{
    using Rows = QList<QStringList>;
    QTest::addColumn<QString>("table");
    QTest::addColumn<Rows>("rows");
    QTest::newRow("two rows") << "a\tAV\tText A\t1\r\nb\tSV\tText B\t2\r\n"
                              << Rows{{"a", "AV", "Text A", "1"}, {"b", "SV", "Text B", "2"}};
    QTest::newRow("no final line end") << "a\tb" << Rows{{"a", "b"}};
    // A trailing tab still ends a cell, so "\t\n" is a row of two empty cells.
    QTest::newRow("empty cells") << "a\t\t\tx\n\t\n" << Rows{{"a", "", "", "x"}, {"", ""}};
    QTest::newRow("quoted cell with tab, line and quotes")
        << "k\t\"Zeile 1\nZeile \"\"2\"\"\tmit Tab\"\tAV\n"
        << Rows{{"k", "Zeile 1\r\nZeile \"2\"\tmit Tab", "AV"}};
    QTest::newRow("quote inside a cell") << "k\tein \"Zitat\"\n" << Rows{{"k", "ein \"Zitat\""}};
    QTest::newRow("empty") << "" << Rows{};
}

void TestTBImports::tabSeparatedRows()
{
    QFETCH(QString, table);
    QFETCH(QList<QStringList>, rows);
    QCOMPARE(ParseTabSeparatedRows(table), rows);
}

// The validator keeps letters, digits, underscore, the German umlauts and ß. é is kept while À, €
// and ý are dropped, so the kept set is not all letters.
void TestTBImports::codeFieldDropsOtherCharacters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("letters, digits, underscore") << "AV_1b" << "AV_1b";
    QTest::newRow("umlauts and sharp s") << QStringLiteral("ÄÖÜäöüß") << QStringLiteral("ÄÖÜäöüß");
    QTest::newRow("blank and punctuation") << "AV 1+-.,/" << "AV1";
    QTest::newRow("outside the umlaut ranges") << QStringLiteral("éÀ€ý") << QStringLiteral("é");
}

void TestTBImports::codeFieldDropsOtherCharacters()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    TKVTBCodeValidator validator;
    // The cursor starts at the end. After characters are dropped it must sit at the end of the
    // shorter text: for "AV 1+-.,/", position 9 becomes 3.
    int pos = int(typed.size());
    // The validator fixes the text in place instead of rejecting it, so every row returns
    // Acceptable.
    QCOMPARE(validator.validate(typed, pos), QValidator::Acceptable);
    QCOMPARE(typed, kept);
    QCOMPARE(pos, int(kept.size()));
}

void TestTBImports::replacingImportKeepsModulesWhenFileIsDamaged()
{
    const QString ownFile = path("textbausteine.tbs");
    // The first record uses extra numeric fields, and the second only code, text and area.
    QVERIFY(writeFile(ownFile, EncodeTbs({{"a", "old a", "AV", 1, 3, 4}, {"b", "old b", "SV"}})));
    const QByteArray import = EncodeTbs({{"c", "new c", "BM"}});
    // Cutting the last three bytes leaves a file that the import rejects.
    QVERIFY(writeFile(path("damaged.tbs"), import.left(import.size() - 3)));
    QVERIFY(writeFile(path("good.tbs"), import));

    // Records the prompts shown while it lives, so the import's closing message can be checked.
    TKVPromptScope prompts;
    TKVTextbausteine collection(ownFile);
    QVERIFY(collection.Load());
    // A failed import with both flags set leaves the loaded modules untouched.
    QVERIFY(!collection.ImportFromFile(path("damaged.tbs"), true, true));
    QCOMPARE(codesOf(collection), QStringList({"a", "b"}));

    QVERIFY(collection.ImportFromFile(path("good.tbs"), true, true));
    // A successful import with both flags set drops a and b, leaving only the imported module.
    QCOMPARE(codesOf(collection), QStringList({"c"}));
    // The summary counts one new module and no updated ones; a and b, which were dropped, are not
    // counted.
    QCOMPARE(prompts->shown().last().text, QStringLiteral("1  neue(r) Textbaustein(e) eingefügt\r\n"
                                                          "0  vorhandene(r) Textbaustein(e) aktualisiert\r\n"));
}

// The four modules are added in this order, and the tests below read them back by index in that
// order.
void TestTBImports::listFiltersAndKeepsFlagsOfPresentModules()
{
    TKVTextbausteine collection(path("t.tbs"));
    collection.AddOrReplace("a3", "a3", 3, "AV");
    collection.AddOrReplace("a1", "a1", 1, "AV");
    collection.AddOrReplace("s3", "s3", 3, "SV");
    collection.AddOrReplace("b3", "b3", 3, "AV");
    TKVTBListModel model(collection, TKVTBListModel::Kind::Editor);

    collection.CurrentArea = "AV";
    collection.CurrentLevel = 3;
    // Filtering on area AV and level 3 leaves a3 and b3, in collection order.
    model.Refill();
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("b3"));
    // Column 0 shows the code, and column 2 shows area and level joined by a dot.
    QCOMPARE(model.data(model.index(1, 2), Qt::DisplayRole).toString(), QStringLiteral("AV.3"));

    // Flags stay with their modules while the filter changes; removed modules lose them.
    model.SetFlagged(&collection.Module(3), true);
    // b3 was flagged first, yet FlaggedModules lists a3 first, so the list follows collection
    // order, not the order of flagging.
    model.SetFlagged(&collection.Module(0), true);
    QVERIFY(model.data(model.index(0, 1), TKVTBListModel::MarkRole).toBool());
    // An empty area with level 0 shows all four modules.
    collection.CurrentArea.clear();
    collection.CurrentLevel = 0;
    model.Refill();
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.FlaggedModules().size(), std::size_t(2));
    QCOMPARE(model.FlaggedModules().front()->Code, QStringLiteral("a3"));
    // Deleting a3 and refilling drops its flag, leaving only b3.
    collection.Delete(0);
    model.Refill();
    QCOMPARE(model.FlaggedModules().size(), std::size_t(1));
    QCOMPARE(model.FlaggedModules().front()->Code, QStringLiteral("b3"));
}

// Runs the slots with a non-GUI core application object.
QTEST_GUILESS_MAIN(TestTBImports)
#include "tst_tbimports.moc"
