// Spell checking with the installed German dictionary: marks, suggestions,
// the user's own words across a restart, pupil names, the options, the
// dictionary's character set, the places of the files, and the editor with
// its marks, context menu and the two dialogs.

#include "KVModalDialogs.h"
#include "KVScriptedPrompts.h"

#include "core/KVIniFile.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVSettingsStore.h"
#include "document/KVRechtschreibung.h"
#include "document/KVSpellChecker.h"
#include "document/fRechtschreibung.h"
#include "document/widgets/KVRichTextEditor.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

namespace {

// Folder of the installed system dictionaries; every checker opened through UserFiles searches
// only here unless a test passes other folders, so the tests that need real German words depend on
// that package being installed.
const QString kSystemDictionary = QStringLiteral("/usr/share/hunspell/");

// The files of one user, so that a second checker on them is the program after a restart.
struct UserFiles
{
    // The temporary directory is removed with the struct, so each test starts with no word list
    // and no settings; it must outlive every checker opened on it.
    QTemporaryDir dir;
    // The word list lies in a subfolder that does not exist beforehand, so the checker has to
    // create that folder on the first added word.
    QString words() const { return dir.filePath(QStringLiteral("Rechtschreibung/tester_sp.adl")); }
    QString settings() const { return dir.filePath(QStringLiteral("KVSRechtschreibung.cfg")); }
    // Each call builds a new checker with its own settings store over the same two files, so what
    // one checker saved is exactly what the next one reads back, as after a restart.
    std::unique_ptr<KVSpellChecker> open(const QStringList &folders = {kSystemDictionary}) const
    {
        return std::make_unique<KVSpellChecker>(folders, words(), std::make_unique<TKVIniSettings>(settings()));
    }
};

// Turns the checker's ranges into the words they cover, in the order misspelt returns them, so the
// expected lists in the tests are written in text order, for example "4b" before "HS".
QStringList misspeltWords(const KVSpellChecker &checker, const QString &text)
{
    QStringList words;
    for (const KVSpellRange &range : checker.misspelt(text))
        words.append(text.mid(range.start, range.length));
    return words;
}

// Returns an empty array when the file cannot be opened, so a missing word list fails the later
// comparison rather than this helper.
QByteArray fileBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY returns from this helper only; the calling test goes on, but the failed open is still
// recorded as a failure.
void writeBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The words of the editor's text that carry the red wavy line.
QStringList markedWords(const KVRichTextEditor &editor)
{
    QStringList words;
    // Reads the layout's additional formats, not the characters' own formats, and keeps only
    // SpellCheckUnderline ranges, so an underline the user applied to the text is never counted as
    // a mark.
    for (QTextBlock block = editor.textEdit()->document()->begin(); block.isValid(); block = block.next())
        for (const QTextLayout::FormatRange &range : block.layout()->formats())
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                words.append(block.text().mid(range.start, range.length));
    return words;
}

bool hasUnderline(const QString &stored)
{
    // Loads the stored content into a second editor that has no checker, so any underline found
    // here must have been saved in the text itself.
    KVRichTextEditor reader;
    reader.setContent(stored);
    // Any underline style counts, so a false result proves the stored content carries no
    // underlining of any kind.
    for (QTextBlock block = reader.textEdit()->document()->begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            if (fragment.fragment().charFormat().underlineStyle() != QTextCharFormat::NoUnderline)
                return true;
    return false;
}

// Opens the context menu over the character at position, returns its entries
// ("-" for a separator) and chooses the entry with the caption.
QStringList useContextMenu(KVRichTextEditor &editor, int position, const QString &choice)
{
    QTextEdit *edit = editor.textEdit();
    QTextCursor cursor(edit->document());
    cursor.setPosition(position);
    // Two pixels right of the cursor rectangle's centre, so the event lands on the character at
    // position and not on the boundary before it.
    const QPoint point = edit->cursorRect(cursor).center() + QPoint(2, 0);
    QStringList entries;
    // The menu runs its own event loop inside sendEvent, so the inspection has to be queued
    // beforehand; the zero-delay timer fires once that loop runs and the menu is the active popup.
    QTimer::singleShot(0, [&entries, choice] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Without a popup, entries stays empty and the caller's comparison fails.
        if (!menu)
            return;
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            // Captions must match exactly; if two entries shared a caption the later one would be
            // chosen, and only one action is ever triggered.
            if (action->text() == choice)
                chosen = action;
        }
        // The menu is closed first, so the chosen action, which may open a dialog, runs with no
        // popup left open.
        menu->close();
        if (chosen)
            chosen->trigger();
    });
    // The event carries the viewport-local point and its global position, as a right click would;
    // sendEvent returns only after the menu has been closed.
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, edit->viewport()->mapToGlobal(point));
    QApplication::sendEvent(edit->viewport(), &event);
    // Filled by the timer while sendEvent was running, so the list is complete here.
    return entries;
}

