#pragma once
// Draws the grids of the entry windows: the heading row and column on the
// button face in Arial 9, the other cells white in Arial 10 and centred, the
// first column left-aligned with a small indent, bold rows, a 3-pixel bar
// below marked rows, a diagonal through the corner cell, and values that do
// not belong in their row in red on a pale red ground. Its editor hands
// every typed character to the model at once and turns a typed "." into ","
// (grades such as 2,5 are read in the German number format).

#include <QStyledItemDelegate>

class TKVGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The editor leaves a row's bar visible.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private slots:
    void commitTypedText();
};
