#pragma once
// The dialog "Softwareupdates": explains the online update, shows the
// installed version and starts the update wizard.

#include <QDialog>

class QLabel;
class QPushButton;

class TfrmUpdates : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmUpdates(QWidget *parent = nullptr);

    // Shows the dialog; true when it was closed with " Schließen". A confirmed
    // restart after an update ends the program and starts it again.
    static bool Execute(QWidget *parent);

    QLabel *lbVersion = nullptr;
    QPushButton *btUpdate = nullptr;
    QPushButton *btClose = nullptr;

protected:
    void reject() override {} // only " Schließen" closes the dialog

private:
    void searchUpdate();
};
