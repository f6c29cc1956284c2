#pragma once
// Pupils from a school of a sibling program: the report-card programs
// "KVS Duzudizoruda" 5 to 7 (with grades and absence days of the report
// cards 3.1 to 4.2 if wanted) and the pupil-file program "KVS Voverarerede".
// One dialog for all of them; the program decides texts and choices.

#include "exchange/KVSiblingSource.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class TdmData;
class TKVProgressPanel;

class TfrmImportSZeugnis : public QDialog
{
    Q_OBJECT
public:
    static void Execute(const TKVSiblingProgram &program, TdmData &data, QWidget *parent = nullptr);
    ~TfrmImportSZeugnis() override;

private:
    TfrmImportSZeugnis(const TKVSiblingProgram &program, TdmData &data, QWidget *parent);
    void fillSchoolList();
    void schoolChosen();
    void chooseDataFolder();
    void showDataFolder();
    void showHelp();
    void importPupils();

    const TKVSiblingProgram &m_program;
    TdmData &m_data;
    QString m_dataFolder;
    QString m_schoolFolder;
    QListWidget *tvSchulen = nullptr;
    QComboBox *cbSchuljahr = nullptr;
    QComboBox *cbStufe = nullptr;
    QLineEdit *eDBKennwort = nullptr;
    QCheckBox *cbHalbjahre[4] = {};
    QCheckBox *cbAVSVImport = nullptr;
    QPushButton *btImport = nullptr;
    QPushButton *btOK = nullptr;
    TKVProgressPanel *m_progress = nullptr;
};
