#pragma once
// Where the body of a section breaks into pages and where, on each page, the
// body and the footer begin. The preview, the printout and the editing view
// all take their pages from here, so a page ends at the same line everywhere.

#include <QList>

class KVSection;
class KVTextDocument;

struct KVSectionPage
{
    int pageInSection = 0;
    qreal from = 0; // the slice of the body shown, in the body's coordinates
    qreal to = 0;
    qreal bodyTop = 0; // from the paper's top edge
    qreal footerTop = 0;
    KVTextDocument *header = nullptr;
    KVTextDocument *footer = nullptr;
};

namespace KVSectionPages {

// The section's body, headers and footers must be laid out at its body width.
QList<KVSectionPage> paginate(const KVSection &section, bool widowOrphanControl);

} // namespace KVSectionPages
