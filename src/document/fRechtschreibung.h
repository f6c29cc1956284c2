#pragma once
// "Rechtschreibprüfung": walks through the whole text of an editor from its
// start and stops at every misspelt word, showing it in its paragraph with the
// dictionary's suggestions. Changes are edits of the text like typing: they
// can be undone and they make the text changed.

#include <QDialog>
#include <QTextCursor>

class KVSpellChecker;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;
class QTextEdit;

class TfrmRechtschreibung : public QDialog
{
    Q_OBJECT

public:
    TfrmRechtschreibung(QTextEdit *edit, KVSpellChecker &checker, QWidget *parent = nullptr);

    // Checks the whole text and says when the end was reached (not when the
    // user closed the dialog before).
    static void Run(QTextEdit *edit, KVSpellChecker &checker, QWidget *parent = nullptr);

    // The misspelt word shown; empty when the text has none (left).
    QString CurrentWord() const;

private:
    bool findNext(int from);
    void showWord();
    void continueAt(int position);
    void change();
    void changeAll();
    void ignoreAll();
    void addWord();

    QTextEdit *m_edit;
    KVSpellChecker &m_checker;
    QTextCursor m_word; // the misspelt word selected; follows the edits of the text
    QTextBrowser *edKontext = nullptr;
    QLineEdit *edErsatz = nullptr;
    QListWidget *lbVorschlaege = nullptr;
};
