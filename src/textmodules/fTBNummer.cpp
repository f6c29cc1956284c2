/*
 * Asks for one code or several codes joined by "+". A key filter turns any separator key into "+",
 * and Enter, once joined, also accepts. EnterCodes returns the typed expression together with its
 * expanded text from the collection, or an empty choice when cancelled.
 */
#include "textmodules/fTBNummer.h"

#include "core/widgets/KVProgramIcon.h"
#include "textmodules/KVTBCodes.h"
#include "textmodules/KVTextbau.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTBNummer::TfrmTBNummer(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTBNummer"));
    setWindowTitle(QStringLiteral("Textbaustein einfügen"));
    setWindowIcon(ProgramIcon());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Bitte Textbaustein-Kürzel eingeben"), this));
    layout->addWidget(new QLabel(QStringLiteral("(mehrere Textbausteine durch \"+\"  verbinden)"), this));
    edKuerzel = new QLineEdit(this);
    edKuerzel->setObjectName(QStringLiteral("edKuerzel"));
    edKuerzel->installEventFilter(this);
    layout->addWidget(edKuerzel);

    auto *buttons = new QHBoxLayout;
    btOK = new QPushButton(QStringLiteral("&OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    auto *btAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btAbbrechen->setObjectName(QStringLiteral("btAbbrechen"));
    for (QPushButton *button : {btOK, btAbbrechen})
        button->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btAbbrechen);
    layout->addLayout(buttons);

    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    // OK stays enabled exactly while the entry is not empty.
    connect(edKuerzel, &QLineEdit::textChanged, this, [this](const QString &text) { btOK->setEnabled(!text.isEmpty()); });
    btOK->setEnabled(false);
    setMinimumWidth(320);
}

QString TfrmTBNummer::Codes() const
{
    return edKuerzel->text();
}

bool TfrmTBNummer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != edKuerzel || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Enter is stood for by "\r", so IsCodeSeparator decides whether Enter counts as a separator
    // like the other keys.
    const QString typed = enter ? QStringLiteral("\r") : key->text();
    // Keys without exactly one character of text, such as arrows, and non-separators pass on to
    // normal handling.
    if (typed.size() != 1 || !IsCodeSeparator(typed[0]))
        return QDialog::eventFilter(watched, event);
    // An empty entry stays empty: there is nothing to join or to insert.
    if (edKuerzel->text().isEmpty())
        return true;
    // Whatever separator key was pressed, "+" is inserted instead of it; e.g. "AV2" followed by a
    // separator key reads "AV2+".
    edKuerzel->insert(QStringLiteral("+"));
    // After the insert the entry is non-empty, so OK is enabled and Enter accepts with the "+"
    // already appended.
    if (enter && btOK->isEnabled())
        accept();
    return true;
}

TKVTBChoice EnterCodes(const TKVTextbausteine &collection, QWidget *parent)
{
    TfrmTBNummer entry(parent);
    if (entry.exec() != QDialog::Accepted)
        return {};
    // The typed expression is returned as it is, beside its expansion with the current placeholder
    // sources.
    return {entry.Codes(), collection.ExpandCodes(entry.Codes())};
}
