// Date, path, code-page and INI helpers that everything else stands on.

#include "core/KVCodePage.h"
#include "core/KVDate.h"
#include "core/KVGermanLanguage.h"
#include "core/KVIniFile.h"
#include "core/KVPaths.h"
#include "KVScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

// Covers the helpers for dates, paths, files, code pages, INI files and language setup; slots that
// change environment variables or the working folder restore them with scope guards.
class TestCoreHelpers : public QObject
{
    Q_OBJECT

private slots:
    void germanWhateverTheSystemSays();
    void systemDatesBecomeGerman_data();
    void systemDatesBecomeGerman();
    void schoolAndHalfYear_data();
    void schoolAndHalfYear();
    void parseAndFormatDates_data();
    void parseAndFormatDates();
    void formatsWithMonthNames();
    void joinsPaths_data();
    void joinsPaths();
    void findsFilesSubFoldersFirstSkippingDotFolders();
    void writeAccessRefusedWarnsWithFolder();
    void writeAccessGrantedLeavesNoProbe();
    void recycleBinIsTheUsersEvenBeforeItsDataFolderExists();
    void codePagesConvertUmlautsAndEuro();
    void countsTakeTheSingularForOne();
    void iniFileFollowsProfileSemantics();
    void iniFileKeepsForeignContentInPlace();
};

void TestCoreHelpers::schoolAndHalfYear_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("schoolYear");
    QTest::addColumn<int>("halfYear");
    // The school year turns over on 1 August: 31 July 2024 still belongs to 2023/2024, 1 August to
    // 2024/2025.
    QTest::newRow("last day of July") << QDate(2024, 7, 31) << "2023/2024" << 2;
    QTest::newRow("first of August") << QDate(2024, 8, 1) << "2024/2025" << 1;
    // The first half year runs from August through January, the second from February through July.
    QTest::newRow("January") << QDate(2025, 1, 15) << "2024/2025" << 1;
    QTest::newRow("February") << QDate(2025, 2, 1) << "2024/2025" << 2;
    QTest::newRow("December") << QDate(2024, 12, 31) << "2024/2025" << 1;
    // An invalid date gives an empty school year and half year 0.
    QTest::newRow("no date") << QDate() << "" << 0;
}

void TestCoreHelpers::schoolAndHalfYear()
{
    QFETCH(QDate, date);
    QFETCH(QString, schoolYear);
    QFETCH(int, halfYear);
    // Both helpers take the core date type, so each QDate is converted first.
    QCOMPARE(SchoolYearOf(DateFromQDate(date)), schoolYear);
    QCOMPARE(HalfYearOf(DateFromQDate(date)), halfYear);
}

void TestCoreHelpers::parseAndFormatDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    // A bare year means 1 January of that year.
    QTest::newRow("year only") << "2004" << QDate(2004, 1, 1);
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("german date") << "31.12.1949" << QDate(1949, 12, 31);
    QTest::newRow("short day and month") << "1.8.2024" << QDate(2024, 8, 1);
    // A two-digit year is read in this century: 25 gives 2025.
    QTest::newRow("two-digit year") << "05.03.25" << QDate(2025, 3, 5);
    // A date that does not exist is rejected rather than rolled over into March.
    QTest::newRow("impossible day") << "31.02.2024" << QDate();
    QTest::newRow("words") << "gestern" << QDate();
    // 0 yields no date, unlike other bare numbers.
    QTest::newRow("zero is no year") << "0" << QDate();
}

void TestCoreHelpers::parseAndFormatDates()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    const TKVDate parsed = ParseDateText(text);
    QCOMPARE(QDateFromDate(parsed), date);
    // Formatting always pads to dd.MM.yyyy, so 1.8.2024 comes back as 01.08.2024; a failed parse
    // formats as empty text.
    QCOMPARE(FormatDateText(parsed), date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString());
}

void TestCoreHelpers::formatsWithMonthNames()
{
    const TKVDate date = DateFromQDate(QDate(2025, 3, 5));
    // In these patterns m is the month, not minutes, and yyy still gives four digits.
    QCOMPARE(FormatDateText(date, QStringLiteral("d.m.yyy")), QStringLiteral("5.3.2025"));
    // dddd and mmmm give the full German weekday and month names.
    QCOMPARE(FormatDateText(date, QStringLiteral("dddd, d. mmmm yyyy")), QStringLiteral("Mittwoch, 5. März 2025"));
    // Zero and negative date values format as empty, with a given pattern or the default one.
    QCOMPARE(FormatDateText(0, QStringLiteral("dd.mm.yyyy")), QString());
    QCOMPARE(FormatDateText(-3), QString());
}

