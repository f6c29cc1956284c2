#include "document/widgets/KVDocumentEditor.h"

#include "document/widgets/KVDefaultPrinter.h"
#include "document/widgets/KVPagedTextItem.h"
#include "document/widgets/KVPictureItem.h"

#include "document/KVBackground.h"
#include "document/KVClipboardData.h"
#include "document/KVDocument.h"
#include "document/KVFields.h"
#include "document/KVTwips.h"

#include <QAbstractTextDocumentLayout>
#include <QAbstractUndoItem>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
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

// The page that prints a header or footer range first; a range printed on no
// page is edited on the first.
int firstPageWith(const QList<KVSectionPage> &pages, KVTextDocument *KVSectionPage::*range, const KVTextDocument *text)
{
    for (int page = 0; page < pages.size(); ++page) {
        if (pages[page].*range == text)
            return page;
    }
    return 0;
}

// A change of a section's floating pictures in a text's undo history, so that
// undo and redo take it in turn with the typing around it.
class KVPictureChange : public QAbstractUndoItem
{
public:
    using Apply = std::function<void(const QList<KVPagePicture> &)>;

    KVPictureChange(QList<KVPagePicture> before, QList<KVPagePicture> after, Apply apply)
        : m_before(std::move(before))
        , m_after(std::move(after))
        , m_apply(std::move(apply))
    {
    }
    void undo() override { m_apply(m_before); }
    void redo() override { m_apply(m_after); }

private:
    QList<KVPagePicture> m_before;
    QList<KVPagePicture> m_after;
    Apply m_apply;
};

// Picture files are taken by their extension; what they hold is checked when they are read.
QStringList pictureFiles(const QMimeData *data)
{
    static const QStringList suffixes{QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("png"), QStringLiteral("wmf")};
    QStringList files;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile() && suffixes.contains(QFileInfo(url.toLocalFile()).suffix().toLower()))
            files.append(url.toLocalFile());
    }
    return files;
}

// A picture's own size on paper (96 dpi where it names none), no wider than the text.
QSizeF naturalSize(const QImage &image, qreal widest)
{
    const qreal dpi = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : 96;
    QSizeF size = QSizeF(image.size()) * (KVTwips::PerInch / dpi);
    if (size.width() > widest)
        size *= widest / size.width();
    return size;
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
        if (auto *item = dynamic_cast<QGraphicsTextItem *>(now)) {
            scene()->clearSelection();
            textFocused(item);
        }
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
    emit cursorPositionChanged(); // the cursor now stands in another document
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

void KVDocumentEditor::setFormattingMarksVisible(bool visible)
{
    m_marks.formattingMarks = visible;
    showEditingMarks();
}

void KVDocumentEditor::setGridLinesVisible(bool visible)
{
    m_marks.gridLines = visible;
    showEditingMarks();
}

void KVDocumentEditor::showEditingMarks()
{
    for (KVPagedTextItem *item : std::as_const(m_items)) {
        KVEditingMarks marks = m_marks;
        if (item->document() != m_hoveredText)
            marks.hoveredChoice = -1;
        item->setEditingMarks(marks);
    }
}

void KVDocumentEditor::hoverChoice(KVTextDocument *text, int position)
{
    int choice = -1;
    if (text && position >= 0) {
        for (const KVFieldRange &range : KVFields::collect(text)) {
            if (range.kind == KVFieldKind::Choice && position > range.begin && position <= range.end)
                choice = range.begin;
        }
    }
    if (choice == m_marks.hoveredChoice && (choice < 0 || text == m_hoveredText))
        return;
    m_hoveredText = choice < 0 ? nullptr : text;
    m_marks.hoveredChoice = choice;
    showEditingMarks();
}

void KVDocumentEditor::detachTexts()
{
    for (KVPagedTextItem *item : std::as_const(m_items)) {
        item->document()->disconnect(this);
        item->document()->documentLayout()->disconnect(this);
    }
    scene()->clear();
    m_items.clear();
    m_hoveredText = nullptr;
    m_marks.hoveredChoice = -1;
    m_pictures.clear();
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
        addText(section.body(), width);
        // Other pages show the header and footer being edited as well.
        for (KVTextDocument *text : {shownHeader(index), shownFooter(index)}) {
            if (addText(text, width))
                connect(text, &QTextDocument::contentsChanged, viewport(), qOverload<>(&QWidget::update));
        }
        m_sheets.append(Sheet());
    }
    if (!itemFor(m_active))
        m_active = m_document->body();
    showPictures();
    arrange();
    activateText(m_active);
}

