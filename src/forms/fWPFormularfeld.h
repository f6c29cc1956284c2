#pragma once
// The form-field dialog " Formularfeld einfügen": inserts a form field (a
// field the user fills in on screen, which the merge leaves alone) at the
// form editor's cursor. The names offered are those the editor collected.

#include <QDialog>
#include <QStringList>

class KVDocumentEditor;
class QComboBox;

class TfrmWPFormularfeld : public QDialog
{
    Q_OBJECT
public:
    TfrmWPFormularfeld(KVDocumentEditor &editor, QWidget *parent = nullptr);

    void setNames(const QStringList &names);
    void Einfuegen();

private:
    KVDocumentEditor &m_editor;
    QComboBox *cbFeldname = nullptr;
};
