#include "document/KVTextDocument.h"

#include "document/KVDocument.h"
#include "document/KVTextObjects.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextList>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QUrl>

namespace {

// Only its resolution matters: fonts in points become twips-sized pixels.
QImage *layoutDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        const int dotsPerMeter = qRound(1440.0 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

} // namespace

KVTextDocument::KVTextDocument(KVDocument &owner)
    : m_owner(owner)
{
    setUndoRedoEnabled(false);
    setDocumentMargin(0);
    // No width yet: editing and merging do no layout work until the text is laid out.
    setPageSize(QSizeF(0, 0));
    documentLayout()->setPaintDevice(layoutDevice());
    KVTextObjects::install(*this);
    owner.applyDefaults(*this);
    connect(this, &QTextDocument::contentsChange, this, &KVTextDocument::keepGlyphs);
    keepGlyphs(0, 0, characterCount());
}

void KVTextDocument::copyFrom(const QTextDocument &source)
{
    clear();
    QTextCursor cursor(this);
    cursor.insertFragment(QTextDocumentFragment(&source));
    // The fragment does not carry the formats of the block it is inserted into,
    // nor its list; the format's object index is the source's.
    QTextCursor first(this);
    QTextBlockFormat format = source.firstBlock().blockFormat();
    format.clearProperty(QTextFormat::ObjectIndex);
    first.setBlockFormat(format);
    first.setBlockCharFormat(source.firstBlock().charFormat());
    if (const QTextList *list = source.firstBlock().textList()) {
        // The copy of the list, when later paragraphs are in it too.
        QTextList *copied = nullptr;
        for (QTextBlock later = source.firstBlock().next(); later.isValid() && !copied; later = later.next()) {
            if (later.textList() == list)
                copied = findBlockByNumber(later.blockNumber()).textList();
        }
        if (copied)
            copied->add(firstBlock());
        else
            first.createList(list->format());
    }
}

void KVTextDocument::keepGlyphs(int from, int, int added)
{
    // Laid-out lines keep their shaped glyphs for painting; Qt would otherwise
    // shape every line again when it is drawn. Changed paragraphs are told
    // before the layout redoes them.
    const QTextBlock last = findBlock(from + added);
    for (QTextBlock block = findBlock(from); block.isValid(); block = block.next()) {
        block.layout()->setCacheEnabled(true);
        if (block == last)
            break;
    }
}

qreal KVTextDocument::layOut(qreal width)
{
    if (textWidth() != width)
        setTextWidth(width);
    return documentLayout()->documentSize().height();
}

void KVTextDocument::invalidateLayout()
{
    markContentsDirty(0, characterCount());
}

QVariant KVTextDocument::loadResource(int type, const QUrl &name)
{
    // Pictures come from the document itself; nothing is ever read from files or the network.
    if (type == QTextDocument::ImageResource && KVPictureStore::isPictureName(name.toString()))
        return m_owner.pictures().image(name.toString());
    return QVariant();
}
