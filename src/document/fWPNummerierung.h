#pragma once
// "Nummerierung und Aufzählung": bullets or numbering for the selected
// paragraphs (or the current one), with style, start number and indent
// level; "Keine" takes them out of their list. One undo step.

#include "document/KVListStyle.h"

#include <QDialog>

class KVDocumentEditor;
class QListWidget;
class QSpinBox;
class QTabWidget;

class TfrmWPNummerierung : public QDialog
{
    Q_OBJECT
public:
    TfrmWPNummerierung(const QTextListFormat &current, QWidget *parent = nullptr);

    KVListKind Kind() const;
    int Level() const;
    int Start() const;

    static bool Execute(KVDocumentEditor &editor, QWidget *parent = nullptr);

private:
    QListWidget *addPage(const char *name, const QString &caption, const QList<KVListKind> &kinds, KVListKind current);

    QTabWidget *tcArt = nullptr;
    QListWidget *lbAufzaehlung = nullptr;
    QListWidget *lbNummerierung = nullptr;
    QSpinBox *seStart = nullptr;
    QSpinBox *seEbene = nullptr;
};
