// The text-module collection and its .tbs file.

#include "KVScriptedPrompts.h"
#include "KVTestFiles.h"

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "textmodules/KVTbsFormat.h"
#include "textmodules/KVTextbau.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Compared word for word with the prompt Load shows once when the file cannot be read completely.
const QString kDamaged = QStringLiteral("Fehler: Die Textbausteindatei konnte nicht vollständig eingelesen werden, "
                                        "weil sie beschädigt ist oder ein ungültige Format hat.");
// Compared word for word with the prompt ImportFromFile shows when it refuses a file.
const QString kInvalidImport = QStringLiteral("ungültiges Format der Textbausteindatei");

// Short string form: tag 0x06, a one-byte length, then the bytes; char(size) keeps only the low
// byte, so every input here stays at 255 bytes or fewer.
QByteArray shortString(const QByteArray &bytes)
{
    return QByteArray(1, '\x06') + char(bytes.size()) + bytes;
}

// Four-byte little-endian count, as used after the long string tags; 25 becomes 19 00 00 00.
QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Header and list start, as every file begins.
QByteArray fileStart()
{
    return shortString("Textbausteine - V1") + '\x01';
}

// A zero byte closes the module list, then the closing string follows; the "no trailer" row shows
// that a zero byte without that string is refused.
QByteArray fileEnd()
{
    return QByteArray(1, '\0') + shortString("ENDE");
}

// One module as written: code, text and area as short strings, then level, from and to year group,
// each 0 in the one-byte integer form 02 00; only valid for ASCII texts of up to 255 bytes.
QByteArray moduleBytes(const QByteArray &code, const QByteArray &text, const QByteArray &area)
{
    return shortString(code) + shortString(text) + shortString(area) + QByteArray::fromHex("020002000200");
}

// Codes in the collection's current order, so comparisons check order as well as content.
QStringList codesOf(const TKVTextbausteine &collection)
{
    QStringList codes;
    for (int i = 0; i < collection.Count(); ++i)
        codes.append(collection.Module(i).Code);
    return codes;
}

// Writes modules straight through the encoder, bypassing TKVTextbausteine, to prepare files for
// load and import tests; a failing QVERIFY returns only from this helper.
void writeCollection(const QString &fileName, const std::vector<TKVTextbaustein> &modules)
{
    QVERIFY(writeFile(fileName, EncodeTbs(modules)));
}

} // namespace

// Each private slot is one Qt Test case; init runs before every case, so each starts with a new
// empty temporary folder.
class TestTextbausteine : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void writesTheFileByteForByte();
    void choosesStringAndIntegerForms_data();
    void choosesStringAndIntegerForms();
    void readsWideAndUtf8StringsAsWindows1252();
    void refusesDamagedFileAndLeavesItAlone_data();
    void refusesDamagedFileAndLeavesItAlone();
    void missingFileGivesDefaultModulesInMemory();
    void missingFileIsSeededFromProgramFolder();
    void saveLeavesOutDeletedAreaAndNoTemporaryFile();
    void saveReportsFileThatCannotBeCreated();

    void sortsByAreaLevelAndCodeBytewise();
    void rebuildsAreaListWithStandardAreas();
    void addOrReplaceKeepsYearGroups();
    void textsOfCodes_data();
    void textsOfCodes();

    void importMergesAndCounts();
    void importRefusesWrongHeaderAndDamagedFile();
    void importNeedsBothFiles();
    void exportsSubset();
    void renamesAndDeletesArea();

    void sampleSchoolResourceHoldsItsModules();

private:
    // Absolute path inside the current case's temporary folder; valid only after init.
    QString path(const QString &name) const { return JoinPath(m_dir->path(), name); }

    // Replacing it in init destroys the previous QTemporaryDir, which removes the folder and its
    // files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTextbausteine::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestTextbausteine::writesTheFileByteForByte()
{
    TKVTextbausteine collection(path("textbausteine.tbs"));
    collection.AddOrReplace("av1", "Das Arbeitsverhalten verdient besondere Anerkennung.", 0, "AV");
    collection.AddOrReplace("vgs", QStringLiteral("Verlässliche Grundschule"), 0, QString());
    QCOMPARE(collection.Save(), TKVTBSaveResult::Saved);

    // Save keeps insertion order: vgs, whose empty area would sort first, is written second. Its
    // text is not ASCII, so it takes tag 0x14 with a four-byte UTF-8 byte count: 24 characters,
    // and ä needs two bytes, giving 25. Its empty area is a short string of length zero.
    const QByteArray expected = fileStart()
        + moduleBytes("av1", "Das Arbeitsverhalten verdient besondere Anerkennung.", "AV")
        + shortString("vgs") + '\x14' + littleEndian32(25) + QStringLiteral("Verlässliche Grundschule").toUtf8()
        + shortString("") + QByteArray::fromHex("020002000200") + fileEnd();
    QCOMPARE(readFile(collection.FileName()), expected);
}

