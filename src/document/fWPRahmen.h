#pragma once
// "Rahmen und Schattierung": the line below the selected paragraphs and their
// shading, or, in a table, the borders and shading of the selected cells;
// one undo step.

#include <QDialog>

class KVDocumentEditor;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

class TfrmWPRahmen : public QDialog
{
    Q_OBJECT
public:
    // inTable: the borders are those of table cells.
    TfrmWPRahmen(bool inTable, qreal lineTwips, const QColor &shading, QWidget *parent = nullptr);

    qreal LineTwips() const;
    QColor Shading() const; // invalid: none

    static bool Execute(KVDocumentEditor &editor, QWidget *parent = nullptr);

private:
    QDoubleSpinBox *seLinie = nullptr;
    QComboBox *cbSchattierung = nullptr;
};
