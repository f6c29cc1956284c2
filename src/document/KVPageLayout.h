#pragma once
// The pages of a document: its bodies laid out and paginated, each page with
// the header and footer of its range. One painting routine serves screen,
// printer and PDF; the target decides only what shows on screen alone
// (field markers, address window, regulation note, choice-text colours).
//
// Shown field markers take room in the line even where they are not drawn:
// hide them before laying a document out for paper (KVPdfExport does).
// The layout reflects the document when it was made; after a change of the
// document make a new one.

#include "document/KVBackground.h"
#include "document/KVSectionPages.h"
#include "document/KVTextProperty.h"

#include <QList>
#include <QSizeF>

class KVDocument;
class KVTextDocument;
class QPainter;
class QRectF;

class KVPageLayout
{
public:
    explicit KVPageLayout(KVDocument &document);

    int pageCount() const { return int(m_pages.size()); }
    // Paper size of a page in twips.
    QSizeF pageSize(int page) const;

    // Paints a page with the painter measuring in twips from the paper's top-left corner.
    void paintPage(QPainter &painter, int page, KVPaintTarget target) const;
    // Paints a page into a rectangle of the painter's device, scaled to fit it.
    void paintPage(QPainter &painter, int page, const QRectF &pageRect, KVPaintTarget target) const;

private:
    struct Page
    {
        int section = 0;
        KVSectionPage page;
    };

    void layOutSection(int index);
    void paintText(QPainter &painter, KVTextDocument *text, const QRectF &clip, KVPaintTarget target) const;

    KVDocument &m_document;
    KVBackground m_background;
    QList<Page> m_pages;
    QList<KVTextDocument *> m_pageFieldTexts; // headers and footers to lay out again for every page
};
