#pragma once
// The data-field picker " Datenfeld einfügen": a small window beside the form
// editor that inserts a data field of the chosen source and name at the
// editor's cursor, showing the field's text for the current pupil at once.

#include <QDialog>

class KVDataFieldResolver;
class KVDocumentEditor;
class QComboBox;

class TfrmWPDatenfeld : public QDialog
{
    Q_OBJECT
public:
    // Neither is owned; without a resolver a new field shows its name.
    TfrmWPDatenfeld(KVDocumentEditor &editor, KVDataFieldResolver *resolver, QWidget *parent = nullptr);

    void Einfuegen();

private:
    void fillNames();

    KVDocumentEditor &m_editor;
    KVDataFieldResolver *m_resolver;
    QComboBox *cbDatenquelle = nullptr;
    QComboBox *cbFeldname = nullptr;
};
