#include "document/KVPagination.h"

namespace {

constexpr int kMinLinesAtEdge = 2;

int firstOfParagraph(const QList<KVPageAtom> &atoms, int index)
{
    return index - atoms[index].line;
}

// Moves a break that falls inside a paragraph so that the paragraph's rules
// hold. A paragraph kept together that would not fit on the next page either
// breaks as any other.
int respectParagraph(const QList<KVPageAtom> &atoms, int next, bool widowOrphanControl, qreal nextPageHeight)
{
    const KVPageAtom &atom = atoms[next];
    if (atom.line == 0)
        return next;
    const int first = firstOfParagraph(atoms, next);
    const qreal height = atoms[qMin(first + atom.lines, int(atoms.size())) - 1].bottom - atoms[first].top;
    if (atom.keepTogether && height <= nextPageHeight)
        return first;
    if (!widowOrphanControl)
        return next;
    int onThisPage = atom.line;
    if (atom.lines - onThisPage < kMinLinesAtEdge)
        onThisPage = atom.lines - kMinLinesAtEdge; // a widow: take lines along to the next page
    return onThisPage < kMinLinesAtEdge ? first : first + onThisPage;
}

// A paragraph that keeps with the next one goes to the next page with it.
int respectKeepWithNext(const QList<KVPageAtom> &atoms, int next, int pageStart)
{
    while (next > pageStart && atoms[next].line == 0 && atoms[next - 1].keepWithNext)
        next = firstOfParagraph(atoms, next - 1);
    return next;
}

} // namespace

namespace KVPagination {

QList<KVPageSlice> paginate(const QList<KVPageAtom> &atoms, qreal documentHeight,
                            const std::function<qreal(int)> &pageHeight, bool widowOrphanControl)
{
    QList<KVPageSlice> pages;
    qreal from = 0;
    int start = 0; // first atom of the page
    while (start < atoms.size()) {
        const qreal limit = from + pageHeight(int(pages.size()));
        int next = start;
        while (next < atoms.size() && atoms[next].bottom <= limit
               && !(next > start && atoms[next].pageBreakBefore && atoms[next].line == 0))
            ++next;
        if (next == atoms.size()) {
            pages.append({from, qMax(documentHeight, from)});
            return pages;
        }
        if (next == start) {
            // Taller than a page: it is cut where the page ends.
            pages.append({from, limit});
            from = limit;
            while (start < atoms.size() && atoms[start].bottom <= from)
                ++start;
            continue;
        }
        const bool forcedBreak = atoms[next].pageBreakBefore && atoms[next].line == 0;
        if (!forcedBreak) {
            const int kept = respectParagraph(atoms, next, widowOrphanControl, pageHeight(int(pages.size()) + 1));
            const int moved = respectKeepWithNext(atoms, kept, start);
            // Rules that would leave the page empty give way.
            next = moved > start ? moved : next;
        }
        const qreal to = atoms[next].top;
        pages.append({from, to});
        from = to;
        start = next;
    }
    if (pages.isEmpty())
        pages.append({0, qMax<qreal>(documentHeight, 0)});
    return pages;
}

} // namespace KVPagination
