#pragma once
#include <QDialog>

class QPushButton;
class QTreeWidget;
class TdmData;

// Lists the school databases of the data folder; a school can be chosen or
// a new one created.
class TfrmDBSelect : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDBSelect(TdmData &data, QWidget *parent = nullptr);
    QString SelectedSchool() const;

private:
    void readList();
    void updateButtons();
    void newSchool();
    void explainDeletion();
    void showDataFolder();

    TdmData &m_data;
    QTreeWidget *tvSchulen;
    QPushButton *btOK;
};

// The selection dialog, then the chosen school is opened (a folder without a
// table becomes a new school first). Both dialogs open over `parent`.
void SelectSchool(TdmData &data, QWidget *parent);
