/*
 * Small builders for the dialogs: each creates a widget or layout with its parent, object name and
 * focus or default behaviour already set, and returns it for the caller to place. AskToSavePupil
 * wraps the label in a German save question and passes it to AskToSave together with the product
 * name.
 */
#include "entry/widgets/KVDialogParts.h"

#include "core/KVProg.h"
#include "core/KVPrompt.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

QLabel *NewHeading(const QString &text, QWidget *parent)
{
    auto *heading = new QLabel(text, parent);
    QFont font = heading->font();
    font.setBold(true);
    // The size scales the inherited font, so 9 pt becomes 12.6 pt.
    font.setPointSizeF(font.pointSizeF() * 1.4);
    heading->setFont(font);
    return heading;
}

void FillChoices(QComboBox *box, const QString &first, const QStringList &items)
{
    box->clear();
    box->addItem(first);
    box->addItems(items);
    // Clearing and refilling leaves index 0 selected, even when items is empty.
    box->setCurrentIndex(0);
}

QPushButton *NewButton(const char *name, const QString &caption, const QString &hint, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setAutoDefault(false);
    return button;
}

QToolButton *NewToolButton(const char *name, const QString &caption, const QString &hint, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolTip(hint);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QPushButton *NewDefaultButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setDefault(true);
    return button;
}

QHBoxLayout *NewButtonRow(const QList<QPushButton *> &right, QPushButton *left)
{
    // The layout has no parent: it belongs to whatever layout or widget the caller adds it to.
    auto *row = new QHBoxLayout;
    if (left)
        row->addWidget(left);
    // The stretch pushes the right-hand group to the far edge; without a left button, the stretch
    // alone comes before them.
    row->addStretch();
    for (QPushButton *button : right)
        row->addWidget(button);
    return row;
}

TKVSaveChoice AskToSavePupil(const QString &label)
{
    // The label is placed between the two halves of the German sentence.
    return AskToSave(QStringLiteral("Möchten Sie die Daten für ") + label + QStringLiteral(" speichern?"), KVProg().ProductName);
}
