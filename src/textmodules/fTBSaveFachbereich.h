#pragma once
// The export dialog: which area and level to export, and into which file.

#include <QDialog>

class QComboBox;
class TKVTextbausteine;

class TfrmTBSaveFachbereich : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTBSaveFachbereich(const TKVTextbausteine &collection, QWidget *parent = nullptr);

    // The chosen area, "<alle>" for all.
    QString Area() const;
    // The chosen level, 0 for all.
    int Level() const;
    QString FileName() const { return m_fileName; }

private:
    void chooseFile();

    QComboBox *cbFachbereich = nullptr;
    QComboBox *cbWertungsstufe = nullptr;
    QString m_fileName;
};
