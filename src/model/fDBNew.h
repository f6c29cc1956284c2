#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;
class TdmData;

// Asks for the name of a new school database.
class TfrmDBNew : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDBNew(const QString &proposal, QWidget *parent = nullptr);
    QString SchoolName() const;

private:
    QLineEdit *edName;
    QPushButton *btOK;
};

// The new-school dialog and the creation of its folder and table. The
// school is not opened here; a cancelled dialog reopens the current school.
// On success createdName receives the new school's name.
bool CreateSchool(TdmData &data, const QString &proposal, QString *createdName = nullptr, QWidget *parent = nullptr);
