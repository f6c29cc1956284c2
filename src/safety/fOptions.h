#pragma once
// The program settings: the dates printed on the forms, the secondary schools
// of the open school, and the program and administrator passwords.

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTabWidget;
class QWidget;
class TKVProg;

class TfrmOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOptions(TKVProg &prog, QWidget *parent = nullptr);

    // True after "&OK": everything is stored. False after "Abbrechen": nothing changed.
    bool Execute();
    // Asks for the administrator password first; the callers' entry.
    static bool Run(TKVProg &prog, QWidget *parent);

private:
    QWidget *createLaufbahn1();
    QWidget *createLaufbahn2();
    QWidget *createDatenschutz();
    QLineEdit *dateField(const char *name, QWidget *parent);
    void fill();
    void takeOver();
    void resetToDefaults();
    void showPasswordState();

    TKVProg &m_prog;
    QTabWidget *pcOptionen;
    QWidget *tbsLaufbahn;
    QWidget *tbsDatenschutz;
    QLineEdit *eHJADatum;
    QLineEdit *eHJRDatum;
    QLineEdit *eEMADatum;
    QLineEdit *eASADatum;
    QLineEdit *eASAmDatum;
    QLineEdit *eASRDatum;
    QTableWidget *sgSchulen;
    QLineEdit *eHS;
    QLineEdit *eRS;
    QLineEdit *eGY;
    QLineEdit *eGE;
    QLineEdit *edPWAdmin;
    QLineEdit *edPWProg;
    QLabel *lbPWAdminGesetzt;
    QLabel *lbPWProgGesetzt;
    // "Kennwort entfernen" was chosen; a typed password wins over it.
    bool m_removeAdmin = false;
    bool m_removeProg = false;
};
