#pragma once
// "Stilvorlagen": the document's paragraph and character styles; a style is
// given to the selection (one undo step), or a new one is made from the
// formatting at the cursor (the single-style dialog asks its name and kind).

#include <QDialog>

class KVDocumentEditor;
class QListWidget;

class TfrmWPStilvorlagen : public QDialog
{
    Q_OBJECT
public:
    TfrmWPStilvorlagen(KVDocumentEditor &editor, QWidget *parent = nullptr);

    bool Zuweisen();
    // The single-style dialog: a style of that name and kind from the cursor's formatting.
    bool Neu(const QString &name, bool paragraph);

private:
    void showStyles();

    KVDocumentEditor &m_editor;
    QListWidget *lbStile = nullptr;
};
