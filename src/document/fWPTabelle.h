#pragma once
// "Tabelle einfügen": rows and columns of a new table at the cursor.

#include <QDialog>

class KVDocumentEditor;
class QSpinBox;

class TfrmWPTabelle : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmWPTabelle(QWidget *parent = nullptr);

    static bool Execute(KVDocumentEditor &editor, QWidget *parent = nullptr);

private:
    QSpinBox *seZeilen = nullptr;
    QSpinBox *seSpalten = nullptr;
};
