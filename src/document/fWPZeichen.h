#pragma once
// "Zeichen": font, size, style, colour, position (super- and subscript) and
// strike-through of the selection or of what is typed next; one undo step.

#include <QDialog>
#include <QTextCharFormat>

class KVDocumentEditor;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;

class TfrmWPZeichen : public QDialog
{
    Q_OBJECT
public:
    TfrmWPZeichen(const QTextCharFormat &current, const QFont &defaultFont, QWidget *parent = nullptr);

    QTextCharFormat Format() const;

    static bool Execute(KVDocumentEditor &editor, QWidget *parent = nullptr);

private:
    QFontComboBox *cbSchrift = nullptr;
    QDoubleSpinBox *seGroesse = nullptr;
    QCheckBox *cbFett = nullptr;
    QCheckBox *cbKursiv = nullptr;
    QCheckBox *cbUnterstrichen = nullptr;
    QCheckBox *cbDurchgestrichen = nullptr;
    QComboBox *cbFarbe = nullptr;
    QComboBox *cbPosition = nullptr;
};
