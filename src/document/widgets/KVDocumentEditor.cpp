#include "document/widgets/KVDocumentEditor.h"

#include "document/KVBackground.h"
#include "document/KVDocument.h"
#include "document/KVFields.h"
#include "document/KVTextOverlay.h"
#include "document/KVTwips.h"

#include <QAbstractTextDocumentLayout>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

#include <cmath>

namespace {

// Room around and between the sheets, in twips.
constexpr qreal kGap = 360;
constexpr int kMinZoom = 25;
constexpr int kMaxZoom = 500;
// The text cursor, in twips: about a screen pixel at 100 %.
constexpr int kCursorWidth = 18;
const QColor kBackdrop(0x80, 0x80, 0x80);

// The item's text control announces cursor moves; the item itself does not.
QObject *textControlOf(QGraphicsTextItem *item)
{
    for (QObject *child : item->children()) {
        if (child->metaObject()->indexOfSignal("cursorPositionChanged()") >= 0)
            return child;
    }
    return nullptr;
}

qreal heightOf(const QGraphicsTextItem *item)
{
    return item ? item->document()->documentLayout()->documentSize().height() : 0;
}

} // namespace

KVDocumentEditor::KVDocumentEditor(QWidget *parent)
    : QGraphicsView(parent)
{
    setScene(new QGraphicsScene(this));
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    connect(scene(), &QGraphicsScene::focusItemChanged, this, [this](QGraphicsItem *now) {
        if (auto *item = dynamic_cast<QGraphicsTextItem *>(now))
            textFocused(item);
    });
}

KVDocumentEditor::~KVDocumentEditor() = default;

void KVDocumentEditor::setDocument(KVDocument *document)
{
    m_document = document;
    m_shownRanges.clear();
    m_active = document ? document->body() : nullptr;
    m_modifiedBeyondTexts = false;
    if (document) {
        for (KVTextDocument *text : document->texts()) {
            text->setUndoRedoEnabled(true);
            text->clearUndoRedoStacks();
            text->setModified(false);
        }
    }
    rebuild();
    updateModified();
}

KVTextDocument *KVDocumentEditor::shownHeader(int section) const
{
    const KVSection &s = m_document->section(section);
    const auto shown = m_shownRanges.constFind(section);
    return shown != m_shownRanges.constEnd() && s.header(shown->first) ? s.header(shown->first) : s.headerForPage(0);
}

KVTextDocument *KVDocumentEditor::shownFooter(int section) const
{
    const KVSection &s = m_document->section(section);
    const auto shown = m_shownRanges.constFind(section);
    return shown != m_shownRanges.constEnd() && s.footer(shown->second) ? s.footer(shown->second) : s.footerForPage(0);
}

void KVDocumentEditor::showRanges(int section, KVPageRange header, KVPageRange footer)
{
    m_shownRanges.insert(section, {header, footer});
    rebuild();
}

int KVDocumentEditor::activeSection() const
{
    for (int index = 0; m_document && index < m_document->sectionCount(); ++index) {
        if (m_document->section(index).texts().contains(m_active))
            return index;
    }
    return 0;
}

void KVDocumentEditor::detachTexts()
{
    for (QGraphicsTextItem *item : std::as_const(m_items))
        item->document()->disconnect(this);
    scene()->clear();
    m_items.clear();
    m_sheets.clear();
}

void KVDocumentEditor::rebuild()
{
    detachTexts();
    if (!m_document) {
        m_active = nullptr;
        return;
    }
    m_document->setFieldMarkersVisible(true);
    for (int index = 0; index < m_document->sectionCount(); ++index) {
        const KVSection &section = m_document->section(index);
        const qreal width = section.pageSetup().bodyWidth();
        addText(shownHeader(index), width);
        addText(section.body(), width);
        addText(shownFooter(index), width);
        m_sheets.append(Sheet());
    }
    if (!itemFor(m_active))
        m_active = m_document->body();
    arrange();
    activateText(m_active);
}

QGraphicsTextItem *KVDocumentEditor::addText(KVTextDocument *text, qreal width)
{
    if (!text)
        return nullptr;
    text->setUndoRedoEnabled(true);
    auto *item = new QGraphicsTextItem;
    item->setDocument(text);
    item->setTextWidth(width);
    item->setTextInteractionFlags(m_readOnly ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                             : Qt::TextEditorInteraction);
    text->documentLayout()->setProperty("cursorWidth", kCursorWidth);
    scene()->addItem(item);
    m_items.append(item);
    connect(text->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        if (!m_arranging)
            arrange();
    });
    connect(text, &QTextDocument::modificationChanged, this, &KVDocumentEditor::updateModified);
    if (QObject *control = textControlOf(item))
        connect(control, SIGNAL(cursorPositionChanged()), this, SIGNAL(cursorPositionChanged()));
    return item;
}

