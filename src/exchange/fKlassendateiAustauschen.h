#pragma once
// Class files: save the pupils of one class with the school data, text
// modules and forms into a class file (A), or read one (B).

#include <QDialog>


class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TdmData;
class TKVProgressPanel;

class TfrmKlassendateiAustauschen : public QDialog
{
    Q_OBJECT
public:
    static bool Execute(TdmData &data, QWidget *parent = nullptr);
    ~TfrmKlassendateiAustauschen() override;

private:
    TfrmKlassendateiAustauschen(TdmData &data, QWidget *parent);
    void fillSchoolYears();
    void schoolYearChosen();
    void classChosen();
    void exportClassFile();
    void importClassFile();
    void setBusy(bool busy);

    TdmData &m_data;
    QComboBox *cbSchuljahr = nullptr;
    QComboBox *cbKlasse = nullptr;
    QLabel *lbCount = nullptr;
    QPushButton *btSave = nullptr;
    QPushButton *btOpen = nullptr;
    QCheckBox *cbSchueler = nullptr;
    QCheckBox *cbSchuldaten = nullptr;
    QCheckBox *cbTextbau = nullptr;
    QCheckBox *cbFormulare = nullptr;
    QPushButton *btnOK = nullptr;
    TKVProgressPanel *m_progress = nullptr;
};
