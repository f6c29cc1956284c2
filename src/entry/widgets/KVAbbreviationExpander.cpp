/*
 * Expands the word in front of the cursor of a text edit when a key that ends a word is pressed.
 * The filter sees the key press before the edit does and asks the replacement function about the
 * word. A non-empty result replaces the word, so the key then lands after it. The expander is a
 * child of the edit and is deleted with it.
 */
#include "entry/widgets/KVAbbreviationExpander.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace {

bool completesWord(const QKeyEvent &key)
{
    // Return, Enter and Tab always end a word.
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_Tab)
        return true;
    const QString text = key.text();
    // Otherwise the key must bring exactly one printable character that is neither a letter nor a
    // digit: a blank or "," ends a word, "a" or a multi-character text does not.
    return text.size() == 1 && text[0].isPrint() && !text[0].isLetterOrNumber();
}

} // namespace

TKVAbbreviationExpander::TKVAbbreviationExpander(QTextEdit *edit, Replacement replacement)
    : QObject(edit)
    , m_edit(edit)
    , m_replacement(std::move(replacement))
{
    edit->installEventFilter(this);
}

bool TKVAbbreviationExpander::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress && !m_edit->isReadOnly()
        && completesWord(*static_cast<QKeyEvent *>(event)))
        expandWordBeforeCursor();
    // The event is never consumed, so the key still reaches the edit after the expansion.
    return QObject::eventFilter(watched, event);
}

void TKVAbbreviationExpander::expandWordBeforeCursor()
{
    QTextCursor cursor = m_edit->textCursor();
    if (cursor.hasSelection())
        return;
    const QString text = cursor.block().text();
    const int end = cursor.positionInBlock();
    int start = end;
    // Walks back over letters and digits only: for the line "z.B. ca" with the cursor at 7, start
    // stops at 5 and the word is "ca".
    while (start > 0 && text[start - 1].isLetterOrNumber())
        --start;
    if (start == end)
        return;
    const QString replacement = m_replacement(text.mid(start, end - start));
    if (replacement.isEmpty())
        return;
    // Moving the position with KeepAnchor selects from the cursor back to the word's start, so
    // insertText replaces exactly the word.
    cursor.setPosition(cursor.block().position() + start, QTextCursor::KeepAnchor);
    cursor.insertText(replacement);
    // Hands the cursor back so that the edit's cursor sits right after the replacement.
    m_edit->setTextCursor(cursor);
}