void TestTextbausteine::choosesStringAndIntegerForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    QTest::addColumn<QByteArray>("textPrefix");
    QTest::addColumn<QByteArray>("levelBytes");

    // Rows sit at the edges of each form: 255 ASCII bytes still fit the short form (06 ff), while
    // 256 and 300 take tag 0x0c with a four-byte length (300 is 2c 01 00 00). Non-ASCII text takes
    // the UTF-8 form even when short; Ä is two bytes. Levels: -128 fits one byte, 128 and 32767
    // take two after tag 03, and -32769 takes four after tag 04, all little-endian two's
    // complement.
    QTest::newRow("255 ASCII, -128") << QString(255, 'a') << -128 << QByteArray::fromHex("06ff")
                                     << QByteArray::fromHex("0280");
    QTest::newRow("256 ASCII, 128") << QString(256, 'a') << 128 << QByteArray::fromHex("0c00010000")
                                    << QByteArray::fromHex("038000");
    QTest::newRow("300 ASCII, -32769") << QString(300, 'a') << -32769 << QByteArray::fromHex("0c2c010000")
                                       << QByteArray::fromHex("04ff7fffff");
    QTest::newRow("umlaut, 32767") << QStringLiteral("Ä") << 32767 << QByteArray::fromHex("1402000000")
                                   << QByteArray::fromHex("03ff7f");
    // Control characters alone do not force a longer form: a\r\nb is four ASCII bytes in the short
    // form.
    QTest::newRow("line break, 13") << QStringLiteral("a\r\nb") << 13 << QByteArray::fromHex("0604")
                                    << QByteArray::fromHex("020d");
    QTest::newRow("empty, 0") << QString() << 0 << QByteArray::fromHex("0600") << QByteArray::fromHex("0200");
}

void TestTextbausteine::choosesStringAndIntegerForms()
{
    QFETCH(QString, text);
    QFETCH(int, level);
    QFETCH(QByteArray, textPrefix);
    QFETCH(QByteArray, levelBytes);

    // Fields in order: code, text, area, level, from and to year group; 1 and 13 produce the fixed
    // 02 01 02 0d checked below.
    const std::vector<TKVTextbaustein> modules{{"c", text, "", level, 1, 13}};
    const QByteArray bytes = EncodeTbs(modules);
    // The text starts right after header, list-start byte and the short string for "c".
    const qsizetype textAt = fileStart().size() + shortString("c").size();
    QCOMPARE(bytes.mid(textAt, textPrefix.size()), textPrefix);
    // The level is found by the bytes around it, the empty area before and the year groups and
    // trailer after, since its offset depends on the text form.
    QVERIFY(bytes.contains(shortString("") + levelBytes + QByteArray::fromHex("0201020d") + fileEnd()));

    // Decoding must give back equal modules, so every form chosen above also reads back.
    const auto decoded = DecodeTbs(bytes);
    QVERIFY(decoded);
    QCOMPARE(*decoded, modules);
}

void TestTextbausteine::readsWideAndUtf8StringsAsWindows1252()
{
    const QString wide = QStringLiteral("Schüler €");
    // Wide form built by hand: tag 0x12, a count of characters rather than bytes, then each UTF-16
    // unit low byte first.
    QByteArray wideBytes = QByteArray(1, '\x12') + littleEndian32(quint32(wide.size()));
    for (const QChar c : wide) {
        wideBytes.append(char(c.unicode() & 0xFF));
        wideBytes.append(char(c.unicode() >> 8));
    }
    // A character Windows-1252 cannot hold becomes "?", as everywhere at this boundary.
    const QByteArray utf8 = QStringLiteral("Ω ß").toUtf8();
    // ü and € in the wide string survive because Windows-1252 holds both; the UTF-8 string keeps
    // ß.
    const QByteArray file = fileStart() + shortString("w") + wideBytes + shortString("") + QByteArray::fromHex("020002000200")
        + shortString("u") + '\x14' + littleEndian32(quint32(utf8.size())) + utf8 + shortString("")
        + QByteArray::fromHex("020002000200") + fileEnd();
    QVERIFY(writeFile(path("textbausteine.tbs"), file));

    TKVPromptScope prompts;
    TKVTextbausteine collection(path("textbausteine.tbs"));
    QVERIFY(collection.Load());
    QCOMPARE(collection.TextOfCode("w"), wide);
    QCOMPARE(collection.TextOfCode("u"), QStringLiteral("? ß"));
    // These forms are valid input, so reading them prompts nothing.
    QVERIFY(prompts->shown().isEmpty());
}

