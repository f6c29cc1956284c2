#pragma once
// "Auswahltext einfügen": a choice text at the cursor, its default text
// visible, its alternatives offered by a click on it.

#include <QDialog>

class KVDocumentEditor;
class QLineEdit;

class TfrmKVWPTHyperlink : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmKVWPTHyperlink(QWidget *parent = nullptr);

    // Nothing is inserted when either box is empty.
    static bool InsertChoiceText(KVDocumentEditor &editor, QWidget *parent = nullptr);

private:
    QLineEdit *edStandardtext = nullptr;
    QLineEdit *edAuswahl = nullptr;
};