KVPagedTextItem *KVDocumentEditor::addText(KVTextDocument *text, qreal width)
{
    if (!text)
        return nullptr;
    text->setUndoRedoEnabled(true);
    auto *item = new KVPagedTextItem(text);
    item->setTextWidth(width);
    item->setTextInteractionFlags(m_readOnly ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                             : Qt::TextEditorInteraction);
    text->documentLayout()->setProperty("cursorWidth", kCursorWidth);
    scene()->addItem(item);
    m_items.append(item);
    item->setEditingMarks(m_marks);
    connect(text->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        if (!m_arranging)
            arrange();
    });
    connect(text, &QTextDocument::modificationChanged, this, &KVDocumentEditor::updateModified);
    if (QObject *control = textControlOf(item))
        connect(control, SIGNAL(cursorPositionChanged()), this, SIGNAL(cursorPositionChanged()));
    return item;
}

KVPagedTextItem *KVDocumentEditor::itemFor(KVTextDocument *text) const
{
    for (KVPagedTextItem *item : m_items) {
        if (text && item->document() == text)
            return item;
    }
    return nullptr;
}

// Pages one below the other, centred on the widest paper.
void KVDocumentEditor::arrange()
{
    if (!m_document)
        return;
    m_arranging = true;
    qreal widest = 0;
    for (int index = 0; index < m_document->sectionCount(); ++index)
        widest = qMax<qreal>(widest, m_document->section(index).pageSetup().paperWidth);
    qreal top = kGap;
    for (int index = 0; index < m_document->sectionCount() && index < m_sheets.size(); ++index) {
        const qreal paperWidth = m_document->section(index).pageSetup().paperWidth;
        arrangeSection(index, kGap + (widest - paperWidth) / 2, top);
    }
    scene()->setSceneRect(0, 0, widest + 2 * kGap, top);
    placePictures();
    m_arranging = false;
    applyZoom();
    viewport()->update();
}

// The body is shown in slices, one on each page; the header and footer being
// edited sit on the first page that prints them.
void KVDocumentEditor::arrangeSection(int index, qreal left, qreal &top)
{
    const KVSection &section = m_document->section(index);
    const KVPageSetup setup = section.pageSetup();
    for (int page : {0, 1}) {
        for (KVTextDocument *text : {section.headerForPage(page), section.footerForPage(page)}) {
            if (text)
                text->layOut(setup.bodyWidth());
        }
    }
    Sheet &sheet = m_sheets[index];
    sheet.pages = KVSectionPages::paginate(section, m_document->widowOrphanControl());
    sheet.rects.clear();
    for (int page = 0; page < sheet.pages.size(); ++page) {
        sheet.rects.append(QRectF(left, top, setup.paperWidth, setup.paperHeight));
        top += setup.paperHeight + kGap;
    }
    const qreal textLeft = left + setup.marginLeft;
    if (KVPagedTextItem *body = itemFor(section.body())) {
        const qreal bodyTop = sheet.rects.first().top() + sheet.pages.first().bodyTop;
        QList<KVPagedTextItem::Slice> slices;
        for (int page = 0; page < sheet.pages.size(); ++page) {
            const KVSectionPage &p = sheet.pages[page];
            slices.append({p.from, p.to, sheet.rects[page].top() + p.bodyTop - bodyTop});
        }
        body->setPos(textLeft, bodyTop);
        body->setSlices(slices);
    }
    sheet.headerPage = firstPageWith(sheet.pages, &KVSectionPage::header, shownHeader(index));
    sheet.footerPage = firstPageWith(sheet.pages, &KVSectionPage::footer, shownFooter(index));
    if (KVPagedTextItem *header = itemFor(shownHeader(index)))
        header->setPos(textLeft, sheet.rects[sheet.headerPage].top() + setup.headerDistance);
    if (KVPagedTextItem *footer = itemFor(shownFooter(index)))
        footer->setPos(textLeft, sheet.rects[sheet.footerPage].bottom() - setup.footerDistance - heightOf(footer));
}

