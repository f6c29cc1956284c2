#pragma once
// "Tabulator": the tab stops of the selected paragraphs (positions in cm;
// left, right, centred, or decimal on ","); one undo step.

#include <QDialog>
#include <QTextOption>

class KVDocumentEditor;
class QComboBox;
class QDoubleSpinBox;
class QListWidget;

class TfrmWPTabulator : public QDialog
{
    Q_OBJECT
public:
    // Tab positions in twips.
    TfrmWPTabulator(const QList<QTextOption::Tab> &tabs, QWidget *parent = nullptr);

    QList<QTextOption::Tab> Tabs() const { return m_tabs; }
    void Setzen();
    void Loeschen();

    static bool Execute(KVDocumentEditor &editor, QWidget *parent = nullptr);

private:
    void showTabs();

    QList<QTextOption::Tab> m_tabs;
    QListWidget *lbTabs = nullptr;
    QDoubleSpinBox *sePosition = nullptr;
    QComboBox *cbArt = nullptr;
};
