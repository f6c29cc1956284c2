/*
 * Runs an interactive spell check over a QTextEdit. Run returns with a warning when the checker
 * has no dictionary; otherwise it builds the dialog, whose constructor already searches from
 * position 0. findNext walks the blocks with the checker's misspelt ranges and keeps the hit in
 * m_word, and showWord selects it in the editor and fills the context view and the suggestions.
 * Every button acts on m_word and then calls continueAt, which shows the next word or calls
 * accept. Close and Escape reject instead, so Accepted means the end of the text was reached.
 */
#include "document/fRechtschreibung.h"

#include "core/KVPrompt.h"
#include "core/widgets/KVProgramIcon.h"
#include "document/KVSpellChecker.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Rechtschreibprüfung");
// Characters of the paragraph shown on either side of the word.
constexpr int kContext = 120;

// Each character is replaced by one space, so the length stays the same and the offsets showWord
// computes from block positions still index this string.
QString plainParagraph(QString text)
{
    text.replace(QChar::LineSeparator, QLatin1Char(' '));
    text.replace(QChar::ObjectReplacementCharacter, QLatin1Char(' '));
    return text;
}

} // namespace

TfrmRechtschreibung::TfrmRechtschreibung(QTextEdit *edit, KVSpellChecker &checker, QWidget *parent)
    : QDialog(parent)
    , m_edit(edit)
    , m_checker(checker)
{
    setObjectName(QStringLiteral("frmRechtschreibung"));
    setWindowTitle(kTitle);
    setWindowIcon(ProgramIcon());

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Nicht im Wörterbuch:"), this), 0, 0);
    edKontext = new QTextBrowser(this);
    edKontext->setObjectName(QStringLiteral("edKontext"));
    // The context box is capped at six lines of the dialog's font.
    edKontext->setMaximumHeight(fontMetrics().lineSpacing() * 6);
    grid->addWidget(edKontext, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Ändern in:"), this), 2, 0);
    edErsatz = new QLineEdit(this);
    edErsatz->setObjectName(QStringLiteral("edErsatz"));
    grid->addWidget(edErsatz, 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("Vorschläge:"), this), 4, 0);
    lbVorschlaege = new QListWidget(this);
    lbVorschlaege->setObjectName(QStringLiteral("lbVorschlaege"));
    grid->addWidget(lbVorschlaege, 5, 0);

    auto *buttons = new QVBoxLayout;
    const auto button = [this, buttons](const char *name, const QString &caption) {
        auto *pushButton = new QPushButton(caption, this);
        pushButton->setObjectName(QString::fromLatin1(name));
        // Auto-default is off so that Enter pressed in edErsatz triggers only btAendern, which is
        // made the explicit default below.
        pushButton->setAutoDefault(false);
        buttons->addWidget(pushButton);
        return pushButton;
    };
    QPushButton *btAendern = button("btAendern", QStringLiteral("Ändern"));
    QPushButton *btAlleAendern = button("btAlleAendern", QStringLiteral("Alle ändern"));
    QPushButton *btIgnorieren = button("btIgnorieren", QStringLiteral("Ignorieren"));
    QPushButton *btAlleIgnorieren = button("btAlleIgnorieren", QStringLiteral("Alle ignorieren"));
    QPushButton *btHinzufuegen = button("btHinzufuegen", QStringLiteral("Hinzufügen"));
    buttons->addStretch();
    QPushButton *btSchliessen = button("btSchliessen", QStringLiteral("Schließen"));
    grid->addLayout(buttons, 1, 1, 5, 1);
    btAendern->setDefault(true);
    // In a read-only editor only the changing actions are disabled; ignoring and adding words
    // still work.
    btAendern->setEnabled(!edit->isReadOnly());
    btAlleAendern->setEnabled(!edit->isReadOnly());

    connect(btAendern, &QPushButton::clicked, this, &TfrmRechtschreibung::change);
    connect(btAlleAendern, &QPushButton::clicked, this, &TfrmRechtschreibung::changeAll);
    // Ignoring resumes at the word's end, so the same occurrence is not found again.
    connect(btIgnorieren, &QPushButton::clicked, this, [this] { continueAt(m_word.selectionEnd()); });
    connect(btAlleIgnorieren, &QPushButton::clicked, this, &TfrmRechtschreibung::ignoreAll);
    connect(btHinzufuegen, &QPushButton::clicked, this, &TfrmRechtschreibung::addWord);
    connect(btSchliessen, &QPushButton::clicked, this, &QDialog::reject);
    connect(lbVorschlaege, &QListWidget::currentTextChanged, edErsatz, &QLineEdit::setText);
    // Double-click changes the word only when the editor is editable, matching the disabled change
    // buttons.
    if (!edit->isReadOnly())
        connect(lbVorschlaege, &QListWidget::itemDoubleClicked, this, &TfrmRechtschreibung::change);

    // The search runs before exec so that Run can test CurrentWord; when nothing is found, no word
    // is shown and the dialog is never opened.
    if (findNext(0))
        showWord();
}