QGraphicsTextItem *KVDocumentEditor::itemFor(KVTextDocument *text) const
{
    for (QGraphicsTextItem *item : m_items) {
        if (text && item->document() == text)
            return item;
    }
    return nullptr;
}

// Sheets one below the other; the body starts below the margin or below a
// header that is taller than it, the footer sits on the last page of its sheet.
void KVDocumentEditor::arrange()
{
    if (!m_document)
        return;
    m_arranging = true;
    qreal top = kGap;
    qreal widest = 0;
    for (int index = 0; index < m_document->sectionCount() && index < m_sheets.size(); ++index) {
        const KVSection &section = m_document->section(index);
        const KVPageSetup setup = section.pageSetup();
        QGraphicsTextItem *header = itemFor(shownHeader(index));
        QGraphicsTextItem *body = itemFor(section.body());
        QGraphicsTextItem *footer = itemFor(shownFooter(index));
        const qreal headerBottom = header ? setup.headerDistance + heightOf(header) : 0;
        const qreal bodyTop = qMax<qreal>(setup.marginTop, headerBottom);
        const qreal footerHeight = heightOf(footer);
        const qreal needed = bodyTop + heightOf(body) + qMax<qreal>(setup.marginBottom, setup.footerDistance + footerHeight);
        Sheet &sheet = m_sheets[index];
        sheet.pageHeight = setup.paperHeight;
        sheet.pages = qMax(1, int(std::ceil(needed / setup.paperHeight)));
        sheet.rect = QRectF(0, top, setup.paperWidth, sheet.pages * sheet.pageHeight);
        if (header)
            header->setPos(setup.marginLeft, top + setup.headerDistance);
        if (body)
            body->setPos(setup.marginLeft, top + bodyTop);
        if (footer)
            footer->setPos(setup.marginLeft, sheet.rect.bottom() - setup.footerDistance - footerHeight);
        widest = qMax<qreal>(widest, setup.paperWidth);
        top = sheet.rect.bottom() + kGap;
    }
    // Sheets are centred on the widest one.
    for (Sheet &sheet : m_sheets)
        sheet.rect.moveLeft(kGap + (widest - sheet.rect.width()) / 2);
    for (int index = 0; index < m_sheets.size(); ++index) {
        const KVSection &section = m_document->section(index);
        const qreal left = m_sheets[index].rect.left() + section.pageSetup().marginLeft;
        for (KVTextDocument *text : {shownHeader(index), section.body(), shownFooter(index)}) {
            if (QGraphicsTextItem *item = itemFor(text))
                item->setX(left);
        }
    }
    scene()->setSceneRect(0, 0, widest + 2 * kGap, top);
    m_arranging = false;
    applyZoom();
    viewport()->update();
}

void KVDocumentEditor::drawForeground(QPainter *painter, const QRectF &rect)
{
    for (const QGraphicsTextItem *item : std::as_const(m_items)) {
        const QTransform transform = item->sceneTransform();
        painter->save();
        painter->setTransform(transform, true);
        KVTextOverlay::paint(*painter, *item->document(), transform.inverted().mapRect(rect));
        painter->restore();
    }
}

void KVDocumentEditor::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, kBackdrop);
    if (!m_document)
        return;
    const KVBackground background(*m_document);
    QPen edge(Qt::gray, 0, Qt::DashLine);
    for (const Sheet &sheet : std::as_const(m_sheets)) {
        if (!sheet.rect.intersects(rect))
            continue;
        painter->fillRect(sheet.rect.translated(40, 40), Qt::darkGray);
        painter->fillRect(sheet.rect, Qt::white);
        for (int page = 0; page < sheet.pages; ++page) {
            painter->save();
            painter->translate(sheet.rect.left(), sheet.rect.top() + page * sheet.pageHeight);
            const QSizeF paper(sheet.rect.width(), sheet.pageHeight);
            painter->setClipRect(QRectF(QPointF(0, 0), paper));
            background.paintBehindText(*painter, paper);
            background.paintOverText(*painter, paper, page == 0 && &sheet == &m_sheets.first(), KVPaintTarget::Screen);
            painter->restore();
            if (page > 0) {
                painter->setPen(edge);
                const qreal y = sheet.rect.top() + page * sheet.pageHeight;
                painter->drawLine(QPointF(sheet.rect.left(), y), QPointF(sheet.rect.right(), y));
            }
        }
    }
}

void KVDocumentEditor::activateText(KVTextDocument *text)
{
    QGraphicsTextItem *item = itemFor(text);
    if (!item)
        return;
    if (m_active != text) {
        m_active = text;
        emit activeTextChanged();
    }
    scene()->setFocusItem(item);
    setFocus();
}

