#pragma once
// "Kopfzeile/Fußzeile": the header and footer ranges of the section the
// cursor is in (all pages, first page, other pages), and which of them the
// editor shows for editing.

#include "document/KVTextProperty.h"

#include <QDialog>

class KVDocumentEditor;
class QCheckBox;
class QComboBox;

class TfrmWPKopfFuss : public QDialog
{
    Q_OBJECT
public:
    // present: header ranges 0–2, footer ranges 3–5 in the order of KVPageRange.
    TfrmWPKopfFuss(const QList<bool> &present, QWidget *parent = nullptr);

    QList<bool> Present() const;
    KVPageRange ShownHeader() const;
    KVPageRange ShownFooter() const;

    static bool Execute(KVDocumentEditor &editor, QWidget *parent = nullptr);

private:
    QList<QCheckBox *> m_ranges;
    QComboBox *cbKopfzeile = nullptr;
    QComboBox *cbFusszeile = nullptr;
};
