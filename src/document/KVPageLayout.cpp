#include "document/KVPageLayout.h"

#include "document/KVDocument.h"
#include "document/KVFields.h"
#include "document/KVRowHeights.h"
#include "document/KVTextFieldValue.h"
#include "document/KVSectionPages.h"
#include "document/KVTextGeometry.h"
#include "document/KVTextOverlay.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>

namespace {

qreal layOut(KVTextDocument *text, qreal width)
{
    if (!text)
        return 0;
    text->layOut(width);
    if (KVRowHeights::fit(*text))
        text->layOut(width);
    return text->documentLayout()->documentSize().height();
}

bool hasPageFields(const QTextDocument *text)
{
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.objectType() == KVTextObjectType::TextField
                && IsPageField(format.stringProperty(KVTextProperty::TextFieldName)))
                return true;
        }
    }
    return false;
}

// Paragraphs with a rule below them: the line runs under their text from indent
// to indent. It belongs to the page that shows the paragraph's last line, even
// where it hangs below the slice of the body that page shows.
} // namespace

KVPageLayout::KVPageLayout(KVDocument &document)
    : m_document(document)
    , m_background(document)
{
    KVRenderState &state = document.renderState();
    state.page = 1;
    for (int i = 0; i < document.sectionCount(); ++i)
        layOutSection(i);
    state.pageCount = pageCount();
}

void KVPageLayout::layOutSection(int index)
{
    const KVSection &section = m_document.section(index);
    const qreal width = section.pageSetup().bodyWidth();
    for (int pageInSection : {0, 1}) {
        for (KVTextDocument *text : {section.headerForPage(pageInSection), section.footerForPage(pageInSection)}) {
            layOut(text, width);
            if (text && !m_pageFieldTexts.contains(text) && hasPageFields(text))
                m_pageFieldTexts.append(text);
        }
    }
    layOut(section.body(), width);
    for (const KVSectionPage &page : KVSectionPages::paginate(section, m_document.widowOrphanControl()))
        m_pages.append(Page{index, page});
}

QSizeF KVPageLayout::pageSize(int page) const
{
    return m_document.section(m_pages.at(page).section).pageSetup().paperSize();
}

void KVPageLayout::paintPage(QPainter &painter, int page, const QRectF &pageRect, KVPaintTarget target) const
{
    const QSizeF paper = pageSize(page);
    painter.save();
    painter.translate(pageRect.topLeft());
    painter.scale(pageRect.width() / paper.width(), pageRect.height() / paper.height());
    paintPage(painter, page, target);
    painter.restore();
}

void KVPageLayout::paintPage(QPainter &painter, int page, KVPaintTarget target) const
{
    const KVSectionPage &p = m_pages.at(page).page;
    const KVSection &section = m_document.section(m_pages.at(page).section);
    const KVPageSetup setup = section.pageSetup();
    const QSizeF paper = setup.paperSize();

    KVRenderState &state = m_document.renderState();
    state.page = page + 1;
    state.pageCount = pageCount();
    state.target = target;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    m_background.paintBehindText(painter, paper);
    for (const KVPagePicture &picture : section.pagePictures()) {
        if (picture.page == p.pageInSection)
            painter.drawImage(picture.rect, m_document.pictures().image(picture.name));
    }
    const qreal textLeft = setup.marginLeft;
    // Text may reach into the margins (negative indents, wide tables), never beyond the paper.
    const QRectF wide(-textLeft, 0, paper.width(), paper.height());
    if (p.header) {
        painter.save();
        painter.translate(textLeft, setup.headerDistance);
        paintText(painter, p.header, wide, target);
        painter.restore();
    }
    painter.save();
    painter.translate(textLeft, p.bodyTop - p.from);
    paintText(painter, section.body(), QRectF(-textLeft, p.from, paper.width(), p.to - p.from), target);
    painter.restore();
    if (p.footer) {
        painter.save();
        painter.translate(textLeft, p.footerTop);
        paintText(painter, p.footer, wide, target);
        painter.restore();
    }
    m_background.paintOverText(painter, paper, page == 0, target);
    painter.restore();
}

void KVPageLayout::paintText(QPainter &painter, KVTextDocument *text, const QRectF &clip, KVPaintTarget target) const
{
    // Page numbers change the width of their fields.
    if (m_pageFieldTexts.contains(text))
        text->invalidateLayout();
    QAbstractTextDocumentLayout::PaintContext context;
    // Lines are drawn when they reach into the clip; the line that ends where a
    // page begins must not, or its text would sit hidden on two pages.
    context.clip = clip.adjusted(0, 1, 0, -1);
    context.palette.setColor(QPalette::Text, Qt::black);
    if (target == KVPaintTarget::Screen) {
        // Choice texts show on screen in teal and underlined; on paper they look like the text around them.
        QTextCharFormat choice;
        choice.setForeground(QColor(0, 128, 128));
        choice.setFontUnderline(true);
        for (const KVFieldRange &field : KVFields::collect(text)) {
            if (field.kind != KVFieldKind::Choice)
                continue;
            QTextCursor cursor(text);
            cursor.setPosition(field.begin + 1);
            cursor.setPosition(field.end, QTextCursor::KeepAnchor);
            context.selections.append({cursor, choice});
        }
    }
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    text->documentLayout()->draw(&painter, context);
    KVTextOverlay::paint(painter, *text, clip);
    painter.restore();
    KVTextOverlay::paintParagraphRules(painter, *text, clip);
}