void KVDocumentEditor::textFocused(QGraphicsTextItem *item)
{
    auto *text = static_cast<KVTextDocument *>(item->document());
    if (text == m_active)
        return;
    m_active = text;
    emit activeTextChanged();
    emit cursorPositionChanged();
}

QTextCursor KVDocumentEditor::textCursor() const
{
    QGraphicsTextItem *item = itemFor(m_active);
    return item ? item->textCursor() : QTextCursor();
}

void KVDocumentEditor::setTextCursor(const QTextCursor &cursor)
{
    auto *text = static_cast<KVTextDocument *>(cursor.document());
    QGraphicsTextItem *item = itemFor(text);
    if (!item)
        return;
    activateText(text);
    item->setTextCursor(cursor);
    emit cursorPositionChanged();
}

void KVDocumentEditor::ensureCursorVisible()
{
    QGraphicsTextItem *item = itemFor(m_active);
    if (!item)
        return;
    const QTextCursor cursor = item->textCursor();
    const QTextBlock block = cursor.block();
    const QRectF blockRect = m_active->documentLayout()->blockBoundingRect(block);
    ensureVisible(item->mapRectToScene(blockRect), 20, 20);
}

void KVDocumentEditor::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    for (QGraphicsTextItem *item : std::as_const(m_items))
        item->setTextInteractionFlags(readOnly ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                               : Qt::TextEditorInteraction);
}

bool KVDocumentEditor::isModified() const
{
    if (m_modifiedBeyondTexts)
        return true;
    if (m_document) {
        for (KVTextDocument *text : m_document->texts()) {
            if (text->isModified())
                return true;
        }
    }
    return false;
}

void KVDocumentEditor::setModified(bool modified)
{
    m_modifiedBeyondTexts = modified;
    if (!modified && m_document) {
        for (KVTextDocument *text : m_document->texts())
            text->setModified(false);
    }
    updateModified();
}

void KVDocumentEditor::updateModified()
{
    const bool modified = isModified();
    if (modified == m_lastModified)
        return;
    m_lastModified = modified;
    emit modificationChanged(modified);
}

void KVDocumentEditor::setZoom(int percent)
{
    m_zoomMode = ZoomMode::Fixed;
    m_zoom = qBound(kMinZoom, percent, kMaxZoom);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    applyZoom();
}

// Whole pages need no scroll bar across, the page width none across either.
void KVDocumentEditor::setZoomMode(ZoomMode mode)
{
    if (mode == ZoomMode::Fixed) {
        setZoom(m_zoom);
        return;
    }
    m_zoomMode = mode;
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    applyZoom();
}

void KVDocumentEditor::applyZoom()
{
    const qreal screen = logicalDpiX() / KVTwips::PerInch;
    const QRectF content = scene()->sceneRect();
    qreal scale = screen * m_zoom / 100.0;
    if (m_zoomMode != ZoomMode::Fixed && content.width() > 0) {
        scale = viewport()->width() / content.width();
        if (m_zoomMode == ZoomMode::WholePage && !m_sheets.isEmpty())
            scale = qMin(scale, viewport()->height() / (m_sheets.first().pageHeight + 2 * kGap));
        m_zoom = qBound(kMinZoom, qRound(scale / screen * 100), kMaxZoom);
    }
    setTransform(QTransform::fromScale(scale, scale));
    emit viewChanged();
}

void KVDocumentEditor::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    if (m_zoomMode != ZoomMode::Fixed)
        applyZoom();
}

