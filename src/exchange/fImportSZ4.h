#pragma once
// Pupils with their grades and absence days from an old report-card file of
// "RizavUDUDADU 4" ("*.z34"), into the chosen school year.

#include <QDialog>


class QComboBox;
class QPushButton;
class TdmData;
class TKVProgressPanel;

class TfrmImportSZ4 : public QDialog
{
    Q_OBJECT
public:
    static void Execute(TdmData &data, QWidget *parent = nullptr);
    ~TfrmImportSZ4() override;

private:
    TfrmImportSZ4(TdmData &data, QWidget *parent);
    void importFile();

    TdmData &m_data;
    QComboBox *cbSchuljahr = nullptr;
    QPushButton *btImportieren = nullptr;
    QPushButton *btFertig = nullptr;
    TKVProgressPanel *m_progress = nullptr;
};
