#pragma once
// Replaces a word the user has just completed in a text edit: when a blank,
// a punctuation mark, Tab or Enter follows a word whose replacement is not
// empty, the word becomes the replacement before the key takes effect.

#include <QObject>
#include <QString>

#include <functional>

class QTextEdit;

class TKVAbbreviationExpander : public QObject
{
    Q_OBJECT
public:
    using Replacement = std::function<QString(const QString &word)>;

    TKVAbbreviationExpander(QTextEdit *edit, Replacement replacement);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void expandWordBeforeCursor();

    QTextEdit *m_edit;
    Replacement m_replacement;
};
