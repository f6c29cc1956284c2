#pragma once
// The dialog in which the school edits its name, address, contact data and
// authorities. The other values of "schule.ini" are kept as they are.

#include <QDialog>
#include <QList>
#include <QString>

class QLineEdit;
class QPushButton;
class TKVSchule;

class TfrmLBESchuldaten : public QDialog
{
    Q_OBJECT
public:
    // Shows the school's data; on OK the edits go into `school` and its
    // settings file, except in a read-only school, where they are dropped.
    // True when the school's data were changed.
    static bool Execute(TKVSchule &school, bool readOnly, QWidget *parent = nullptr);

private:
    struct FieldBinding
    {
        QLineEdit *edit;
        QString TKVSchule::*member;
    };

    explicit TfrmLBESchuldaten(QWidget *parent);
    QLineEdit *addEdit(const char *name, int maxLength = 0);
    QList<FieldBinding> bindings() const;
    void fillFrom(const TKVSchule &school);
    void applyTo(TKVSchule &school) const;

    QLineEdit *edSchulname1 = nullptr;
    QLineEdit *edSchulname2 = nullptr;
    QLineEdit *edSchulname3 = nullptr;
    QLineEdit *edStrasse = nullptr;
    QLineEdit *edPLZ = nullptr;
    QLineEdit *edOrt = nullptr;
    QLineEdit *edOrtsteil = nullptr;
    QLineEdit *edTelefon = nullptr;
    QLineEdit *edFax = nullptr;
    QLineEdit *edEMail = nullptr;
    QLineEdit *edInternet = nullptr;
    QLineEdit *edSchulnummer = nullptr;
    QLineEdit *edBezirksregierung = nullptr;
    QLineEdit *edLandkreis = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btAbbrechen = nullptr;
};