void click(QWidget *dialog, const char *button)
{
    // The button is found by the object name passed in, so renaming a button in a dialog breaks
    // these tests; QVERIFY2 reports which name was missing.
    QPushButton *pushButton = child<QPushButton>(dialog, button);
    QVERIFY2(pushButton, button);
    pushButton->click();
}

} // namespace

class TestSpelling : public QObject
{
    Q_OBJECT

private slots:
    void marksMisspeltWordsOnly_data();
    void marksMisspeltWordsOnly();
    void suggestsTheIntendedWord();
    void ownWordsStayCorrectAfterARestart();
    void aWordListThatCannotBeWrittenKeepsTheWordForTheRun();
    void pupilNamesAreNeverMarked();
    void optionsDecideOnCapitalsAndDigits_data();
    void optionsDecideOnCapitalsAndDigits();
    void ignoredWordsHoldForTheRunOnly();
    void readsADictionaryInIsoLatin1();
    void withoutDictionaryNothingIsMarked();
    void keepsItsFilesWhereTheVariantWantsThem();
    void editorMarksTypedAndInsertedText();
    void contextMenuOffersSuggestionsAndTheEditCommands();
    void dialogChangesWordsAndChangesAll();
    void dialogIgnoresAndAddsWords();
    void settingsDialogEditsOptionsAndWordList();
};

// Each row pairs a sentence with the words expected to be marked in text order; an empty list
// means nothing may be marked, even soft hyphens, line separators, apostrophes and numbers.
void TestSpelling::marksMisspeltWordsOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("misspelt");
    QTest::newRow("umlauts and sharp s")
        << QStringLiteral("Die Schülerin äußert sich in Gesprächen höflich, übt fleißig und größere Aufgaben gelingen ihr.")
        << QStringList();
    QTest::newRow("misspelt words") << QStringLiteral("Seine Leistungen in Mahtematik sind gut, er geht gern in die Schuhle.")
                                    << QStringList{"Mahtematik", "Schuhle"};
    QTest::newRow("lower-case noun") << QStringLiteral("Sie besucht die grundschule.") << QStringList{"grundschule"};
    QTest::newRow("hyphens and abbreviations")
        << QStringLiteral("Ihre Lese- und Schreibfähigkeit ist gut, z.B. beim Schreiben von E-Mails usw.")
        << QStringList();
    QTest::newRow("only the wrong part of a compound") << QStringLiteral("Die Mathematik-Arbiet gelang.")
                                                       << QStringList{"Arbiet"};
    QTest::newRow("apostrophes and numbers")
        << QStringLiteral("Wie geht's? Wie geht’s? Im Jahr 2024 wechselt sie um 8.00 Uhr.") << QStringList();
    QTest::newRow("soft hyphen and line break") << QStringLiteral("Die Schu\u00ADle liegt\u2028am Fluss.") << QStringList();
}