void TfrmRechtschreibung::Run(QTextEdit *edit, KVSpellChecker &checker, QWidget *parent)
{
    if (!checker.isAvailable()) {
        KVPrompt().message(QStringLiteral("Das deutsche Wörterbuch für die Rechtschreibprüfung wurde nicht gefunden."),
                           kTitle, TKVPromptIcon::Warning);
        return;
    }
    TfrmRechtschreibung dialog(edit, checker, parent);
    // If the text has no misspelt word, the end message comes without showing the dialog.
    // Otherwise it comes only when exec returns Accepted, which only continueAt produces; closing
    // early gives Rejected and no message.
    if (dialog.CurrentWord().isEmpty() || dialog.exec() == QDialog::Accepted)
        KVPrompt().message(QStringLiteral("Die Rechtschreibprüfung ist abgeschlossen."), kTitle);
}

QString TfrmRechtschreibung::CurrentWord() const
{
    // After a failed findNext, m_word is a null cursor, so this is empty.
    return m_word.selectedText();
}

// Selects the next misspelt word that starts at or after the position.
bool TfrmRechtschreibung::findNext(int from)
{
    // findBlock(from) gives the block holding from, and offset is from's index inside it. Example:
    // from 105 in a block starting at 100 gives offset 5, so a range starting at 3 is skipped and
    // one at 5 is taken. In the next block, starting at 130, offset is -25 and every range passes.
    QTextDocument *document = m_edit->document();
    for (QTextBlock block = document->findBlock(from); block.isValid(); block = block.next()) {
        const int offset = from - block.position();
        for (const KVSpellRange &range : m_checker.misspelt(block.text())) {
            if (range.start < offset)
                continue;
            // The anchor is at the word's start and the position at its end, so selectionEnd() and
            // position() both give the end of the word.
            m_word = QTextCursor(document);
            m_word.setPosition(block.position() + range.start);
            m_word.setPosition(block.position() + range.start + range.length, QTextCursor::KeepAnchor);
            return true;
        }
    }
    // A null cursor marks that no misspelt word is left.
    m_word = QTextCursor();
    return false;
}

void TfrmRechtschreibung::showWord()
{
    // Putting the selection into the editor highlights the word there, and ensureCursorVisible
    // scrolls to it.
    m_edit->setTextCursor(m_word);
    m_edit->ensureCursorVisible();

    const QString paragraph = plainParagraph(m_word.block().text());
    // Example: a 6-character word at document position 300 in a block starting at 100 gives start
    // 200, length 6 and from 80. The view shows the 120 characters 80–199, the word, and up to 120
    // characters from index 206.
    const int start = m_word.selectionStart() - m_word.block().position();
    const int length = m_word.selectionEnd() - m_word.selectionStart();
    const int from = qMax(0, start - kContext);
    const QString before = paragraph.mid(from, start - from);
    const QString after = paragraph.mid(start + length, kContext);
    // Every piece is HTML-escaped so that characters such as < and & in the text show literally.
    edKontext->setHtml(before.toHtmlEscaped() + QStringLiteral("<b><font color=\"red\">")
                       + paragraph.mid(start, length).toHtmlEscaped() + QStringLiteral("</font></b>")
                       + after.toHtmlEscaped());

    const QStringList suggestions = m_checker.suggestions(CurrentWord());
    lbVorschlaege->clear();
    lbVorschlaege->addItems(suggestions);
    // Without suggestions the word itself is offered. Otherwise selecting row 0 emits
    // currentTextChanged, which fills edErsatz through the connection made in the constructor.
    if (suggestions.isEmpty())
        edErsatz->setText(CurrentWord());
    else
        lbVorschlaege->setCurrentRow(0);
    // Focus and selection let typing overwrite the offered replacement at once.
    edErsatz->setFocus();
    edErsatz->selectAll();
}

// Shows the next word from the position, or ends when there is none.
void TfrmRechtschreibung::continueAt(int position)
{
    if (findNext(position))
        showWord();
    else
        accept();
}

void TfrmRechtschreibung::change()
{
    // insertText replaces the selection and leaves m_word collapsed behind the new text, so the
    // search goes on after the replacement without checking it.
    m_word.insertText(edErsatz->text());
    continueAt(m_word.position());
}

// Every place where the word is marked, in one step that undo takes back at once.
void TfrmRechtschreibung::changeAll()
{
    // All misspelt ranges whose text exactly equals the word, case included, are collected as
    // document positions.
    const QString word = CurrentWord();
    QList<int> places;
    for (QTextBlock block = m_edit->document()->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        for (const KVSpellRange &range : m_checker.misspelt(text))
            if (QStringView(text).mid(range.start, range.length) == word)
                places.append(block.position() + range.start);
    }
    QTextCursor edit(m_edit->document());
    // The edit block makes all replacements one undo step.
    edit.beginEditBlock();
    // Replacing from the last place to the first keeps the earlier positions valid. Example: a
    // 4-letter word at 10 and 50 replaced by 6 letters; replacing at 10 first would move the
    // second occurrence to 52.
    for (auto place = places.crbegin(); place != places.crend(); ++place) {
        edit.setPosition(*place);
        edit.setPosition(*place + int(word.size()), QTextCursor::KeepAnchor);
        edit.insertText(edErsatz->text());
    }
    edit.endEditBlock();
    // m_word is a cursor on the same document, so its position has been adjusted by the
    // replacements above.
    continueAt(m_word.position());
}

void TfrmRechtschreibung::ignoreAll()
{
    // The word is handed to the checker for this session; the search resumes after it.
    m_checker.ignoreForSession(CurrentWord());
    continueAt(m_word.selectionEnd());
}

void TfrmRechtschreibung::addWord()
{
    m_checker.addToUserWords(CurrentWord());
    continueAt(m_word.selectionEnd());
}
