#pragma once
// Renames an area: old name from the area list, new name typed.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TfrmBereichRename : public QDialog
{
    Q_OBJECT
public:
    TfrmBereichRename(const QStringList &areas, const QString &preset, QWidget *parent = nullptr);

    QString OldName() const;
    QString NewName() const;

private:
    void updateRunButton();

    QComboBox *cbAlt = nullptr;
    QLineEdit *edNeu = nullptr;
    QPushButton *btAusfuehren = nullptr;
};
