#pragma once
// " Dokumentvariable einfügen": sets a document variable ("RM", "FLZMK",
// "ADF", "Vorschrift" and any other); an empty value removes it.

#include <QDialog>

class KVDocumentEditor;
class QLineEdit;

class TfrmKVWPRTFVariableSet : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmKVWPRTFVariableSet(QWidget *parent = nullptr);

    static bool InsertDocumentVariable(KVDocumentEditor &editor, QWidget *parent = nullptr);

private:
    QLineEdit *edName = nullptr;
    QLineEdit *edWert = nullptr;
};
