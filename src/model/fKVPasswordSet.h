#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;
class TdmData;

// Asks for a new password twice; "&OK" only while both entries agree.
class TKVPasswordSetFRM : public QDialog
{
    Q_OBJECT
public:
    explicit TKVPasswordSetFRM(QWidget *parent = nullptr);
    // True and the new password after "&OK".
    bool Execute(QString &password);

private:
    QLineEdit *edPassword;
    QLineEdit *edPassword2;
    QPushButton *btOK;
};

// When a school is current: asks for its new database password and, on
// "&OK", closes the school and encrypts, re-keys or decrypts its table.
void AskNewDatabasePassword(TdmData &data);