void TestSpelling::marksMisspeltWordsOnly()
{
    QFETCH(QString, text);
    QFETCH(QStringList, misspelt);
    UserFiles files;
    const auto checker = files.open();
    // Stops with a clear message when the dictionary is missing, instead of a confusing list
    // comparison.
    QVERIFY2(checker->isAvailable(), "the German dictionary (hunspell-de-de) is not installed");
    QCOMPARE(misspeltWords(*checker, text), misspelt);
}

void TestSpelling::suggestsTheIntendedWord()
{
    UserFiles files;
    const auto checker = files.open();
    // The first check accepts "Schule" anywhere in the list; the other two require the intended
    // word first, and value(0) gives an empty string on an empty list, so the comparison fails
    // instead of crashing.
    QVERIFY(checker->suggestions(QStringLiteral("Schuhle")).contains(QStringLiteral("Schule")));
    QCOMPARE(checker->suggestions(QStringLiteral("Mahtematik")).value(0), QStringLiteral("Mathematik"));
    QCOMPARE(checker->suggestions(QStringLiteral("Büher")).value(0), QStringLiteral("Bücher"));
}

void TestSpelling::ownWordsStayCorrectAfterARestart()
{
    UserFiles files;
    {
        const auto checker = files.open();
        QCOMPARE(misspeltWords(*checker, QStringLiteral("Jonte ist schnöpselig.")),
                 (QStringList{"Jonte", "schnöpselig"}));
        QVERIFY(checker->addToUserWords(QStringLiteral("Jonte")));
        QVERIFY(checker->addToUserWords(QStringLiteral("schnöpselig")));
        QVERIFY(checker->isCorrect(QStringLiteral("Jonte")));
    }
    // The list is UTF-8, one word per line with a final newline, in the order the words were
    // added.
    QCOMPARE(fileBytes(files.words()), QStringLiteral("Jonte\nschnöpselig\n").toUtf8());

    const auto restarted = files.open();
    // An own word in lower case also counts at the start of a sentence.
    QCOMPARE(misspeltWords(*restarted, QStringLiteral("Jonte ist schnöpselig. Schnöpselig ist Jonte.")), QStringList());
    // setUserWords replaces the whole list and saves it, so the next checker no longer knows the
    // dropped word.
    QVERIFY(restarted->setUserWords({QStringLiteral("schnöpselig")}));
    QCOMPARE(misspeltWords(*files.open(), QStringLiteral("Jonte ist schnöpselig.")), QStringList{"Jonte"});

    // A list written by an older Windows program in its code page is read too.
    writeBytes(files.words(), "Schn\xF6psel\r\n");
    // The line end is dropped along with the 8-bit encoding, so the word still counts as correct.
    QVERIFY(files.open()->isCorrect(QStringLiteral("Schnöpsel")));
}

void TestSpelling::aWordListThatCannotBeWrittenKeepsTheWordForTheRun()
{
    QTemporaryDir dir;
    // A plain file takes the name of the folder the list needs, so creating that folder and
    // writing the list must fail.
    writeBytes(dir.filePath(QStringLiteral("blocker")), "a file where the folder should be");
    // No settings store is passed; the checker has to work with nullptr here.
    KVSpellChecker checker({kSystemDictionary}, dir.filePath(QStringLiteral("blocker/tester_sp.adl")), nullptr);
    // The scope records prompts instead of showing them; exactly one error message is expected.
    TKVPromptScope prompts;
    QVERIFY(!checker.addToUserWords(QStringLiteral("Jonte")));
    QCOMPARE(prompts->shown().size(), 1);
    QVERIFY(prompts->shown()[0].text.startsWith(QStringLiteral("Das Benutzerwörterbuch konnte nicht gespeichert werden:")));
    // Saving failed, yet the word stays correct for this checker until it is destroyed.
    QVERIFY(checker.isCorrect(QStringLiteral("Jonte")));
}

