#pragma once
// Pupils from a dBase table ("Adressen.dbf" of Sibank and the like), with the
// pupils' photos from Sibank's picture folder if wanted.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TdmData;
class TKVProgressPanel;

class TfrmImportData : public QDialog
{
    Q_OBJECT
public:
    static void Execute(TdmData &data, QWidget *parent = nullptr);
    ~TfrmImportData() override;

private:
    TfrmImportData(TdmData &data, QWidget *parent);
    void chooseFile();
    void choosePictureFolder();
    void importDbase();

    TdmData &m_data;
    QString m_fileName;
    QString m_startFolder;
    QString m_pictureFolder;
    QLabel *lbDatei = nullptr;
    QComboBox *cbSchuljahr = nullptr;
    QComboBox *cbKlasse = nullptr;
    QCheckBox *cbFotos = nullptr;
    QPushButton *btEinlesen = nullptr;
    QPushButton *btSchliessen = nullptr;
    TKVProgressPanel *m_progress = nullptr;
};
