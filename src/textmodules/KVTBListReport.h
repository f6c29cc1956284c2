#pragma once
// The printed list of modules: A4 pages with the header "Textbausteine  " +
// area and the product name, the column captions, one row per module (code,
// text, area, level) and "Seite " + number at the foot. The pages are laid out
// once in hundredths of a millimetre, so preview, printer and PDF get the same.

#include "textmodules/KVTextbaustein.h"

#include <QString>

#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class TKVTextbausteine;

class TKVTBListReport
{
public:
    TKVTBListReport(std::vector<TKVTextbaustein> modules, const QString &area, const QString &productName);
    ~TKVTBListReport();
    TKVTBListReport(const TKVTBListReport &) = delete;
    TKVTBListReport &operator=(const TKVTBListReport &) = delete;

    int ModuleCount() const { return int(m_modules.size()); }
    int PageCount() const { return int(m_pages.size()); }
    // Leaves a page out; the others keep the numbers they were laid out with.
    void DeletePage(int index);

    // Paints every page, one per sheet, on a device whose painter starts at the
    // sheet's top-left corner (no margins, or a printer in full-page mode).
    void Print(QPagedPaintDevice &device) const;
    // Writes the pages as PDF (author "KVS", creator "KVS Textbausteine"); the
    // file is replaced only once it is complete.
    bool WritePdf(const QString &fileName) const;

private:
    struct Row;
    // Part of a row on a page: a long text may go on over the next page.
    struct Fragment
    {
        int row = 0;
        int firstLine = 0;
        int lineCount = 0;
        double top = 0;
        double height = 0;
    };
    struct Page
    {
        int number = 0;
        std::vector<Fragment> fragments;
    };

    void layOut();
    void paintPage(QPainter &painter, const Page &page) const;

    std::vector<TKVTextbaustein> m_modules;
    QString m_area;
    QString m_productName;
    std::vector<std::unique_ptr<Row>> m_rows;
    std::vector<Page> m_pages;
};

// Copies of the modules that pass an area and level filter ("" and 0: all).
std::vector<TKVTextbaustein> ModulesForList(const TKVTextbausteine &collection, const QString &area, int level);
