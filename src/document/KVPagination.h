#pragma once
// Where the pages of a laid-out body begin and end. The body is a sequence of
// atoms: the lines of paragraphs and the rows of tables, which are never cut.
// Widow and orphan control keeps at least two lines of a paragraph together
// at the foot and at the head of a page; "keep with next" and "keep together"
// move whole paragraphs (one that is taller than a page breaks as any other);
// "page break before" starts a new page.

#include <QList>

#include <functional>

struct KVPageAtom
{
    qreal top = 0;
    qreal bottom = 0;
    int paragraph = 0; // atoms of one paragraph (or table row) share this number
    int line = 0;      // index within the paragraph
    int lines = 1;     // lines of the paragraph
    bool keepTogether = false;
    bool keepWithNext = false;
    bool pageBreakBefore = false;
};

struct KVPageSlice
{
    qreal from = 0;
    qreal to = 0;
};

namespace KVPagination {

// pageHeight(i) is the body height of the i-th page. There is always at least one page.
QList<KVPageSlice> paginate(const QList<KVPageAtom> &atoms, qreal documentHeight,
                            const std::function<qreal(int)> &pageHeight, bool widowOrphanControl);

} // namespace KVPagination
