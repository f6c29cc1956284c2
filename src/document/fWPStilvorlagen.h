#pragma once
// "Stilvorlagen": the document's paragraph and character styles; a style is
// given to the selection (one undo step), or a new one is made from the
// formatting at the cursor (the single-style dialog asks its name and kind).

#include <QDialog>
#include <QTextBlockFormat>
#include <QTextCharFormat>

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
    // Changes the formatting of an existing style by these formats and
    // formats the text that carries it again (one undo step per text).
    bool Aendern(const QString &name, const QTextCharFormat &character, const QTextBlockFormat &paragraph);

private:
    void showStyles();
    // The character dialog, for a paragraph style also the paragraph dialog, on the chosen style.
    void changeChosenStyle();

    KVDocumentEditor &m_editor;
    QListWidget *lbStile = nullptr;
};
