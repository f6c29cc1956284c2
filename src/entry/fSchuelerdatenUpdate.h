#pragma once
// The class-wide change: writes one entry into one field of every pupil of a
// school year or of one of its classes. The caller checks the administrator
// password and saves a pending edit before, and re-reads the table after.

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TfrmSchuelerdatenUpdate : public QDialog
{
    Q_OBJECT
public:
    // True when records were changed. Choosing a school year makes it the
    // current one, also when nothing is changed afterwards.
    static bool Execute(QWidget *parent = nullptr);

private:
    explicit TfrmSchuelerdatenUpdate(QWidget *parent);
    void schoolYearChosen();
    void fillClasses();
    void run();
    void setWorking(bool working);

    QComboBox *cbSchuljahr = nullptr;
    QComboBox *cbKlasse = nullptr;
    QGroupBox *gbDaten = nullptr;
    QComboBox *cbFeld = nullptr;
    QLineEdit *edEintrag = nullptr;
    QPushButton *btAusfuehren = nullptr;
    QPushButton *btSchliessen = nullptr;
    bool m_changed = false;
};