void TestSpelling::pupilNamesAreNeverMarked()
{
    UserFiles files;
    const auto checker = files.open();
    const QString text = QStringLiteral("Leon-Luca, Jana O'Neill und Öztürk lesen vor.");
    // Without names, each part of a hyphenated name is marked on its own, while the apostrophe
    // stays inside its word.
    QCOMPARE(misspeltWords(*checker, text), (QStringList{"Leon", "Luca", "Jana", "O'Neill", "Öztürk"}));
    // Each entry is split into its words, so "Leon-Luca Öztürk" releases "Leon", "Luca" and
    // "Öztürk"; a later call replaces the earlier names instead of adding to them.
    checker->setIgnoredNames({QStringLiteral("Leon-Luca Öztürk"), QStringLiteral("Jana O'Neill")});
    QCOMPARE(misspeltWords(*checker, text), QStringList());
    checker->setIgnoredNames({QStringLiteral("Jana O'Neill")});
    QCOMPARE(misspeltWords(*checker, text), (QStringList{"Leon", "Luca", "Öztürk"}));
}

void TestSpelling::optionsDecideOnCapitalsAndDigits_data()
{
    QTest::addColumn<bool>("ignoreCapitals");
    QTest::addColumn<bool>("ignoreWithDigits");
    QTest::addColumn<QStringList>("misspelt");
    QTest::newRow("both ignored") << true << true << QStringList();
    QTest::newRow("capitals checked") << false << true << QStringList{"HS"};
    QTest::newRow("digits checked") << true << false << QStringList{"4b"};
    QTest::newRow("both checked") << false << false << QStringList{"4b", "HS"};
}

void TestSpelling::optionsDecideOnCapitalsAndDigits()
{
    QFETCH(bool, ignoreCapitals);
    QFETCH(bool, ignoreWithDigits);
    QFETCH(QStringList, misspelt);
    // "SCHULE" is a dictionary word written in capitals and is never expected as a mark, whatever
    // the options; only "HS" and "4b" depend on them.
    const QString text = QStringLiteral("Sie wechselt aus der Klasse 4b zur HS, die SCHULE liegt nah.");
    UserFiles files;
    KVSpellOptions options;
    options.ignoreCapitals = ignoreCapitals;
    options.ignoreWithDigits = ignoreWithDigits;
    // A throwaway checker saves the options and a second one reads them, so each row checks both
    // the stored values and their effect.
    QVERIFY(files.open()->setOptions(options));
    const auto restarted = files.open();
    QCOMPARE(restarted->options(), options);
    QCOMPARE(misspeltWords(*restarted, text), misspelt);
}

void TestSpelling::ignoredWordsHoldForTheRunOnly()
{
    UserFiles files;
    const auto checker = files.open();
    // The word is held in memory only; a new checker on the same files marks it again, unlike
    // addToUserWords.
    checker->ignoreForSession(QStringLiteral("Schuhle"));
    QVERIFY(checker->isCorrect(QStringLiteral("Schuhle")));
    QVERIFY(!files.open()->isCorrect(QStringLiteral("Schuhle")));
}

void TestSpelling::readsADictionaryInIsoLatin1()
{
    QTemporaryDir dir;
    // A tiny dictionary in its own folder whose .aff declares an 8-bit character set and whose
    // .dic holds three words in that encoding, so reading it as UTF-8 would garble the umlauts and
    // sharp s.
    writeBytes(dir.filePath(QStringLiteral("de_DE.aff")), "SET ISO8859-1\nTRY esianrtolcdugmphbyfvkwz\xDF\xF6\xE4\xFC\n");
    writeBytes(dir.filePath(QStringLiteral("de_DE.dic")), "3\nGr\xF6\xDF" "e\nStra\xDF" "e\nMa\xDF\n");
    UserFiles files;
    const auto checker = files.open({dir.path()});
    QVERIFY(checker->isAvailable());
    // Only the spelling with sharp s is listed, so the variant with "ss" is marked, and a word
    // whose letters lie outside that character set is marked rather than breaking the check.
    QCOMPARE(misspeltWords(*checker, QStringLiteral("Größe Grösse Straße Łódź")), (QStringList{"Grösse", "Łódź"}));
    QVERIFY(checker->suggestions(QStringLiteral("Grösse")).contains(QStringLiteral("Größe")));
}