void TestCoreHelpers::joinsPaths_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("joined");
    // Each joined path has exactly one separator between folder and name, however many the parts
    // bring; an empty part adds none.
    QTest::newRow("plain") << "/data" << "Schule" << "/data/Schule";
    QTest::newRow("trailing separator") << "/data/" << "Schule" << "/data/Schule";
    QTest::newRow("leading separator") << "/data/" << "/Schule" << "/data/Schule";
    QTest::newRow("empty folder") << "" << "Schule" << "Schule";
    QTest::newRow("empty name") << "/data" << "" << "/data";
}

void TestCoreHelpers::joinsPaths()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, joined);
    QCOMPARE(JoinPath(folder, name), joined);
    // IncludeBackslash leaves empty text empty, and ParentFolder keeps the trailing separator.
    QCOMPARE(IncludeBackslash(QString()), QString());
    QCOMPARE(IncludeBackslash(QStringLiteral("/a")), QStringLiteral("/a/"));
    QCOMPARE(ParentFolder(QStringLiteral("/a/b/c/")), QStringLiteral("/a/b/"));
}

void TestCoreHelpers::findsFilesSubFoldersFirstSkippingDotFolders()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const QString &file : {QStringLiteral("top.stv"), QStringLiteral("sub/inner.stv"), QStringLiteral(".hidden/skip.stv"),
                                QStringLiteral("sub/other.txt")}) {
        // Parent folders must exist before the QFile temporaries create the empty files.
        QDir().mkpath(QFileInfo(JoinPath(root, file)).path());
        QFile(JoinPath(root, file)).open(QIODevice::WriteOnly);
    }
    QStringList list;
    // other.txt fails the pattern and .hidden is skipped; names come back relative to root, and
    // since sub is searched first, inner.stv is placed first and then pushed back by top.stv.
    FindFiles(root, QStringLiteral("*.stv"), list, true);
    // Each name goes to the front, and sub-folders are searched first.
    QCOMPARE(list, (QStringList{QStringLiteral("top.stv"), QStringLiteral("sub/inner.stv")}));
}

void TestCoreHelpers::writeAccessRefusedWarnsWithFolder()
{
    QTemporaryDir dir;
    // A folder in place of the probe file makes the write fail, also for root.
    QDir(dir.path()).mkdir(QStringLiteral("test.tmp"));
    // Collects the prompts shown while the scope lives, so they can be checked through shown().
    TKVPromptScope prompts;
    // With warnings on, a failed probe shows one shield prompt whose text ends with the folder
    // path.
    QVERIFY(!CheckWriteAccess(dir.path(), true));
    QCOMPARE(prompts->shown().size(), 1);
    const TKVShownPrompt &shown = prompts->shown().first();
    QCOMPARE(shown.title, QStringLiteral("Achtung"));
    QCOMPARE(shown.icon, TKVPromptIcon::Shield);
    QCOMPARE(shown.instruction, QStringLiteral("Dateizugriff verweigert (ungenügende Zugriffsrechte)"));
    QVERIFY(shown.text.endsWith(QStringLiteral("</b><br><br><br>") + dir.path()));

    // With warnings off, and for a folder that does not exist, the result is false and no further
    // prompt is shown, so the count stays 1.
    QVERIFY(!CheckWriteAccess(dir.path(), false));
    QVERIFY(!CheckWriteAccess(JoinPath(dir.path(), QStringLiteral("missing")), true));
    QCOMPARE(prompts->shown().size(), 1);
}

void TestCoreHelpers::writeAccessGrantedLeavesNoProbe()
{
    QTemporaryDir dir;
    QVERIFY(CheckWriteAccess(dir.path(), true));
    // A successful probe removes its file again.
    QVERIFY(!QFileInfo::exists(JoinPath(dir.path(), QStringLiteral("test.tmp"))));
}

void TestCoreHelpers::recycleBinIsTheUsersEvenBeforeItsDataFolderExists()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    QTemporaryDir dir;
    const QString home = JoinPath(dir.path(), QStringLiteral("home"));
    const QString work = JoinPath(dir.path(), QStringLiteral("work"));
    const QString school = JoinPath(home, QStringLiteral("Daten/Musterschule"));
    QVERIFY(QDir().mkpath(school) && QDir().mkpath(work));
    // HOME, XDG_DATA_HOME and the working folder are saved first; the guard puts them back even
    // when a QVERIFY returns early.
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    const QString savedWork = QDir::currentPath();
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", savedHome);
        // A variable that was empty or unset is removed, not set to empty text.
        savedData.isEmpty() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", savedData);
        QDir::setCurrent(savedWork);
    });
    qputenv("HOME", QFile::encodeName(home));
    // The delete must still land in this folder's Trash and create it on demand.
    qputenv("XDG_DATA_HOME", QFile::encodeName(JoinPath(home, QStringLiteral("share")))); // not there yet
    QVERIFY(QDir::setCurrent(work));

    QVERIFY(DeleteToRecycleBin(school));
    QVERIFY(!QFileInfo::exists(school));
    // The working folder stays empty, so nothing was created relative to it.
    QCOMPARE(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(QFileInfo(JoinPath(home, QStringLiteral("share/Trash/files/Musterschule"))).isDir());
#else
    QSKIP("The freedesktop trash is a Linux matter.");
#endif
}

