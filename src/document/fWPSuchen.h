#pragma once
// "Suchen" and "Ersetzen" in the text the cursor is in: the next place after
// the cursor (from the start again at the end), replacing the found place,
// or every place at once as one undo step.

#include <QDialog>
#include <QTextDocument>

class KVDocumentEditor;
class QCheckBox;
class QLabel;
class QLineEdit;

class TfrmWPSuchen : public QDialog
{
    Q_OBJECT
public:
    TfrmWPSuchen(KVDocumentEditor &editor, bool replacing, QWidget *parent = nullptr);

    bool Weitersuchen();
    void Ersetzen();
    int AlleErsetzen();

private:
    QTextDocument::FindFlags flags() const;

    KVDocumentEditor &m_editor;
    QLineEdit *edSuchen = nullptr;
    QLineEdit *edErsetzen = nullptr;
    QCheckBox *cbGross = nullptr;
    QLabel *lbErgebnis = nullptr;
};