void KVDocumentEditor::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, kBackdrop);
    if (!m_document)
        return;
    for (const Sheet &sheet : std::as_const(m_sheets)) {
        for (int page = 0; page < sheet.rects.size(); ++page) {
            if (sheet.rects[page].adjusted(0, 0, 40, 40).intersects(rect))
                paintPage(painter, sheet, page, &sheet == &m_sheets.first() && page == 0);
        }
    }
}

// The paper with what is drawn behind and over the text, and the header and
// footer of pages that do not edit them.
void KVDocumentEditor::paintPage(QPainter *painter, const Sheet &sheet, int page, bool firstOfDocument) const
{
    const QRectF &paper = sheet.rects[page];
    const KVSectionPage &p = sheet.pages[page];
    const int section = int(&sheet - m_sheets.constData());
    const KVPageSetup setup = m_document->section(section).pageSetup();
    const KVBackground background(*m_document);
    painter->fillRect(paper.translated(40, 40), Qt::darkGray);
    painter->fillRect(paper, Qt::white);
    painter->save();
    painter->translate(paper.topLeft());
    painter->setClipRect(QRectF(QPointF(0, 0), paper.size()));
    background.paintBehindText(*painter, paper.size());
    const auto paintText = [&](KVTextDocument *text, qreal top) {
        if (!text)
            return;
        painter->save();
        painter->translate(setup.marginLeft, top);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Qt::black);
        text->documentLayout()->draw(painter, context);
        painter->restore();
    };
    if (page != sheet.headerPage)
        paintText(p.header, setup.headerDistance);
    if (page != sheet.footerPage)
        paintText(p.footer, p.footerTop);
    background.paintOverText(*painter, paper.size(), firstOfDocument, KVPaintTarget::Screen);
    if (const std::optional<QRectF> area = KVPrintArea::frame(setup, printer().margins))
        KVPrintArea::paint(*painter, *area, printer().name);
    painter->restore();
}

const KVDocumentEditor::Printer &KVDocumentEditor::printer() const
{
    if (!m_printer)
        m_printer = Printer{PrinterMargins(), PrinterName()};
    return *m_printer;
}
void KVDocumentEditor::activateText(KVTextDocument *text)
{
    KVPagedTextItem *item = itemFor(text);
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
    KVPagedTextItem *item = itemFor(m_active);
    return item ? item->textCursor() : QTextCursor();
}

void KVDocumentEditor::setTextCursor(const QTextCursor &cursor)
{
    auto *text = static_cast<KVTextDocument *>(cursor.document());
    KVPagedTextItem *item = itemFor(text);
    if (!item)
        return;
    activateText(text);
    item->setTextCursor(cursor);
    emit cursorPositionChanged();
}

void KVDocumentEditor::ensureCursorVisible()
{
    KVPagedTextItem *item = itemFor(m_active);
    if (!item)
        return;
    const QTextCursor cursor = item->textCursor();
    const QTextBlock block = cursor.block();
    const QRectF blockRect = m_active->documentLayout()->blockBoundingRect(block);
    ensureVisible(item->mapRectToScene(item->fromText(blockRect)), 20, 20);
}

void KVDocumentEditor::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    for (KVPagedTextItem *item : std::as_const(m_items))
        item->setTextInteractionFlags(readOnly ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                               : Qt::TextEditorInteraction);
    if (m_document)
        showPictures();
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
        if (m_zoomMode == ZoomMode::WholePage && !m_sheets.isEmpty() && !m_sheets.first().rects.isEmpty())
            scale = qMin(scale, viewport()->height() / (m_sheets.first().rects.first().height() + 2 * kGap));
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
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && removeSelectedPicture())
        return;
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        cut();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    KVPagedTextItem *item = itemFor(m_active);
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
        // What is typed behind a field or picture is text, not another marker or picture.
        const QString typed = event->text();
        if (!typed.isEmpty() && typed.at(0).isPrint() && !cursor.hasSelection()
            && KVFields::plainFormat(cursor.charFormat()) != cursor.charFormat()) {
            cursor.setCharFormat(KVFields::plainFormat(cursor.charFormat()));
            item->setTextCursor(cursor);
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
    KVPagedTextItem *item = itemFor(m_active);
    if (!item || m_readOnly)
        return;
    QTextCursor cursor = item->textCursor();
    m_active->undo(&cursor);
    item->setTextCursor(cursor);
}

void KVDocumentEditor::redo()
{
    KVPagedTextItem *item = itemFor(m_active);
    if (!item || m_readOnly)
        return;
    QTextCursor cursor = item->textCursor();
    m_active->redo(&cursor);
    item->setTextCursor(cursor);
}

