#pragma once
// The preview of the printed module list, with its own area and level choice
// (the collection's shared filter), printing and PDF.

#include <QDialog>
#include <QPrinter>

#include <memory>

class QLabel;
class QPrintPreviewWidget;
class TKVTBFilterBar;
class TKVTBListReport;
class TKVTextbausteine;

class TfrmTBPreviewFR : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTBPreviewFR(TKVTextbausteine &collection, QWidget *parent = nullptr);
    ~TfrmTBPreviewFR() override;

private:
    void rebuild();
    void showCounts();
    void print();
    void exportPdf();
    void deleteCurrentPage();

    TKVTextbausteine &m_collection;
    std::unique_ptr<TKVTBListReport> m_report;
    QPrinter m_printer;
    TKVTBFilterBar *m_filter = nullptr;
    QPrintPreviewWidget *m_preview = nullptr;
    QLabel *lbSeiten = nullptr;
    QLabel *lbAnzahl = nullptr;
};

// Runs the list preview on the collection's current area and level.
void ShowModuleList(TKVTextbausteine &collection, QWidget *parent = nullptr);
