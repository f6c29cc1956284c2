#pragma once
#include <QStyledItemDelegate>

// Draws the editor's mark, a yellow star, at the right end of a marked text cell.
class TKVTBMarkDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