void TestTextbausteine::refusesDamagedFileAndLeavesItAlone_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray module = moduleBytes("av1", "Text", "AV");
    const QByteArray whole = fileStart() + module + fileEnd();

    // Each row breaks one thing in an otherwise valid file: the header version, the list-start
    // byte, the trailer, or a string tag or length that cannot be read.
    QTest::newRow("other version") << shortString("Textbausteine - V2") + '\x01' + module + fileEnd();
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("no list start") << shortString("Textbausteine - V1") + module + fileEnd();
    // Cut three bytes before the module's end, inside its six integer bytes.
    QTest::newRow("cut inside list") << whole.left(fileStart().size() + module.size() - 3);
    QTest::newRow("no trailer") << fileStart() + module + '\0';
    // An unknown tag byte where the code string is expected.
    QTest::newRow("unknown string tag") << fileStart() + QByteArray::fromHex("070161") + fileEnd();
    // A valid integer, 02 00, where a string is expected is refused as well.
    QTest::newRow("integer as string") << fileStart() + QByteArray::fromHex("0200") + fileEnd();
    // Long ASCII form claiming 0x7fffffff bytes, far more than the file holds.
    QTest::newRow("length beyond end") << fileStart() + QByteArray::fromHex("0cffffff7f") + fileEnd();
    // ffffffff read as a signed 32-bit count is -1.
    QTest::newRow("negative length") << fileStart() + QByteArray::fromHex("14ffffffff") + fileEnd();
    // 0x7fffffff characters at two bytes each exceed the signed 32-bit range.
    QTest::newRow("wide count overflow") << fileStart() + QByteArray::fromHex("12ffffff7f") + fileEnd();
}

void TestTextbausteine::refusesDamagedFileAndLeavesItAlone()
{
    QFETCH(QByteArray, bytes);
    const QString fileName = path("textbausteine.tbs");
    QVERIFY(writeFile(fileName, bytes));

    TKVPromptScope prompts;
    TKVTextbausteine collection(fileName);
    // Added before Load to show that Load drops in-memory modules even when it refuses the file.
    collection.AddOrReplace("old", "from before", 0, "XX");
    QVERIFY(collection.Load());

    // Load still returns true: the damage is reported by one prompt, the collection stays empty
    // and the area list falls back to standard areas starting with AV.
    QCOMPARE(collection.Count(), 0);
    QCOMPARE(collection.Areas().first(), QStringLiteral("AV"));
    QCOMPARE(prompts->shown().size(), 1);
    QCOMPARE(prompts->shown().first().text, kDamaged);
    // The damaged file is neither rewritten nor replaced by defaults.
    QCOMPARE(readFile(fileName), bytes);
}

void TestTextbausteine::missingFileGivesDefaultModulesInMemory()
{
    TKVPromptScope prompts;
    // The school folder does not exist and nothing else is prepared, so Load falls back to the
    // built-in defaults.
    TKVTextbausteine collection(path("school/textbausteine.tbs"));
    QVERIFY(collection.Load());

    QCOMPARE(codesOf(collection), QStringList({"vgs", "AV1", "AV2", "AV3", "AV4", "AV5", "bm1", "HS", "RS", "GY",
                                               "GY1", "RS1"}));
    // Index 4 is AV4 in the code list above.
    QCOMPARE(collection.Module(4).Text, QStringLiteral("Das Arbeitsverhalten entspricht den Erwartungen mit Einschränkungen."));
    QCOMPARE(collection.Module(4).Level, 4);
    QVERIFY(collection.TextOfCode("RS1").endsWith(QStringLiteral("zuverlässig Aufgaben für die Gemeinschaft.")));
    QCOMPARE(collection.Areas().mid(0, 5), QStringList({"AV", "BM", "ES", "E", "SV"}));
    // The defaults stay in memory; Load creates no file for them.
    QVERIFY(!QFileInfo::exists(collection.FileName()));
    QVERIFY(prompts->shown().isEmpty());
}

