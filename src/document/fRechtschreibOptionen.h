#pragma once
// "Rechtschreibprüfung Einstellungen": what the checker ignores and the
// user's own word list. Nothing changes before OK.

#include <QDialog>

class KVSpellChecker;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class TfrmRechtschreibOptionen : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmRechtschreibOptionen(KVSpellChecker &checker, QWidget *parent = nullptr);

    void accept() override;

private:
    QStringList listedWords() const;
    void addWord();
    void updateButtons();

    KVSpellChecker &m_checker;
    QCheckBox *cbGrossbuchstaben = nullptr;
    QCheckBox *cbZiffern = nullptr;
    QListWidget *lbWoerter = nullptr;
    QLineEdit *edWort = nullptr;
    QPushButton *btHinzufuegen = nullptr;
    QPushButton *btEntfernen = nullptr;
};
