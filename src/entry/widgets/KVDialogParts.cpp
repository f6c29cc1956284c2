#include "entry/widgets/KVDialogParts.h"

#include <QComboBox>
#include <QLabel>

QLabel *NewHeading(const QString &text, QWidget *parent)
{
    auto *heading = new QLabel(text, parent);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    heading->setFont(font);
    return heading;
}

void FillChoices(QComboBox *box, const QString &first, const QStringList &items)
{
    box->clear();
    box->addItem(first);
    box->addItems(items);
    box->setCurrentIndex(0);
}