void TestTextbausteine::missingFileIsSeededFromProgramFolder()
{
    // Load finds the seed file in the folder of the path given to TKVProg.
    TKVProg prog(path("program/laufbahnempfehlung"));
    QVERIFY(QDir().mkpath(path("program")));
    writeCollection(path("program/Mustertextbausteine.tbs"), {{"m1", "Muster", "MU", 2, 3, 4}});

    TKVPromptScope prompts;
    TKVTextbausteine collection(path("school/textbausteine.tbs"));
    QVERIFY(collection.Load());

    QCOMPARE(collection.TextOfCode("m1"), QStringLiteral("Muster"));
    QVERIFY(collection.Areas().contains("MU"));
    // Seeding also saves the seed's modules unchanged, year groups included, to the collection
    // file, creating the missing school folder.
    const auto saved = DecodeTbs(readFile(collection.FileName()));
    QVERIFY(saved);
    QCOMPARE(*saved, std::vector<TKVTextbaustein>({{"m1", "Muster", "MU", 2, 3, 4}}));
    QVERIFY(prompts->shown().isEmpty());
}

void TestTextbausteine::saveLeavesOutDeletedAreaAndNoTemporaryFile()
{
    const QString fileName = path("textbausteine.tbs");
    // Content of any kind is replaced in full, neither parsed nor appended to.
    QVERIFY(writeFile(fileName, "old content"));
    TKVTextbausteine collection(fileName);
    collection.AddOrReplace("a", "kept", 0, "AV");
    // Modules in the area *DEL* are left out of the saved file.
    collection.AddOrReplace("b", "dropped", 0, "*DEL*");
    QCOMPARE(collection.Save(), TKVTBSaveResult::Saved);

    QCOMPARE(readFile(fileName), EncodeTbs({{"a", "kept", "AV"}}));
    // Save leaves no second file in the folder, temporary or otherwise.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList({"textbausteine.tbs"}));
}

void TestTextbausteine::saveReportsFileThatCannotBeCreated()
{
    // A file where the folder should be: neither folder nor collection file can be made.
    QVERIFY(writeFile(path("blocked"), "x"));
    TKVPromptScope prompts;
    TKVTextbausteine collection(path("blocked/textbausteine.tbs"));
    collection.AddOrReplace("a", "text", 0, QString());

    // Failure shows only in the result: no prompt appears and the blocking file is untouched.
    QCOMPARE(collection.Save(), TKVTBSaveResult::NotCreated);
    QCOMPARE(readFile(path("blocked")), QByteArray("x"));
    QVERIFY(prompts->shown().isEmpty());
}

void TestTextbausteine::sortsByAreaLevelAndCodeBytewise()
{
    TKVTextbausteine collection(path("t.tbs"));
    collection.AddOrReplace("AV2", "t", 2, "AV");
    collection.AddOrReplace(QStringLiteral("Ä1"), "t", 0, QStringLiteral("Ä"));
    collection.AddOrReplace("AV1", "t", 1, "AV");
    collection.AddOrReplace("x", "t", 10, "AV");
    collection.AddOrReplace("low", "t", 0, "av");
    collection.AddOrReplace("vgs", "t", 0, QString());
    collection.AddOrReplace("z", "t", 0, "Z");
    // SortModules reorders the mixed insertion order in place.
    collection.SortModules();

    // Keys: 0vgs, AV10x, AV1AV1, AV2AV2, Z0z, av0low, Ä0Ä1 — without a separator level 10
    // and its code run together; upper case before lower case, umlauts (above 0x7F) last.
    QCOMPARE(codesOf(collection), QStringList({"vgs", "x", "AV1", "AV2", "z", "low", QStringLiteral("Ä1")}));
}

