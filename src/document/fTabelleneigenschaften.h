#pragma once
// "Tabelleneigenschaften": width of the table, height of the row and width
// and vertical alignment of the cell at the cursor (of the selected cells).
// Only what the user changed is written, as one undo step.

#include "document/KVTableProperties.h"

#include <QDialog>

class KVDocumentEditor;
class QComboBox;
class QDoubleSpinBox;

class TfrmTabelleneigenschaften : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTabelleneigenschaften(const KVTableProperties &shown, QWidget *parent = nullptr);

    // The values as the dialog shows them now.
    KVTableProperties Values() const;

    static bool Execute(KVDocumentEditor &editor, QWidget *parent = nullptr);

private:
    QDoubleSpinBox *seTabelleBreite = nullptr;
    QDoubleSpinBox *seZeileHoehe = nullptr;
    QComboBox *cbZeileHoehe = nullptr;
    QDoubleSpinBox *seZelleBreite = nullptr;
    QComboBox *cbAusrichtung = nullptr;
};
