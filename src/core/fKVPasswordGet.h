#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;

// The prompt for a school's database password; it stays above every window.
class TfrmKVPasswordGet : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmKVPasswordGet(QWidget *parent = nullptr);
    // The entry after "&OK", empty otherwise.
    QString Execute(const QString &caption, const QString &title, const QString &database);

private:
    QLabel *lbTitel;
    QLabel *lbProgramm;
    QLabel *lbDatenbank;
    QLineEdit *edPassword;
};
