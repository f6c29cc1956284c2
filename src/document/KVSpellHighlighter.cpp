/*
 * Sets a red spell-check underline on the ranges the checker reports for each block Qt asks to
 * highlight, and asks Qt to highlight every block again whenever the checker signals a change.
 */
#include "document/KVSpellHighlighter.h"

#include "document/KVSpellChecker.h"

KVSpellHighlighter::KVSpellHighlighter(QTextDocument *document, KVSpellChecker *checker)
    : QSyntaxHighlighter(document)
    , m_checker(checker)
{
    m_mark.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    m_mark.setUnderlineColor(Qt::red);
    // Added words, ignored words and changed options change the marks everywhere.
    connect(checker, &KVSpellChecker::changed, this, &QSyntaxHighlighter::rehighlight);
}

void KVSpellHighlighter::highlightBlock(const QString &text)
{
    // The QPointer turns null once the checker is destroyed, and then blocks get no marks.
    if (!m_checker)
        return;
    for (const KVSpellRange &range : m_checker->misspelt(text))
        setFormat(range.start, range.length, m_mark);
}