void KVDocumentEditor::copy()
{
    const QTextCursor selection = textCursor();
    if (selection.hasSelection())
        QGuiApplication::clipboard()->setMimeData(KVClipboardData::fromSelection(selection));
}

void KVDocumentEditor::cut()
{
    QTextCursor selection = textCursor();
    if (m_readOnly || !selection.hasSelection())
        return;
    copy();
    selection.removeSelectedText();
    setTextCursor(selection);
}

void KVDocumentEditor::paste()
{
    QTextCursor cursor = textCursor();
    if (m_readOnly || cursor.isNull() || !KVClipboardData::insert(cursor, QGuiApplication::clipboard()->mimeData()))
        return;
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool KVDocumentEditor::canPaste() const
{
    return !m_readOnly && m_active && KVClipboardData::canInsert(QGuiApplication::clipboard()->mimeData());
}

bool KVDocumentEditor::dropText(const QMimeData *data, const QPoint &at, QTextCursor moved)
{
    const auto [text, position] = positionAt(at, Qt::FuzzyHit);
    if (m_readOnly || !text || position < 0)
        return false;
    const bool move = moved.hasSelection();
    if (move && moved.document() == text && position >= moved.selectionStart() && position <= moved.selectionEnd())
        return false;
    QTextCursor target(text);
    target.setPosition(position);
    target.beginEditBlock();
    const bool inserted = KVClipboardData::insert(target, data);
    if (inserted && move)
        moved.removeSelectedText();
    target.endEditBlock();
    if (inserted)
        setTextCursor(target);
    return inserted;
}

bool KVDocumentEditor::inSelection(KVTextDocument *text, int position) const
{
    const QTextCursor cursor = textCursor();
    return text && text == m_active && cursor.hasSelection() && position >= cursor.selectionStart()
           && position < cursor.selectionEnd();
}

// Qt's own drag would carry HTML, which loses the fields: the selection goes
// as the clipboard carries it. Dropped on this editor the drop moves it
// (dropEvent); dropped elsewhere as a move, it goes here.
void KVDocumentEditor::dragSelection()
{
    m_dragged = textCursor();
    const QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(KVClipboardData::fromSelection(m_dragged));
    const Qt::DropAction action = drag->exec(m_readOnly ? Qt::CopyAction : Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    QTextCursor dragged = std::exchange(m_dragged, QTextCursor());
    // Where it is unknown where the text went, it stays here as well.
    if (action == Qt::MoveAction && !m_readOnly && drag && drag->target() && drag->target() != viewport())
        dragged.removeSelectedText();
}

bool KVDocumentEditor::acceptsDrop(const QMimeData *data) const
{
    return !m_readOnly && KVClipboardData::canInsert(data);
}

int KVDocumentEditor::pageCount() const
{
    int pages = 0;
    for (const Sheet &sheet : m_sheets)
        pages += int(sheet.rects.size());
    return pages;
}

QRectF KVDocumentEditor::pageRect(int page) const
{
    for (const Sheet &sheet : m_sheets) {
        if (page < sheet.rects.size())
            return sheet.rects.value(page);
        page -= int(sheet.rects.size());
    }
    return QRectF();
}

int KVDocumentEditor::currentPage() const
{
    KVPagedTextItem *item = itemFor(m_active);
    if (!item)
        return 0;
    const QTextCursor cursor = item->textCursor();
    const QTextLayout *layout = cursor.block().layout();
    const QTextLine line = layout ? layout->lineForTextPosition(cursor.positionInBlock()) : QTextLine();
    const QPointF blockTop = m_active->documentLayout()->blockBoundingRect(cursor.block()).topLeft();
    const qreal lineTop = line.isValid() ? line.y() : 0;
    const qreal y = item->mapToScene(item->fromText(QRectF(blockTop + QPointF(0, lineTop), QSizeF(1, 1))).topLeft()).y();
    int page = 0;
    for (const Sheet &sheet : m_sheets) {
        for (const QRectF &rect : sheet.rects) {
            if (y < rect.bottom() + kGap)
                return page;
            ++page;
        }
    }
    return qMax(0, page - 1);
}

QRectF KVDocumentEditor::currentPageRect() const
{
    return viewportTransform().mapRect(pageRect(currentPage()));
}

std::pair<KVTextDocument *, int> KVDocumentEditor::positionAt(const QPoint &point, Qt::HitTestAccuracy accuracy) const
{
    if (dynamic_cast<KVPictureItem *>(itemAt(point)))
        return {nullptr, -1}; // a picture lies over the text there
    const QPointF scenePoint = mapToScene(point);
    // Headers and footers lie over the body's pages, so they are asked first.
    for (auto it = m_items.crbegin(); it != m_items.crend(); ++it) {
        KVPagedTextItem *item = *it;
        const QPointF local = item->mapFromScene(scenePoint);
        if (!item->boundingRect().contains(local))
            continue;
        auto *text = static_cast<KVTextDocument *>(item->document());
        return {text, text->documentLayout()->hitTest(item->toText(local), accuracy)};
    }
    return {nullptr, -1};
}

void KVDocumentEditor::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragFrom) {
        if ((event->pos() - *m_dragFrom).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragFrom.reset();
            dragSelection();
        }
        return;
    }
    QGraphicsView::mouseMoveEvent(event);
    const auto [text, position] = positionAt(event->pos());
    hoverChoice(text, position);
    emit hovered(text, position);
}

