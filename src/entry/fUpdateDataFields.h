#pragma once
// The conference date: writes one date into the trend-conference date or the
// conference date of every pupil of a school year or of one of its classes.
// The caller re-reads the student table afterwards.

#include <QDialog>

class QComboBox;
class QDateEdit;
class QPushButton;

class TfrmUpdateDataFields : public QDialog
{
    Q_OBJECT
public:
    // True when records were changed.
    static bool Execute(QWidget *parent = nullptr);

private:
    explicit TfrmUpdateDataFields(QWidget *parent);
    void run();

    QComboBox *cbFeld = nullptr;
    QDateEdit *dtDatum = nullptr;
    QComboBox *cbSchuljahr = nullptr;
    QComboBox *cbKlasse = nullptr;
    QPushButton *btAendern = nullptr;
    QPushButton *btSchliessen = nullptr;
    bool m_changed = false;
};
