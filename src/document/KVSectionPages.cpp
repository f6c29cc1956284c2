/*
 * Breaks a section's body into page slices with KVPagination and gives each slice the header,
 * footer and vertical frame of its page. Only two frames are made, the first page's and one shared
 * by all later pages, both computed before the body is cut; each result is a copy of one of them
 * with its own slice and page number.
 */
#include "document/KVSectionPages.h"

#include "document/KVSection.h"
#include "document/KVTextGeometry.h"

#include <QAbstractTextDocumentLayout>

namespace {

// A page keeps at least this much room for its body, whatever headers and footers take.
constexpr qreal kMinBodyHeight = 567;

// An absent range is 0 high, so a missing header or footer takes no room.
qreal heightOf(const KVTextDocument *text)
{
    return text ? text->documentLayout()->documentSize().height() : 0;
}

} // namespace

namespace KVSectionPages {

QList<KVSectionPage> paginate(const KVSection &section, bool widowOrphanControl)
{
    const KVPageSetup setup = section.pageSetup();
    const auto frameFor = [&](int pageInSection) {
        KVSectionPage page;
        page.pageInSection = pageInSection;
        page.header = section.headerForPage(pageInSection);
        page.footer = section.footerForPage(pageInSection);
        // The lower of the top margin and the header's bottom wins: marginTop 1417, headerDistance
        // 709 and a header 900 high give bodyTop 1609.
        page.bodyTop = qMax<qreal>(setup.marginTop, setup.headerDistance + heightOf(page.header));
        page.footerTop = setup.paperHeight - setup.footerDistance - heightOf(page.footer);
        return page;
    };
    const KVSectionPage first = frameFor(0);
    const KVSectionPage other = frameFor(1);
    const auto bodyHeight = [&](const KVSectionPage &frame) {
        // The body ends at the bottom margin or at the footer, whichever is higher; even when
        // headers and footers leave less, the page still gets kMinBodyHeight.
        const qreal bottom = qMin<qreal>(setup.paperHeight - setup.marginBottom, frame.footerTop);
        return qMax(kMinBodyHeight, bottom - frame.bodyTop);
    };

    KVTextDocument *body = section.body();
    const QList<KVPageSlice> slices = KVPagination::paginate(
        KVTextGeometry::pageAtoms(*body), heightOf(body),
        [&](int page) { return bodyHeight(page == 0 ? first : other); }, widowOrphanControl);
    QList<KVSectionPage> pages;
    pages.reserve(slices.size());
    for (int i = 0; i < slices.size(); ++i) {
        // The later-page frame was built as page 1, so the page number is set again here.
        KVSectionPage page = i == 0 ? first : other;
        page.pageInSection = i;
        page.from = slices[i].from;
        page.to = slices[i].to;
        pages.append(page);
    }
    return pages;
}

} // namespace KVSectionPages
