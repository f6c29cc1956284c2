#pragma once
// The modal picker: the user checks modules and takes them over; the result
// is their codes joined by "+".

#include "textmodules/KVTBChoice.h"

#include <QDialog>

class QPushButton;
class TKVTBPickList;
class TKVTextbausteine;

class TfrmTBSelect : public QDialog
{
    Q_OBJECT
public:
    // Loads and sorts the collection first.
    explicit TfrmTBSelect(TKVTextbausteine &collection, QWidget *parent = nullptr);

    QString Codes() const { return m_codes; }

    void done(int result) override;

private:
    void complete();
    void showHelp();

    TKVTBPickList *m_list = nullptr;
    QPushButton *btUebernehmen = nullptr;
    QString m_codes;
};

// Runs the modal picker; the texts of the chosen codes, expanded for the
// pupil when expand is set. Nothing chosen gives an empty choice.
TKVTBChoice PickModules(TKVTextbausteine &collection, bool expand, QWidget *parent = nullptr);
