#pragma once
// One section of a document: its page setup, its body and its header and
// footer ranges, and the pictures anchored to its pages. A section always
// starts on a new page.

#include "document/KVPageSetup.h"
#include "document/KVTextDocument.h"
#include "document/KVTextProperty.h"

#include <QList>
#include <QRectF>

#include <array>
#include <memory>

// A picture placed on a page, in twips from the paper's top-left corner;
// page is counted within the section from 0.
struct KVPagePicture
{
    QString name;
    QRectF rect;
    int page = 0;

    bool operator==(const KVPagePicture &) const = default;
};

class KVSection
{
public:
    explicit KVSection(KVDocument &owner);

    KVPageSetup pageSetup() const { return m_pageSetup; }
    void setPageSetup(const KVPageSetup &setup) { m_pageSetup = setup; }

    KVTextDocument *body() const { return m_body.get(); }
    // nullptr when the section has no such range.
    KVTextDocument *header(KVPageRange range) const { return m_headers[index(range)].get(); }
    KVTextDocument *footer(KVPageRange range) const { return m_footers[index(range)].get(); }
    KVTextDocument *ensureHeader(KVPageRange range);
    KVTextDocument *ensureFooter(KVPageRange range);
    void removeHeader(KVPageRange range) { m_headers[index(range)].reset(); }
    void removeFooter(KVPageRange range) { m_footers[index(range)].reset(); }

    // The ranges printed on a page of this section (counted from 0): the first
    // page prefers its own range, later pages theirs, both fall back to "all pages".
    KVTextDocument *headerForPage(int pageInSection) const;
    KVTextDocument *footerForPage(int pageInSection) const;

    QList<KVPagePicture> &pagePictures() { return m_pagePictures; }
    const QList<KVPagePicture> &pagePictures() const { return m_pagePictures; }

    // Body, headers and footers in that order, absent ranges left out.
    QList<KVTextDocument *> texts() const;
    void copyFrom(const KVSection &other);

private:
    using Range = std::unique_ptr<KVTextDocument>;
    static int index(KVPageRange range) { return int(range); }
    static KVTextDocument *forPage(const std::array<Range, 3> &ranges, int pageInSection);

    KVDocument &m_owner;
    KVPageSetup m_pageSetup;
    Range m_body;
    std::array<Range, 3> m_headers;
    std::array<Range, 3> m_footers;
    QList<KVPagePicture> m_pagePictures;
};
