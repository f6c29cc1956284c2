#pragma once
// "Seite einrichten": paper, orientation, margins and header and footer
// distances of the section the cursor is in.

#include "document/KVPageSetup.h"

#include <QDialog>

class KVDocumentEditor;
class QComboBox;
class QDoubleSpinBox;

class TfrmWPSeite : public QDialog
{
    Q_OBJECT
public:
    TfrmWPSeite(const KVPageSetup &setup, QWidget *parent = nullptr);

    KVPageSetup Setup() const;

    static bool Execute(KVDocumentEditor &editor, QWidget *parent = nullptr);
    // Gives the section the cursor is in a new page setup (brought into range);
    // false when nothing changes.
    static bool Apply(KVDocumentEditor &editor, const KVPageSetup &setup);

private:
    QComboBox *cbPapier = nullptr;
    QComboBox *cbAusrichtung = nullptr;
    QDoubleSpinBox *seLinks = nullptr;
    QDoubleSpinBox *seRechts = nullptr;
    QDoubleSpinBox *seOben = nullptr;
    QDoubleSpinBox *seUnten = nullptr;
    QDoubleSpinBox *seKopf = nullptr;
    QDoubleSpinBox *seFuss = nullptr;
};