void TestTextbausteine::rebuildsAreaListWithStandardAreas()
{
    TKVTextbausteine collection(path("t.tbs"));
    collection.AddOrReplace("1", "t", 0, "ZAD");
    collection.AddOrReplace("2", "t", 0, "E");
    collection.AddOrReplace("3", "t", 0, QString());
    collection.AddOrReplace("4", "t", 0, "E");
    collection.AddOrReplace("5", "t", 0, "AV");
    collection.AddOrReplace("6", "t", 0, "av");
    collection.RebuildAreaList();

    // Areas used by modules come first, in order of first use and each once, with AV and av kept
    // apart and the empty area left out. The standard areas not yet listed follow, so AV and E are
    // not repeated.
    QCOMPARE(collection.Areas(), QStringList({"ZAD", "E", "AV", "av", "SV", "BM", "VS", "AG", "IN", "DE:LS", "DE:SR",
                                              "DE:SP", "MA:ME", "MA:RF", "MA:ZA", "BPS"}));
}

void TestTextbausteine::addOrReplaceKeepsYearGroups()
{
    const QString fileName = path("t.tbs");
    writeCollection(fileName, {{"a", "old", "AV", 1, 3, 4}});
    TKVTextbausteine collection(fileName);
    QVERIFY(collection.Load());
    // Replacing a by its code updates text, level and area but keeps year groups 3 and 4 from the
    // file; A is a different code because matching is case-sensitive, so it is appended with
    // zeros.
    collection.AddOrReplace("a", "new", 5, "SV");
    collection.AddOrReplace("A", "other", 0, QString());

    QCOMPARE(collection.Count(), 2);
    QCOMPARE(collection.Module(0), TKVTextbaustein({"a", "new", "SV", 5, 3, 4}));
    QCOMPARE(collection.Module(1), TKVTextbaustein({"A", "other", "", 0, 0, 0}));
}

void TestTextbausteine::textsOfCodes_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("text");
    // Codes are split at +, each replaced by its text and joined with single spaces. An unknown
    // code gives empty text but keeps both spaces, a trailing + gives a trailing space, and lookup
    // is case-sensitive.
    QTest::newRow("one code") << "HS" << "hs";
    QTest::newRow("trailing plus") << "HS+" << "hs ";
    QTest::newRow("three codes") << "HS+RS+bm1" << "hs rs bm";
    QTest::newRow("unknown in the middle") << "HS+X+RS" << "hs  rs";
    QTest::newRow("case matters") << "hs" << "";
    QTest::newRow("empty") << "" << "";
}

void TestTextbausteine::textsOfCodes()
{
    QFETCH(QString, expression);
    QFETCH(QString, text);
    TKVTextbausteine collection(path("t.tbs"));
    collection.AddOrReplace("HS", "hs", 0, "ES");
    collection.AddOrReplace("RS", "rs", 0, "ES");
    collection.AddOrReplace("bm1", "bm", 0, "BM");
    QCOMPARE(collection.TextsOfCodes(expression), text);
}

void TestTextbausteine::importMergesAndCounts()
{
    const QString ownFile = path("textbausteine.tbs");
    // Own file: z alone in ZAD, a at level 1 without year groups, b at level 0.
    writeCollection(ownFile, {{"z", "zz", "ZAD"}, {"a", "old a", "AV", 1, 0, 0}, {"b", "old b", "AV"}});
    const QString importFile = path("import.tbs");
    // b and d hold only whitespace; b exists in the own file, d does not.
    writeCollection(importFile, {{"a", "new a", "AV", 2, 3, 4},
                                 {"b", " \r\n\t", "AV"},
                                 {"c", "new c", "AV", 3, 0, 0},
                                 {"d", "   ", "AV"}});

    TKVPromptScope prompts;
    TKVTextbausteine collection(ownFile);
    QVERIFY(collection.Load());
    // true lets ImportFromFile show its summary; the refusal test shows that false also silences
    // its error prompt.
    QVERIFY(collection.ImportFromFile(importFile, true));

    // a replaced (with its year groups), b counted but kept, c added, d skipped.
    QCOMPARE(codesOf(collection), QStringList({"b", "a", "c", "z"}));
    // After import the list is sorted: keys AV0b, AV2a, AV3c and ZAD0z give b, a, c, z. a takes
    // the imported level and year groups.
    QCOMPARE(collection.Module(1), TKVTextbaustein({"a", "new a", "AV", 2, 3, 4}));
    QCOMPARE(collection.TextOfCode("b"), QStringLiteral("old b"));
    QCOMPARE(prompts->shown().size(), 1);
    // c is new; a, replaced, and b, skipped for its blank text, both count as updated; each line
    // ends in CR LF.
    QCOMPARE(prompts->shown().first().text, QStringLiteral("1  neue(r) Textbaustein(e) eingefügt\r\n"
                                                           "2  vorhandene(r) Textbaustein(e) aktualisiert\r\n"));
    // Only memory changes; the caller saves.
    QCOMPARE(DecodeTbs(readFile(ownFile))->size(), std::size_t(3));
}