void TestSpelling::withoutDictionaryNothingIsMarked()
{
    QTemporaryDir empty;
    UserFiles files;
    const auto checker = files.open({empty.path()});
    QVERIFY(!checker->isAvailable());
    // Without a dictionary, misspelt returns nothing at all instead of marking every word.
    QVERIFY(checker->misspelt(QStringLiteral("Schuhle")).isEmpty());

    TKVPromptScope prompts;
    QTextEdit edit;
    // The dialog does not open; Run reports the missing dictionary in a single prompt and returns.
    TfrmRechtschreibung::Run(&edit, *checker);
    QCOMPARE(prompts->shown().size(), 1);
    QCOMPARE(prompts->shown()[0].text,
             QStringLiteral("Das deutsche Wörterbuch für die Rechtschreibprüfung wurde nicht gefunden."));
}

void TestSpelling::keepsItsFilesWhereTheVariantWantsThem()
{
    QTemporaryDir root;
    const QString programFolder = root.filePath(QStringLiteral("Programm/"));
    // The program folder must exist before setup.ini can be written into it.
    ForceFolder(programFolder);
    const QString userFile = CurrentUserName() + QStringLiteral("_sp.adl");
    {
        // Without setup.ini the program counts as installed, and the word list goes to the
        // application data folder.
        TKVProg installed(programFolder + QStringLiteral("laufbahnempfehlung"));
        QCOMPARE(SpellUserWordsFile(installed),
                 SpecialFolder(TKVSpecialFolder::AppData) + QStringLiteral("Kavel Software/Rechtschreibung/") + userFile);
    }
    TKVIniFile setup(programFolder + QStringLiteral("setup.ini"));
    // PV set to 1 in section SETUP makes the next TKVProg portable, as the following QVERIFY
    // confirms.
    setup.WriteInteger(QStringLiteral("SETUP"), QStringLiteral("PV"), 1);
    QVERIFY(setup.UpdateFile());
    TKVProg stick(programFolder + QStringLiteral("laufbahnempfehlung"));
    QVERIFY(stick.Portable);
    stick.SpellFolder = root.filePath(QStringLiteral("Woerterbuch/"));
    // The portable word list lives in a Rechtschreibung folder beside the program folder, that is
    // directly in root.
    const QString besideProgram = IncludeBackslash(root.path()) + QStringLiteral("Rechtschreibung/");
    QCOMPARE(SpellUserWordsFile(stick), besideProgram + userFile);
    const QStringList folders = SpellDictionaryFolders(stick);
    // Only the first three folders and their order are fixed: beside the program, SpellFolder,
    // then the program folder; any later entries are not checked.
    QCOMPARE(folders.mid(0, 3), (QStringList{besideProgram, stick.SpellFolder, programFolder}));

    KVSpellOptions options;
    options.ignoreCapitals = false;
    // A portable program keeps its settings in the program folder, and false is stored as "0"
    // under the key read back below.
    QVERIFY(options.write(*OpenSpellSettings(stick)));
    QCOMPARE(TKVIniFile(programFolder + QStringLiteral("KVSRechtschreibung.cfg"))
                 .ReadString(QStringLiteral("KVSRechtschreibung"), QStringLiteral("GrossbuchstabenIgnorieren"), {}),
             QStringLiteral("0"));
}

