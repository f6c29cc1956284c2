/*
 * Edits a KVSpellChecker's two ignore options and its user words. The words are held as a working
 * copy in the list widget, and nothing reaches the checker before OK. accept then hands on only
 * the options or word list that differ. updateButtons enables Hinzufügen only for a storable word
 * not yet listed, and Entfernen only while something is selected. It runs after each edit of the
 * word, after each selection change and after a removal.
 */
#include "document/fRechtschreibOptionen.h"

#include "core/widgets/KVProgramIcon.h"
#include "document/KVSpellChecker.h"
#include "document/KVUserWordList.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmRechtschreibOptionen::TfrmRechtschreibOptionen(KVSpellChecker &checker, QWidget *parent)
    : QDialog(parent)
    , m_checker(checker)
{
    setObjectName(QStringLiteral("frmRechtschreibOptionen"));
    setWindowTitle(QStringLiteral("Rechtschreibprüfung Einstellungen"));
    setWindowIcon(ProgramIcon());

    auto *layout = new QVBoxLayout(this);
    cbGrossbuchstaben = new QCheckBox(QStringLiteral("Wörter in Großbuchstaben ignorieren"), this);
    cbGrossbuchstaben->setObjectName(QStringLiteral("cbGrossbuchstaben"));
    cbGrossbuchstaben->setChecked(checker.options().ignoreCapitals);
    layout->addWidget(cbGrossbuchstaben);
    cbZiffern = new QCheckBox(QStringLiteral("Wörter mit Ziffern ignorieren"), this);
    cbZiffern->setObjectName(QStringLiteral("cbZiffern"));
    cbZiffern->setChecked(checker.options().ignoreWithDigits);
    layout->addWidget(cbZiffern);

    auto *group = new QGroupBox(QStringLiteral(" Eigene Wörter "), this);
    auto *grid = new QGridLayout(group);
    edWort = new QLineEdit(group);
    edWort->setObjectName(QStringLiteral("edWort"));
    btHinzufuegen = new QPushButton(QStringLiteral("Hinzufügen"), group);
    btHinzufuegen->setObjectName(QStringLiteral("btHinzufuegen"));
    lbWoerter = new QListWidget(group);
    lbWoerter->setObjectName(QStringLiteral("lbWoerter"));
    // Several words can be selected and removed at once.
    lbWoerter->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbWoerter->addItems(checker.userWords());
    btEntfernen = new QPushButton(QStringLiteral("Entfernen"), group);
    btEntfernen->setObjectName(QStringLiteral("btEntfernen"));
    grid->addWidget(edWort, 0, 0);
    grid->addWidget(btHinzufuegen, 0, 1);
    grid->addWidget(lbWoerter, 1, 0);
    grid->addWidget(btEntfernen, 1, 1, Qt::AlignTop);
    layout->addWidget(group);

    auto *box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btOK"));
    box->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btAbbrechen"));
    layout->addWidget(box);

    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btHinzufuegen, &QPushButton::clicked, this, &TfrmRechtschreibOptionen::addWord);
    connect(edWort, &QLineEdit::returnPressed, this, &TfrmRechtschreibOptionen::addWord);
    // Deleting the items removes them from the list; updateButtons is then called directly.
    connect(btEntfernen, &QPushButton::clicked, this, [this] { qDeleteAll(lbWoerter->selectedItems()); updateButtons(); });
    connect(edWort, &QLineEdit::textChanged, this, &TfrmRechtschreibOptionen::updateButtons);
    connect(lbWoerter, &QListWidget::itemSelectionChanged, this, &TfrmRechtschreibOptionen::updateButtons);
    updateButtons();
}

QStringList TfrmRechtschreibOptionen::listedWords() const
{
    QStringList words;
    for (int row = 0; row < lbWoerter->count(); ++row)
        words.append(lbWoerter->item(row)->text());
    return words;
}

void TfrmRechtschreibOptionen::addWord()
{
    // Enter in the word field also lands here, so the button's state enforces the same rules for
    // both ways of adding a word.
    if (!btHinzufuegen->isEnabled())
        return;
    // The word is trimmed here in the same way updateButtons trims it before checking.
    lbWoerter->addItem(edWort->text().trimmed());
    lbWoerter->scrollToBottom();
    // Clearing the field fires textChanged, and the button is disabled again.
    edWort->clear();
}

void TfrmRechtschreibOptionen::updateButtons()
{
    const QString word = edWort->text().trimmed();
    // The duplicate check compares exact text against every listed word.
    btHinzufuegen->setEnabled(KVUserWordList::isStorable(word) && !listedWords().contains(word));
    btEntfernen->setEnabled(!lbWoerter->selectedItems().isEmpty());
}

void TfrmRechtschreibOptionen::accept()
{
    KVSpellOptions options;
    options.ignoreCapitals = cbGrossbuchstaben->isChecked();
    options.ignoreWithDigits = cbZiffern->isChecked();
    if (options != m_checker.options())
        m_checker.setOptions(options);
    // The comparison respects order, so the same words in a different order count as a change.
    if (listedWords() != m_checker.userWords())
        m_checker.setUserWords(listedWords());
    QDialog::accept();
}