// A press in the selection that ends without a drag places the cursor there.
void KVDocumentEditor::mouseReleaseEvent(QMouseEvent *event)
{
    if (const std::optional<QPoint> pressed = std::exchange(m_dragFrom, std::nullopt)) {
        const auto [text, position] = positionAt(*pressed, Qt::FuzzyHit);
        if (text && position >= 0) {
            QTextCursor cursor(text);
            cursor.setPosition(position);
            setTextCursor(cursor);
        }
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void KVDocumentEditor::mousePressEvent(QMouseEvent *event)
{
    const auto [pressedText, pressedAt] = positionAt(event->pos(), Qt::FuzzyHit);
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier && inSelection(pressedText, pressedAt)) {
        m_dragFrom = event->pos();
        return;
    }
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

void KVDocumentEditor::showPictures()
{
    int count = 0;
    for (int section = 0; section < m_document->sectionCount(); ++section)
        count += int(m_document->section(section).pagePictures().size());
    // A move or resize is reported by the item itself: it stays, only what it shows changes.
    if (count != m_pictures.size()) {
        qDeleteAll(m_pictures);
        m_pictures.clear();
    }
    int next = 0;
    for (int section = 0; section < m_document->sectionCount(); ++section) {
        const QList<KVPagePicture> &pictures = m_document->section(section).pagePictures();
        for (int index = 0; index < pictures.size(); ++index) {
            const QImage image = m_document->pictures().image(pictures[index].name);
            if (next == m_pictures.size()) {
                auto *item = new KVPictureItem(image, pictures[index].rect.size(), [this](KVPictureItem *shaped) { pictureShaped(shaped); });
                scene()->addItem(item);
                m_pictures.append(item);
            } else {
                m_pictures[next]->setPicture(image, pictures[index].rect.size());
            }
            m_pictures[next]->setFlags(m_readOnly ? QGraphicsItem::GraphicsItemFlags()
                                                  : QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsMovable
                                                        | QGraphicsItem::ItemIsFocusable);
            m_pictures[next++]->setPlace(section, index);
        }
    }
}

// A picture on a page the body no longer reaches is not printed, so it is not shown either.
void KVDocumentEditor::placePictures()
{
    for (KVPictureItem *item : std::as_const(m_pictures)) {
        const KVPagePicture &picture = m_document->section(item->section()).pagePictures().at(item->index());
        const QList<QRectF> pages = m_sheets.value(item->section()).rects;
        item->setVisible(picture.page < pages.size());
        if (picture.page < pages.size())
            item->setPos(pages[picture.page].topLeft() + picture.rect.topLeft());
    }
}

void KVDocumentEditor::setPictures(int section, const QList<KVPagePicture> &pictures)
{
    m_document->section(section).pagePictures() = pictures;
    showPictures();
    placePictures();
    updateModified();
}

void KVDocumentEditor::changePictures(int section, const QList<KVPagePicture> &pictures)
{
    KVTextDocument *history = itemFor(m_active) ? m_active : m_document->section(section).body();
    const QPointer<KVDocumentEditor> editor(this);
    KVDocument *document = m_document;
    history->appendUndoItem(new KVPictureChange(m_document->section(section).pagePictures(), pictures,
                                                [editor, document, section](const QList<KVPagePicture> &shown) {
                                                    if (editor && editor->m_document == document && section < document->sectionCount())
                                                        editor->setPictures(section, shown);
                                                }));
    history->setModified(true); // an undo item of its own does not count as a change of the text
    setPictures(section, pictures);
}

// The page under the picture's centre takes it; its place is kept from that page's corner.
void KVDocumentEditor::pictureShaped(KVPictureItem *item)
{
    const QRectF shown = item->pictureRect();
    const auto [section, page] = pageAt(shown.center(), item->section());
    QList<KVPagePicture> pictures = m_document->section(section).pagePictures();
    KVPagePicture &picture = pictures[item->index()];
    picture.page = page;
    picture.rect = shown.translated(-m_sheets[section].rects[page].topLeft());
    changePictures(section, pictures);
}

bool KVDocumentEditor::removeSelectedPicture()
{
    for (KVPictureItem *item : std::as_const(m_pictures)) {
        if (!item->isSelected() || m_readOnly)
            continue;
        QList<KVPagePicture> pictures = m_document->section(item->section()).pagePictures();
        pictures.removeAt(item->index());
        changePictures(item->section(), pictures);
        return true;
    }
    return false;
}

std::pair<int, int> KVDocumentEditor::pageAt(const QPointF &point, int section) const
{
    std::pair<int, int> nearest{qMax(0, section), 0};
    qreal distance = std::numeric_limits<qreal>::max();
    for (int s = 0; s < m_sheets.size(); ++s) {
        for (int page = 0; page < m_sheets[s].rects.size() && (section < 0 || s == section); ++page) {
            const QRectF &rect = m_sheets[s].rects[page];
            const qreal away = qMax<qreal>(0, qMax(rect.top() - point.y(), point.y() - rect.bottom()));
            if (away < distance) {
                distance = away;
                nearest = {s, page};
            }
        }
    }
    return nearest;
}

bool KVDocumentEditor::insertPagePicture(const QByteArray &data)
{
    int page = currentPage();
    for (int section = 0; section < m_sheets.size(); ++section) {
        if (page < m_sheets[section].rects.size()) {
            const KVPageSetup setup = m_document->section(section).pageSetup();
            return insertPagePicture(data, m_sheets[section].rects[page].topLeft() + QPointF(setup.marginLeft, setup.marginTop));
        }
        page -= int(m_sheets[section].rects.size());
    }
    return false;
}

bool KVDocumentEditor::insertPagePicture(const QByteArray &data, const QPointF &at)
{
    if (!m_document || m_readOnly)
        return false;
    const QString name = m_document->pictures().add(data);
    if (name.isEmpty())
        return false;
    const auto [section, page] = pageAt(at);
    const QSizeF size = naturalSize(m_document->pictures().image(name), m_document->section(section).pageSetup().bodyWidth());
    QList<KVPagePicture> pictures = m_document->section(section).pagePictures();
    pictures.append({name, QRectF(at - m_sheets[section].rects[page].topLeft(), size), page});
    changePictures(section, pictures);
    return true;
}

// Pictures float where they are dropped; text goes into the text there.
void KVDocumentEditor::dragEnterEvent(QDragEnterEvent *event)
{
    if (!m_readOnly && (!pictureFiles(event->mimeData()).isEmpty() || acceptsDrop(event->mimeData())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void KVDocumentEditor::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_readOnly && (!pictureFiles(event->mimeData()).isEmpty() || acceptsDrop(event->mimeData())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void KVDocumentEditor::dropEvent(QDropEvent *event)
{
    const QStringList files = pictureFiles(event->mimeData());
    if (m_readOnly) {
        event->ignore();
        return;
    }
    if (files.isEmpty()) {
        const bool move = !m_dragged.isNull() && event->dropAction() == Qt::MoveAction;
        if (dropText(event->mimeData(), event->position().toPoint(), move ? m_dragged : QTextCursor()))
            event->acceptProposedAction();
        else
            event->ignore();
        return;
    }
    QPointF at = mapToScene(event->position().toPoint());
    for (const QString &name : files) {
        QFile file(name);
        if (file.open(QIODevice::ReadOnly) && insertPagePicture(file.readAll(), at))
            at += QPointF(KVTwips::PerCm / 2, KVTwips::PerCm / 2); // several files fan out
    }
    event->acceptProposedAction();
}