void TestSpelling::editorMarksTypedAndInsertedText()
{
    UserFiles files;
    const auto checker = files.open();
    KVRichTextEditor editor;
    editor.setSpellChecker(checker.get());
    editor.setContent(QStringLiteral("Die Schuhle liegt am Fluss."));
    QCOMPARE(markedWords(editor), QStringList{"Schuhle"});
    QVERIFY(!editor.isModified()); // marks are no change of the text

    editor.textEdit()->moveCursor(QTextCursor::End);
    // The CRLF splits the inserted text into two paragraphs, and both are marked without any
    // typing.
    editor.insertText(QStringLiteral(" Er liest Büher.\r\nNeue Zeile mit Fehlr."));
    QCOMPARE(markedWords(editor), (QStringList{"Schuhle", "Büher", "Fehlr"}));
    // keyClicks types one character at a time, so marks must follow typed text; the new word is
    // the last mark.
    QTest::keyClicks(editor.textEdit(), QStringLiteral(" Hausaufgabn"));
    QCOMPARE(markedWords(editor).last(), QStringLiteral("Hausaufgabn"));

    // Adding a word takes its marks away everywhere; marks are not saved.
    checker->addToUserWords(QStringLiteral("Schuhle"));
    QCOMPARE(markedWords(editor), (QStringList{"Büher", "Fehlr", "Hausaufgabn"}));
    QVERIFY(!hasUnderline(editor.content()));
    // Without a checker all marks vanish and the text edit keeps Qt's default context menu policy.
    editor.setSpellChecker(nullptr);
    QCOMPARE(markedWords(editor), QStringList());
    QCOMPARE(editor.textEdit()->contextMenuPolicy(), Qt::DefaultContextMenu);
}

void TestSpelling::contextMenuOffersSuggestionsAndTheEditCommands()
{
    UserFiles files;
    const auto checker = files.open();
    KVRichTextEditor editor;
    // Sized and shown so that cursorRect yields real coordinates for the menu event.
    editor.resize(800, 400);
    editor.show();
    editor.setSpellChecker(checker.get());
    editor.setContent(QStringLiteral("Die Schuhle liegt am Fluss."));

    // The menu starts with at most eight suggestions, in the checker's order.
    const QStringList suggestions = checker->suggestions(QStringLiteral("Schuhle")).mid(0, 8);
    QVERIFY(suggestions.contains(QStringLiteral("Schule")));
    const QStringList common{"Rückgängig", "Ausschneiden", "Kopieren", "Einfügen", "Alles Markieren", "-",
                             "Rechtschreibprüfung...", "Rechtschreibprüfung Einstellungen..."};
    const QStringList wordEntries{"-", "Zum Wörterbuch hinzufügen", "Ignorieren", "-"};
    // Position 6 lies inside "Schuhle", which starts at 4 after "Die "; choosing a suggestion
    // replaces the word and marks the editor modified.
    QCOMPARE(useContextMenu(editor, 6, QStringLiteral("Schule")), suggestions + wordEntries + common);
    QCOMPARE(editor.textEdit()->toPlainText(), QStringLiteral("Die Schule liegt am Fluss."));
    QVERIFY(editor.isModified());

    // Over a correct word only the common part; each edit command marks the text changed.
    editor.setModified(false);
    // Position 1 lies inside "Die", a correct word, so no suggestions or word entries appear.
    QCOMPARE(useContextMenu(editor, 1, QStringLiteral("Alles Markieren")), common);
    QVERIFY(editor.isModified());
    QVERIFY(editor.textEdit()->textCursor().hasSelection());

    editor.setContent(QStringLiteral("Jonte liest."));
    // Position 2 lies inside "Jonte"; adding saves the list, so a new checker knows the word and
    // the mark disappears at once.
    useContextMenu(editor, 2, QStringLiteral("Zum Wörterbuch hinzufügen"));
    QVERIFY(files.open()->isCorrect(QStringLiteral("Jonte")));
    QCOMPARE(markedWords(editor), QStringList());
}

