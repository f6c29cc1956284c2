/*
 * Holds one section's body and its header and footer ranges, each a KVTextDocument made for the
 * owning document; header and footer slots stay null until ensureHeader or ensureFooter fills
 * them. Pages pick their range through forPage, and copyFrom rebuilds every range as a new
 * document of this section.
 */
#include "document/KVSection.h"

KVSection::KVSection(KVDocument &owner)
    : m_owner(owner)
    , m_body(std::make_unique<KVTextDocument>(owner))
{
}

// The slot is filled only once: later calls return the same document until removeHeader empties it
// again.
KVTextDocument *KVSection::ensureHeader(KVPageRange range)
{
    Range &header = m_headers[index(range)];
    if (!header)
        header = std::make_unique<KVTextDocument>(m_owner);
    return header.get();
}

KVTextDocument *KVSection::ensureFooter(KVPageRange range)
{
    Range &footer = m_footers[index(range)];
    if (!footer)
        footer = std::make_unique<KVTextDocument>(m_owner);
    return footer.get();
}

KVTextDocument *KVSection::forPage(const std::array<Range, 3> &ranges, int pageInSection)
{
    // Page 0 looks for FirstPage and any other page for OtherPages; an empty slot falls back to
    // AllPages, which may be null too, so a page can have no header.
    const KVPageRange own = pageInSection == 0 ? KVPageRange::FirstPage : KVPageRange::OtherPages;
    if (ranges[index(own)])
        return ranges[index(own)].get();
    return ranges[index(KVPageRange::AllPages)].get();
}

KVTextDocument *KVSection::headerForPage(int pageInSection) const
{
    return forPage(m_headers, pageInSection);
}

KVTextDocument *KVSection::footerForPage(int pageInSection) const
{
    return forPage(m_footers, pageInSection);
}

QList<KVTextDocument *> KVSection::texts() const
{
    QList<KVTextDocument *> list{m_body.get()};
    for (const Range &header : m_headers)
        if (header)
            list.append(header.get());
    for (const Range &footer : m_footers)
        if (footer)
            list.append(footer.get());
    return list;
}

void KVSection::copyFrom(const KVSection &other)
{
    m_pageSetup = other.m_pageSetup;
    m_pagePictures = other.m_pagePictures;
    m_body->copyFrom(*other.m_body);
    // Each range of other gets a new document owned by this section, so the two never share one; a
    // slot other lacks is cleared, dropping the range this section had there.
    const auto copyRanges = [this](std::array<Range, 3> &mine, const std::array<Range, 3> &theirs) {
        for (int i = 0; i < 3; ++i) {
            if (!theirs[i]) {
                mine[i].reset();
                continue;
            }
            mine[i] = std::make_unique<KVTextDocument>(m_owner);
            mine[i]->copyFrom(*theirs[i]);
        }
    };
    copyRanges(m_headers, other.m_headers);
    copyRanges(m_footers, other.m_footers);
}
