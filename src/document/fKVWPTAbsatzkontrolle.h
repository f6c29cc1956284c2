#pragma once
// "Zeilen- und Seitenumbruch": widow and orphan control of the document, and
// keep with next and keep together of the selected paragraphs.

#include "document/KVBreakControl.h"

#include <QDialog>

class KVDocumentEditor;
class QCheckBox;

class TfrmKVWPTAbsatzkontrolle : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmKVWPTAbsatzkontrolle(const KVBreakControl &shown, QWidget *parent = nullptr);

    KVBreakControl Values() const;

    static bool EditBreakControl(KVDocumentEditor &editor, QWidget *parent = nullptr);

private:
    QCheckBox *cbAbsatzkontrolle = nullptr;
    QCheckBox *cbNichtTrennen = nullptr;
    QCheckBox *cbZusammenhalten = nullptr;
};