void TestTextbausteine::importRefusesWrongHeaderAndDamagedFile()
{
    const QString ownFile = path("textbausteine.tbs");
    writeCollection(ownFile, {{"a", "old a", "AV"}});
    QByteArray otherHeader = EncodeTbs({{"b", "b", "AV"}});
    // Only the header's V1 changes; the module bytes stay valid.
    otherHeader.replace("V1", "V2");
    QVERIFY(writeFile(path("other.tbs"), otherHeader));
    // The first module is fine, the file is cut off in the second one.
    const QByteArray cut = EncodeTbs({{"a", "new a", "AV"}, {"c", "new c", "AV"}});
    // 12 bytes remove the 7-byte trailer and the last 5 integer bytes of the second module.
    QVERIFY(writeFile(path("cut.tbs"), cut.left(cut.size() - 12)));

    TKVPromptScope prompts;
    TKVTextbausteine collection(ownFile);
    QVERIFY(collection.Load());
    QVERIFY(!collection.ImportFromFile(path("other.tbs"), true));
    QVERIFY(!collection.ImportFromFile(path("cut.tbs"), true));
    QVERIFY(!collection.ImportFromFile(path("cut.tbs"), false));

    // Import is all or nothing: nothing from cut.tbs arrives although its first module reads fine.
    QCOMPARE(codesOf(collection), QStringList({"a"}));
    QCOMPARE(collection.TextOfCode("a"), QStringLiteral("old a"));
    // Three refusals give two prompts, because the third call passes false.
    QCOMPARE(prompts->shown().size(), 2);
    QCOMPARE(prompts->shown().at(0).text, kInvalidImport);
    QCOMPARE(prompts->shown().at(1).text, kInvalidImport);
}

void TestTextbausteine::importNeedsBothFiles()
{
    writeCollection(path("import.tbs"), {{"c", "new c", "AV"}});
    TKVPromptScope prompts;
    TKVTextbausteine collection(path("never-saved.tbs"));

    // The own file was never saved, so the import is refused although import.tbs is valid; a
    // missing import file is refused too, and neither shows a prompt despite true.
    QVERIFY(!collection.ImportFromFile(path("import.tbs"), true));
    QVERIFY(!collection.ImportFromFile(path("missing.tbs"), true));
    QCOMPARE(collection.Count(), 0);
    QVERIFY(prompts->shown().isEmpty());
}

void TestTextbausteine::exportsSubset()
{
    const QString ownFile = path("textbausteine.tbs");
    writeCollection(ownFile, {{"a1", "a1", "AV", 1, 3, 4}, {"a2", "a2", "AV", 2, 0, 0}, {"s1", "s1", "SV", 1, 0, 0}});
    TKVTextbausteine collection(ownFile);
    QVERIFY(collection.Load());

    // <ALLE> selects every area and level 0 every level; exported modules lose their year groups,
    // so a1's 3 and 4 become 0.
    QCOMPARE(collection.ExportSubset("<ALLE>", 0, path("all.tbs")), TKVTBSaveResult::Saved);
    QCOMPARE(readFile(path("all.tbs")),
             EncodeTbs({{"a1", "a1", "AV", 1, 0, 0}, {"a2", "a2", "AV", 2, 0, 0}, {"s1", "s1", "SV", 1, 0, 0}}));

    QCOMPARE(collection.ExportSubset("AV", 2, path("av2.tbs")), TKVTBSaveResult::Saved);
    QCOMPARE(readFile(path("av2.tbs")), EncodeTbs({{"a2", "a2", "AV", 2, 0, 0}}));

    // <alle> is matched in any case; level 1 picks a1 and s1 from both areas.
    QCOMPARE(collection.ExportSubset("<alle>", 1, path("level1.tbs")), TKVTBSaveResult::Saved);
    QCOMPARE(DecodeTbs(readFile(path("level1.tbs")))->size(), std::size_t(2));

    // An empty selection gives NothingToSave and creates no file.
    QCOMPARE(collection.ExportSubset("BM", 0, path("none.tbs")), TKVTBSaveResult::NothingToSave);
    QVERIFY(!QFileInfo::exists(path("none.tbs")));
}

