#pragma once
// "Absatz": alignment, indents, spacing, line spacing and the page-break
// options of the selected paragraphs (one undo step), and the document's
// widow and orphan control.

#include <QDialog>
#include <QTextBlockFormat>

class KVDocumentEditor;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

class TfrmWPAbsatz : public QDialog
{
    Q_OBJECT
public:
    TfrmWPAbsatz(const QTextBlockFormat &current, bool widowControl, QWidget *parent = nullptr);

    QTextBlockFormat Format() const;
    bool WidowControl() const;

    static bool Execute(KVDocumentEditor &editor, QWidget *parent = nullptr);

private:
    QComboBox *cbAusrichtung = nullptr;
    QDoubleSpinBox *seLinks = nullptr;
    QDoubleSpinBox *seRechts = nullptr;
    QDoubleSpinBox *seErsteZeile = nullptr;
    QDoubleSpinBox *seVor = nullptr;
    QDoubleSpinBox *seNach = nullptr;
    QComboBox *cbZeilenabstand = nullptr;
    QDoubleSpinBox *seZeilenabstand = nullptr;
    QCheckBox *cbNichtTrennen = nullptr;
    QCheckBox *cbZusammenhalten = nullptr;
    QCheckBox *cbSeitenumbruch = nullptr;
    QCheckBox *cbAbsatzkontrolle = nullptr;
};