void TestCoreHelpers::countsTakeTheSingularForOne()
{
    const QString page = QStringLiteral("Seite");
    const QString pages = QStringLiteral("Seiten");
    // Zero takes the plural; only 1 takes the singular.
    QCOMPARE(CountedNoun(0, page, pages), QStringLiteral("0 Seiten"));
    QCOMPARE(CountedNoun(1, page, pages), QStringLiteral("1 Seite"));
    QCOMPARE(CountedNoun(2, page, pages), QStringLiteral("2 Seiten"));
}

void TestCoreHelpers::codePagesConvertUmlautsAndEuro()
{
    const QString text = QStringLiteral("Grüße äöüß € Ä");
    // In the default code page each umlaut, ß and the euro sign take one byte, and decoding gives
    // back the same text.
    QCOMPARE(EncodeText(text), QByteArray("Gr\xFC\xDF" "e \xE4\xF6\xFC\xDF \x80 \xC4"));
    QCOMPARE(DecodeText(EncodeText(text)), text);
    // Code page 850 puts the same letters at other bytes.
    QCOMPARE(EncodeText(QStringLiteral("äÄß"), TKVCodePage::Oem850), QByteArray("\x84\x8E\xE1"));
    QCOMPARE(DecodeText(QByteArray("\x84\x8E\xE1"), TKVCodePage::Oem850), QStringLiteral("äÄß"));
    // A character the code page cannot hold becomes '?'.
    QCOMPARE(EncodeText(QStringLiteral("Ω")), QByteArray("?"));
}

void TestCoreHelpers::iniFileFollowsProfileSemantics()
{
    QTemporaryDir dir;
    const QString file = JoinPath(dir.path(), QStringLiteral("schule.ini"));
    QFile raw(file);
    QVERIFY(raw.open(QIODevice::WriteOnly));
    // CRLF lines, spaces around key and value, a quoted value, a byte-coded ü and a 3000-character
    // value exercise the reading rules.
    raw.write("[Schule]\r\n  Name =  Grundschule S\xFC" "d  \r\nZitat=\"  mit Leerzeichen \"\r\nLang=" + QByteArray(3000, 'x') + "\r\n");
    raw.close();

    const TKVIniFile ini(file);
    // Section and key names match case-insensitively, the unquoted value is trimmed and the ü byte
    // is decoded.
    QCOMPARE(ini.ReadString(QStringLiteral("SCHULE"), QStringLiteral("name")), QStringLiteral("Grundschule Süd"));
    // Surrounding quotes are removed and the spaces inside them kept.
    QCOMPARE(ini.ReadString(QStringLiteral("Schule"), QStringLiteral("Zitat")), QStringLiteral("  mit Leerzeichen "));
    // Values longer than 2047 characters are cut to 2047.
    QCOMPARE(ini.ReadString(QStringLiteral("Schule"), QStringLiteral("Lang")).size(), 2047);
    QCOMPARE(ini.ReadString(QStringLiteral("Schule"), QStringLiteral("fehlt"), QStringLiteral("x")), QStringLiteral("x"));
    // A value that is not a number yields the default.
    QCOMPARE(ini.ReadInteger(QStringLiteral("Schule"), QStringLiteral("Name"), 7), 7);
}

