#pragma once
// Marks the misspelt words of a text document with a red wavy underline while
// it is edited. Only the paragraph that changed is checked again, and the
// checker's cache answers for the words that stayed, so a keystroke costs
// little even in long texts. The marks are no part of the text: they are
// neither saved nor do they make the text changed.

#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class KVSpellChecker;

class KVSpellHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    KVSpellHighlighter(QTextDocument *document, KVSpellChecker *checker);

protected:
    void highlightBlock(const QString &text) override;

private:
    QPointer<KVSpellChecker> m_checker;
    QTextCharFormat m_mark;
};
