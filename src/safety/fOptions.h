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

    // "&OK": only with each new password typed the same twice.
    void accept() override;
    // Escape and the close box: changes are not dropped without asking.
    void reject() override;

private:
    QWidget *createLaufbahn1();
    QWidget *createLaufbahn2();
    QWidget *createDatenschutz();
    QLineEdit *dateField(const char *name, QWidget *parent);
    void fill();
    QStringList enteredValues() const;
    bool passwordsRepeated();
    bool takeOverPasswords();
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
    QLineEdit *edPWAdmin2;
    QLineEdit *edPWProg;
    QLineEdit *edPWProg2;
    QLabel *lbPWAdminGesetzt;
    QLabel *lbPWProgGesetzt;
    // "Kennwort entfernen" was chosen; a typed password wins over it.
    bool m_removeAdmin = false;
    bool m_removeProg = false;
    QStringList m_shownValues; // what fill() put in, to tell whether anything was changed
};