void TestSpelling::dialogChangesWordsAndChangesAll()
{
    UserFiles files;
    const auto checker = files.open();
    KVRichTextEditor editor;
    editor.setSpellChecker(checker.get());
    const QString original = QStringLiteral("Die Schuhle ist weit.\r\nEr liest Büher in der Schuhle.");
    editor.insertText(original);
    // Reset so that the later check proves the dialog's replacements mark the text changed.
    editor.setModified(false);

    TKVPromptScope prompts;
    QStringList seen;
    // The callback drives the whole dialog once it is shown; Run returns only after the dialog has
    // closed, so seen is complete afterwards.
    WhenShown([&seen](QDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Rechtschreibprüfung"));
        auto *dialogOf = static_cast<TfrmRechtschreibung *>(dialog);
        seen.append(dialogOf->CurrentWord());
        QVERIFY(child<QTextBrowser>(dialog, "edKontext")->toPlainText().contains(QStringLiteral("Die Schuhle ist weit.")));
        QVERIFY(child<QListWidget>(dialog, "lbVorschlaege")->findItems(QStringLiteral("Schule"), Qt::MatchExactly).size() == 1);
        child<QLineEdit>(dialog, "edErsatz")->setText(QStringLiteral("Schule"));
        // "Alle ändern" replaces both places of "Schuhle", so the dialog moves straight on to
        // "Büher" and never stops at the second one.
        click(dialog, "btAlleAendern");
        seen.append(dialogOf->CurrentWord());
        QCOMPARE(child<QLineEdit>(dialog, "edErsatz")->text(), QStringLiteral("Bücher")); // the first suggestion
        // After the last error the dialog hides itself and Run reports the end in one prompt.
        click(dialog, "btAendern");
        QVERIFY(!dialog->isVisible());
    });
    TfrmRechtschreibung::Run(editor.textEdit(), *checker);
    QCOMPARE(seen, (QStringList{"Schuhle", "Büher"}));
    // The CRLF of the inserted text appears as a plain line break in toPlainText.
    QCOMPARE(editor.textEdit()->toPlainText(), QStringLiteral("Die Schule ist weit.\nEr liest Bücher in der Schule."));
    QVERIFY(editor.isModified());
    QCOMPARE(prompts->shown().size(), 1);
    QCOMPARE(prompts->shown()[0].text, QStringLiteral("Die Rechtschreibprüfung ist abgeschlossen."));

    // Each change is one step of undo; "Alle ändern" is one step for all places.
    editor.textEdit()->undo();
    QCOMPARE(editor.textEdit()->toPlainText(), QStringLiteral("Die Schule ist weit.\nEr liest Büher in der Schule."));
    editor.textEdit()->undo();
    QCOMPARE(editor.textEdit()->toPlainText(), QStringLiteral("Die Schuhle ist weit.\nEr liest Büher in der Schuhle."));
}

void TestSpelling::dialogIgnoresAndAddsWords()
{
    UserFiles files;
    const auto checker = files.open();
    QTextEdit edit;
    // Each error occurs twice, so single and all-place ignoring can be told apart.
    edit.setPlainText(QStringLiteral("Schuhle Fehlr Schuhle Fehlr Jonte Büher"));

    TKVPromptScope prompts;
    QStringList seen;
    WhenShown([&seen](QDialog *dialog) {
        auto *dialogOf = static_cast<TfrmRechtschreibung *>(dialog);
        const auto step = [&](const char *button) {
            seen.append(dialogOf->CurrentWord());
            click(dialog, button);
        };
        step("btIgnorieren");      // the first "Schuhle" only
        step("btAlleIgnorieren");  // every "Fehlr"
        step("btIgnorieren");      // the second "Schuhle"
        step("btHinzufuegen");     // "Jonte"
        step("btSchliessen");      // at "Büher"
    });
    TfrmRechtschreibung::Run(&edit, *checker);
    QCOMPARE(seen, (QStringList{"Schuhle", "Fehlr", "Schuhle", "Jonte", "Büher"}));
    QCOMPARE(prompts->shown().size(), 0); // closed before the end: nothing to report
    // The same checker still accepts "Fehlr" and "Jonte", but both "Schuhle" are marked again: a
    // single ignore holds only for that place in the dialog.
    QCOMPARE(misspeltWords(*checker, edit.toPlainText()), (QStringList{"Schuhle", "Schuhle", "Büher"}));
    // A new checker knows only the added word; "Alle ignorieren" did not reach the files.
    QCOMPARE(misspeltWords(*files.open(), edit.toPlainText()), (QStringList{"Schuhle", "Fehlr", "Schuhle", "Fehlr", "Büher"}));
    // Ignoring and adding words change no text.
    QVERIFY(!edit.document()->isModified());

    // A text without errors: the end is reported without the dialog.
    edit.setPlainText(QStringLiteral("Alles ist richtig."));
    TfrmRechtschreibung::Run(&edit, *checker);
    QCOMPARE(prompts->shown().size(), 1);
    QCOMPARE(prompts->shown()[0].text, QStringLiteral("Die Rechtschreibprüfung ist abgeschlossen."));
}

