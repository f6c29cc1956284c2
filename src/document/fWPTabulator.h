#pragma once
// "Tabulator": the tab stops of the selected paragraphs (positions in cm;
// left, right, centred, or decimal on ","; each with its fill character);
// one undo step.

#include "document/KVTabStop.h"

#include <QDialog>

class KVDocumentEditor;
class QComboBox;
class QDoubleSpinBox;
class QListWidget;

class TfrmWPTabulator : public QDialog
{
    Q_OBJECT
public:
    TfrmWPTabulator(const QList<KVTabStop> &tabs, QWidget *parent = nullptr);

    QList<KVTabStop> Tabs() const { return m_tabs; }
    void Setzen();
    void Loeschen();

    static bool Execute(KVDocumentEditor &editor, QWidget *parent = nullptr);

private:
    void showTabs();

    QList<KVTabStop> m_tabs;
    QListWidget *lbTabs = nullptr;
    QDoubleSpinBox *sePosition = nullptr;
    QComboBox *cbArt = nullptr;
    QComboBox *cbFuellzeichen = nullptr;
};
