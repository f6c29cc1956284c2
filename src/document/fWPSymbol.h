#pragma once
// "Symbol": a character of a font inserted at the cursor in that font.

#include <QDialog>

class KVDocumentEditor;
class QFontComboBox;
class QTableWidget;

class TfrmWPSymbol : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmWPSymbol(QWidget *parent = nullptr);

    QString Character() const;
    QString Family() const;

    static bool Execute(KVDocumentEditor &editor, QWidget *parent = nullptr);

private:
    void fill();

    QFontComboBox *cbSchrift = nullptr;
    QTableWidget *tbZeichen = nullptr;
};
