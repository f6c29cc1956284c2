/*
 * Creates a label owned by the parent, bold and 1.2 times its inherited point size.
 */
#include "core/widgets/KVHeadingLabel.h"

#include <QFont>
#include <QLabel>

QLabel *NewHeadingLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    label->setFont(font);
    return label;
}