void TestCoreHelpers::iniFileKeepsForeignContentInPlace()
{
    QTemporaryDir dir;
    const QString file = JoinPath(dir.path(), QStringLiteral("schule.ini"));
    QFile raw(file);
    QVERIFY(raw.open(QIODevice::WriteOnly));
    // A comment, foreign sections and blank lines surround the section that is changed.
    raw.write("; Kommentar\r\n[Fremd]\r\nA=1\r\n\r\n[Schule]\r\nName=Alt\r\nOrt=Hier\r\n\r\n[Ende]\r\nZ=9\r\n");
    raw.close();

    TKVIniFile ini(file);
    // Writing an existing key in any case replaces its value in place, keeping the key's spelling
    // from the file.
    ini.WriteString(QStringLiteral("schule"), QStringLiteral("NAME"), QStringLiteral("Neu"));
    // A new key goes to the end of its section, before the blank line that separates it from the
    // next.
    ini.WriteString(QStringLiteral("Schule"), QStringLiteral("PLZ"), QStringLiteral("12345"));
    // A new section is appended at the end of the file after a blank line; true is written as 1.
    ini.WriteBool(QStringLiteral("Neu"), QStringLiteral("An"), true);
    // Line breaks in a value become single spaces, so it cannot start a new line or section: CRLF
    // and LF each turn into one space.
    ini.WriteString(QStringLiteral("Ende"), QStringLiteral("Z"), QStringLiteral("1\r\n[Boese]\nX=2"));
    // Changes are written back by UpdateFile, which must report success.
    QVERIFY(ini.UpdateFile());

    QVERIFY(raw.open(QIODevice::ReadOnly));
    QCOMPARE(raw.readAll(), QByteArray("; Kommentar\r\n[Fremd]\r\nA=1\r\n\r\n[Schule]\r\nName=Neu\r\nOrt=Hier\r\nPLZ=12345\r\n\r\n"
                                       "[Ende]\r\nZ=1 [Boese] X=2\r\n\r\n[Neu]\r\nAn=1\r\n"));
}

// The tests run with the system set to C: Qt's texts and the number and
// date forms must be German all the same.
void TestCoreHelpers::germanWhateverTheSystemSays()
{
    // Must succeed even with the system set to C; afterwards the default locale uses the decimal
    // comma and German month names, and Qt's own texts are translated.
    QVERIFY(UseGermanLanguage(*QCoreApplication::instance()));
    QCOMPARE(QLocale().toString(3.1, 'f', 1), QStringLiteral("3,1"));
    QCOMPARE(QLocale().monthName(3), QStringLiteral("März"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("&Öffnen"));
}

void TestCoreHelpers::systemDatesBecomeGerman_data()
{
    QTest::addColumn<QByteArrayList>("before"); // LC_ALL, LC_TIME, LANG, LC_NUMERIC
    QTest::addColumn<QByteArrayList>("after");
    // C: only LC_TIME is set to German, the rest stays.
    QTest::newRow("C") << QByteArrayList{"", "", "C.UTF-8", ""} << QByteArrayList{"", "de_DE.UTF-8", "C.UTF-8", ""};
    // Where the dates already come out German through LANG, LC_TIME or LC_ALL, nothing is changed.
    QTest::newRow("German already") << QByteArrayList{"", "", "de_AT.UTF-8", "en_US"}
                                    << QByteArrayList{"", "", "de_AT.UTF-8", "en_US"};
    QTest::newRow("German dates only") << QByteArrayList{"", "de_DE", "en_GB.UTF-8", ""}
                                       << QByteArrayList{"", "de_DE", "en_GB.UTF-8", ""};
    // LC_ALL would override LC_TIME, so it is removed and its value carried over to LANG and
    // LC_NUMERIC, and LC_TIME is set to German.
    QTest::newRow("all set") << QByteArrayList{"en_US.UTF-8", "fr_FR", "C", "fr_FR"}
                             << QByteArrayList{"", "de_DE.UTF-8", "en_US.UTF-8", "en_US.UTF-8"};
    QTest::newRow("all German") << QByteArrayList{"de_DE.UTF-8", "", "C", ""} << QByteArrayList{"de_DE.UTF-8", "", "C", ""};
}

void TestCoreHelpers::systemDatesBecomeGerman()
{
    QFETCH(QByteArrayList, before);
    QFETCH(QByteArrayList, after);
    const char *names[] = {"LC_ALL", "LC_TIME", "LANG", "LC_NUMERIC"};
    QByteArrayList saved;
    for (const char *name : names)
        saved << qgetenv(name);
    // The four variables are put back as they were, unset where they were empty.
    const auto restore = qScopeGuard([&] {
        for (int i = 0; i < 4; ++i)
            saved[i].isEmpty() ? qunsetenv(names[i]) : qputenv(names[i], saved[i]);
    });
    // Each row's starting state is set up exactly, unsetting the empty entries.
    for (int i = 0; i < 4; ++i)
        before[i].isEmpty() ? qunsetenv(names[i]) : qputenv(names[i], before[i]);
    UseGermanSystemDates();
    for (int i = 0; i < 4; ++i)
        QCOMPARE(qgetenv(names[i]), after[i]);
}

// Runs without a GUI application, under QCoreApplication.
QTEST_GUILESS_MAIN(TestCoreHelpers)
#include "tst_corehelpers.moc"
