#pragma once
// The code entry: one code or several joined by "+". Blanks and punctuation
// typed here become "+"; Enter adds a "+" too and confirms.

#include "textmodules/KVTBChoice.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class TKVTextbausteine;

class TfrmTBNummer : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTBNummer(QWidget *parent = nullptr);

    QString Codes() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *edKuerzel = nullptr;
    QPushButton *btOK = nullptr;
};

// Runs the code entry; on OK the texts of the typed codes, expanded for the pupil.
TKVTBChoice EnterCodes(const TKVTextbausteine &collection, QWidget *parent = nullptr);