void TestSpelling::settingsDialogEditsOptionsAndWordList()
{
    UserFiles files;
    const auto checker = files.open();
    // Replaces the word list and saves it, giving the dialog two entries to start from.
    checker->setUserWords({QStringLiteral("Jonte"), QStringLiteral("Lüttje")});
    KVRichTextEditor editor;
    editor.resize(800, 400);
    editor.show();
    editor.setSpellChecker(checker.get());
    // "HS" is not marked yet, since capitals are ignored until the dialog changes that.
    editor.setContent(QStringLiteral("Die HS liegt nah."));

    // The same script runs both times; confirm chooses OK or Cancel at the end.
    const auto edit = [](bool confirm) {
        WhenShown([confirm](QDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Rechtschreibprüfung Einstellungen"));
            auto *capitals = child<QCheckBox>(dialog, "cbGrossbuchstaben");
            QCOMPARE(capitals->text(), QStringLiteral("Wörter in Großbuchstaben ignorieren"));
            QCOMPARE(child<QCheckBox>(dialog, "cbZiffern")->text(), QStringLiteral("Wörter mit Ziffern ignorieren"));
            capitals->setChecked(false);
            auto *word = child<QLineEdit>(dialog, "edWort");
            auto *add = child<QPushButton>(dialog, "btHinzufuegen");
            // A text with a space is no single word, so adding stays disabled.
            word->setText(QStringLiteral("zwei Wörter"));
            QVERIFY(!add->isEnabled());
            word->setText(QStringLiteral("Jonte"));
            QVERIFY(!add->isEnabled()); // already in the list
            word->setText(QStringLiteral("Schnöpsel"));
            add->click();
            auto *list = child<QListWidget>(dialog, "lbWoerter");
            // value(0) would give a null pointer if "Lüttje" were not in the list.
            list->findItems(QStringLiteral("Lüttje"), Qt::MatchExactly).value(0)->setSelected(true);
            click(dialog, "btEntfernen");
            click(dialog, confirm ? "btOK" : "btAbbrechen");
        });
    };
    // Cancel must discard every change made in the dialog: the option and the list stay as they
    // were.
    edit(false);
    useContextMenu(editor, 1, QStringLiteral("Rechtschreibprüfung Einstellungen..."));
    QVERIFY(checker->options().ignoreCapitals);
    QCOMPARE(checker->userWords(), (QStringList{"Jonte", "Lüttje"}));

    // OK applies at once: capitals are checked, so "HS" is marked now, and the list is saved for
    // the next checker.
    edit(true);
    useContextMenu(editor, 1, QStringLiteral("Rechtschreibprüfung Einstellungen..."));
    QVERIFY(!checker->options().ignoreCapitals);
    QCOMPARE(markedWords(editor), QStringList{"HS"});
    const auto restarted = files.open();
    QVERIFY(!restarted->options().ignoreCapitals);
    // The new word is appended, the removed one is gone, and the remaining order is kept.
    QCOMPARE(restarted->userWords(), (QStringList{"Jonte", "Schnöpsel"}));
}

// QTEST_MAIN creates the application object the widgets need; the moc include supplies the slots'
// meta-data.
QTEST_MAIN(TestSpelling)
#include "tst_spelling.moc"