void TestTextbausteine::renamesAndDeletesArea()
{
    const QString ownFile = path("textbausteine.tbs");
    writeCollection(ownFile, {{"a1", "a1", "AV"}, {"s1", "s1", "SV"}, {"a2", "a2", "AV"}, {"b1", "b1", "BM"}});
    TKVTextbausteine collection(ownFile);
    QVERIFY(collection.Load());

    // Load keeps file order a1, s1, a2, b1, so Module(3) is b1.
    collection.RenameArea("BM", "XY");
    QCOMPARE(collection.Module(3).Area, QStringLiteral("XY"));
    // The area list is rebuilt after the rename; BM stays listed as a standard area.
    QCOMPARE(collection.Areas().first(3), QStringList({"AV", "SV", "XY"}));
    QVERIFY(collection.Areas().contains("BM")); // still a standard area

    collection.CurrentArea = "AV";
    collection.CurrentLevel = 3;
    // Area, level and current module all point into AV before it is deleted; Module(2) is a2.
    collection.SetCurrentModule(&collection.Module(2));
    // DeleteArea removes the modules and saves the file at once.
    QCOMPARE(collection.DeleteArea("AV"), TKVTBSaveResult::Saved);

    QCOMPARE(codesOf(collection), QStringList({"s1", "b1"}));
    QCOMPARE(readFile(ownFile), EncodeTbs({{"s1", "s1", "SV"}, {"b1", "b1", "XY"}}));
    QVERIFY(collection.CurrentArea.isEmpty());
    QCOMPARE(collection.CurrentLevel, 0);
    // The whole selection is reset: area cleared, level 0, no current module.
    QCOMPARE(collection.CurrentModule(), nullptr);
    QCOMPARE(collection.Areas().first(2), QStringList({"SV", "XY"}));
}

void TestTextbausteine::sampleSchoolResourceHoldsItsModules()
{
    const QString fileName = path("Musterschule/textbausteine.tbs");
    // The sample collection is written from an embedded resource into a fresh folder, then loaded
    // like any file.
    QVERIFY(ExtractDataResource("MTextbausteineTBS", fileName));
    TKVPromptScope prompts;
    TKVTextbausteine sample(fileName);
    QVERIFY(sample.Load());
    // A missing file with no seed yields the built-in defaults, used here as reference texts.
    TKVTextbausteine defaults(path("missing.tbs"));
    QVERIFY(defaults.Load());

    // HS, RS and GY: the standard wordings of the recommendation window.
    QCOMPARE(codesOf(sample), QStringList({"vgs", "av1", "av2", "av3", "av5", "bm1", "vs4", "GY1", "RS1", "lvhs", "HS", "RS", "GY"}));
    QStringList areas;
    for (int i = 0; i < sample.Count(); ++i) {
        const TKVTextbaustein &module = sample.Module(i);
        areas.append(module.Area);
        QCOMPARE(module.Level + module.FromYearGroup + module.ToYearGroup, 0);
    }
    // Areas follow file order; the empty area belongs to vgs.
    QCOMPARE(areas, QStringList({"", "AV", "AV", "AV", "AV", "BM", "BM", "E", "E", "GT", "ES", "ES", "ES"}));
    // Codes differ in case between sample and defaults, and lookup is case-sensitive, so each
    // sample code is paired with its default by hand; av2 and av3 match AV3 and AV4.
    QCOMPARE(sample.TextOfCode("av5"), defaults.TextOfCode("AV5"));
    QCOMPARE(sample.TextOfCode("vs4"), QStringLiteral("<Schülervorname> wird versetzt nach Klasse 4."));
    QCOMPARE(sample.TextOfCode("lvhs"), defaults.TextOfCode("HS"));
    for (const char *code : {"vgs", "bm1", "GY1", "RS1", "HS", "RS", "GY"})
        QCOMPARE(sample.TextOfCode(code), defaults.TextOfCode(code));
    QCOMPARE(sample.TextOfCode("av1"), defaults.TextOfCode("AV1"));
    QCOMPARE(sample.TextOfCode("av2"), defaults.TextOfCode("AV3"));
    QCOMPARE(sample.TextOfCode("av3"), defaults.TextOfCode("AV4"));
    QVERIFY(prompts->shown().isEmpty());
}

// Runs the cases with a core application only, no GUI; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestTextbausteine)
#include "tst_textbausteine.moc"