// Ctrl+B, Ctrl+I and Ctrl+U switch bold, italic and underline of the
// selection or of what is typed next; Tab first gives up a selection, so
// that it does not replace the selected text.
void KVDocumentEditor::keyPressEvent(QKeyEvent *event)
{
    QGraphicsTextItem *item = itemFor(m_active);
    if (item && !m_readOnly) {
        QTextCursor cursor = item->textCursor();
        if (event->modifiers() == Qt::ControlModifier
            && (event->key() == Qt::Key_B || event->key() == Qt::Key_I || event->key() == Qt::Key_U)) {
            const QTextCharFormat current = cursor.charFormat();
            QTextCharFormat change;
            if (event->key() == Qt::Key_B)
                change.setFontWeight(current.fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
            else if (event->key() == Qt::Key_I)
                change.setFontItalic(!current.fontItalic());
            else
                change.setFontUnderline(!current.fontUnderline());
            cursor.mergeCharFormat(change);
            item->setTextCursor(cursor);
            return;
        }
        if (event->key() == Qt::Key_Tab && cursor.hasSelection()) {
            cursor.clearSelection();
            item->setTextCursor(cursor);
        }
    }
    QGraphicsView::keyPressEvent(event);
}

void KVDocumentEditor::undo()
{
    QGraphicsTextItem *item = itemFor(m_active);
    if (!item || m_readOnly)
        return;
    QTextCursor cursor = item->textCursor();
    m_active->undo(&cursor);
    item->setTextCursor(cursor);
}

void KVDocumentEditor::redo()
{
    QGraphicsTextItem *item = itemFor(m_active);
    if (!item || m_readOnly)
        return;
    QTextCursor cursor = item->textCursor();
    m_active->redo(&cursor);
    item->setTextCursor(cursor);
}

int KVDocumentEditor::pageCount() const
{
    int pages = 0;
    for (const Sheet &sheet : m_sheets)
        pages += sheet.pages;
    return pages;
}

int KVDocumentEditor::currentPage() const
{
    QGraphicsTextItem *item = itemFor(m_active);
    if (!item)
        return 0;
    const QTextCursor cursor = item->textCursor();
    const QRectF block = m_active->documentLayout()->blockBoundingRect(cursor.block());
    const qreal y = item->mapToScene(block.topLeft()).y();
    int before = 0;
    for (const Sheet &sheet : m_sheets) {
        if (y < sheet.rect.bottom())
            return before + qBound(0, int((y - sheet.rect.top()) / sheet.pageHeight), sheet.pages - 1);
        before += sheet.pages;
    }
    return qMax(0, before - 1);
}

QRectF KVDocumentEditor::currentPageRect() const
{
    int page = currentPage();
    for (const Sheet &sheet : m_sheets) {
        if (page < sheet.pages) {
            const QRectF paper(sheet.rect.left(), sheet.rect.top() + page * sheet.pageHeight, sheet.rect.width(),
                               sheet.pageHeight);
            return viewportTransform().mapRect(paper);
        }
        page -= sheet.pages;
    }
    return QRectF();
}

std::pair<KVTextDocument *, int> KVDocumentEditor::positionAt(const QPoint &point) const
{
    const QPointF scenePoint = mapToScene(point);
    for (QGraphicsTextItem *item : m_items) {
        const QPointF local = item->mapFromScene(scenePoint);
        if (!item->boundingRect().contains(local))
            continue;
        auto *text = static_cast<KVTextDocument *>(item->document());
        return {text, text->documentLayout()->hitTest(local, Qt::ExactHit)};
    }
    return {nullptr, -1};
}

void KVDocumentEditor::mousePressEvent(QMouseEvent *event)
{
    const auto [text, position] = positionAt(event->pos());
    if (text && position >= 0 && event->button() == Qt::LeftButton && !m_readOnly) {
        // The object is the character at the position or the one before it.
        for (int at : {position, position - 1}) {
            if (at >= 0 && KVFields::toggleCheckBox(text, at))
                return;
        }
        for (const KVFieldRange &range : KVFields::collect(text)) {
            if (range.kind == KVFieldKind::Choice && position > range.begin && position <= range.end) {
                m_choiceText = text;
                m_choiceBegin = range.begin;
                m_choiceAt = viewport()->mapToGlobal(event->pos());
                QTimer::singleShot(100, this, &KVDocumentEditor::offerAlternatives);
                break;
            }
        }
    }
    QGraphicsView::mousePressEvent(event);
}

void KVDocumentEditor::offerAlternatives()
{
    QTextDocument *text = std::exchange(m_choiceText, nullptr);
    if (!text)
        return;
    const int begin = m_choiceBegin;
    QString alternatives;
    for (const KVFieldRange &range : KVFields::collect(text)) {
        if (range.kind == KVFieldKind::Choice && range.begin == begin)
            alternatives = range.alternatives;
    }
    QMenu menu(this);
    for (const QString &alternative : KVFields::splitChoiceList(alternatives)) {
        QAction *action = menu.addAction(QString());
        action->setText(alternative); // as given: no accelerators added
        connect(action, &QAction::triggered, this, [text, begin, alternative] { chooseAlternative(text, begin, alternative); });
    }
    if (menu.isEmpty())
        return;
    emit choiceMenuAboutToShow(&menu);
    menu.exec(m_choiceAt);
}

bool KVDocumentEditor::chooseAlternative(QTextDocument *text, int beginMarker, const QString &alternative)
{
    for (const KVFieldRange &range : KVFields::collect(text)) {
        if (range.kind != KVFieldKind::Choice || range.begin != beginMarker)
            continue;
        QTextCursor cursor(text);
        cursor.setPosition(range.begin + 1);
        cursor.setPosition(range.end, QTextCursor::KeepAnchor);
        const QTextCharFormat format = range.end > range.begin + 1 ? cursor.charFormat()
                                                                   : KVFields::plainFormat(cursor.charFormat());
        cursor.insertText(alternative, format);
        return true;
    }
    return false;
}
