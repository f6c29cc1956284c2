#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;

// The prompt for the administrator and the program password: one masked
// field and "&OK"; closing the window counts as cancel.
class TfrmKVGetKennwort : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmKVGetKennwort(QWidget *parent = nullptr);
    // The entry after "&OK", empty otherwise. An empty text keeps the designed explanation.
    QString Execute(const QString &title, const QString &text = {});

private:
    QLabel *lbTitel;
    QLabel *lbInfo;
    QLineEdit *ePW;
};
