#pragma once
// Editing a whole document on paper, page by page as it is printed: every
// page is a sheet of its own with a gap to the next, the body breaks where
// the printout breaks it (KVSectionPages), and every page shows the header
// and footer of its range. The texts are the document's own, edited in place
// (their undo stacks are switched on), laid out in twips and shown scaled, so
// what is edited is what is printed. The header and footer chosen for editing
// (showRanges) are edited on the first page that prints them, or on the
// section's first page; the other pages show their ranges as they are.
// Pictures floating on a page lie over the text; on screen each page also
// shows the printer's print area where the footer may not be printed.

#include "document/KVPrintArea.h"
#include "document/KVSectionPages.h"
#include "document/KVTextProperty.h"
#include "document/widgets/KVEditingMarks.h"

#include <QGraphicsView>
#include <QHash>
#include <QList>
#include <QTextCursor>

#include <optional>

class KVDocument;
class KVPagedTextItem;
class KVPictureItem;
struct KVPagePicture;
class KVTextDocument;
class QMenu;
class QMimeData;

class KVDocumentEditor : public QGraphicsView
{
    Q_OBJECT

public:
    enum class ZoomMode { Fixed, PageWidth, WholePage };

    explicit KVDocumentEditor(QWidget *parent = nullptr);
    ~KVDocumentEditor() override;

    // Not owned, and to be taken away (nullptr) before it is destroyed while
    // the editor lives on; nullptr shows nothing. The body of the first section becomes
    // the active text and the document counts as unmodified.
    void setDocument(KVDocument *document);
    KVDocument *document() const { return m_document; }
    // Builds the sheets again after the document changed beyond its texts'
    // content: page setup, sections, header and footer ranges, variables.
    void rebuild();
    // Takes the texts off the sheets before texts of the document are removed
    // (header and footer ranges, sections); rebuild() shows what is left.
    void detachTexts();

    // The text the cursor is in: a body, header or footer of the document.
    KVTextDocument *activeText() const { return m_active; }
    // The section the active text belongs to.
    int activeSection() const;
    // Which header and footer range of a section the sheet shows for editing
    // (by default those of the section's first page); rebuilds the sheets.
    void showRanges(int section, KVPageRange header, KVPageRange footer);
    // Makes a text of the document the active one (after rebuild it is shown).
    void activateText(KVTextDocument *text);
    QTextCursor textCursor() const;
    void setTextCursor(const QTextCursor &cursor);
    void ensureCursorVisible();

    // Paragraph marks, line breaks, blanks and tabs, and the grid lines of
    // tables: shown while editing, never printed.
    void setFormattingMarksVisible(bool visible);
    void setGridLinesVisible(bool visible);
    bool formattingMarksVisible() const { return m_marks.formattingMarks; }
    bool gridLinesVisible() const { return m_marks.gridLines; }

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    // Any text changed since loading or saving, or a change beyond the texts was reported.
    bool isModified() const;
    void setModified(bool modified);

    int zoom() const { return m_zoom; }
    ZoomMode zoomMode() const { return m_zoomMode; }
    // A fixed zoom in percent (25 to 500).
    void setZoom(int percent);
    void setZoomMode(ZoomMode mode);

    void undo();
    void redo();

    // The clipboard: the selection goes there as a document fragment with
    // every field, picture and page break (see KVClipboardData).
    void copy();
    void cut();
    void paste();
    bool canPaste() const;
    // Inserts dragged or dropped data where a point of the viewport lies in a
    // text. A move takes the moved selection away in the same undo step; data
    // dropped into the moved text itself change nothing.
    bool dropText(const QMimeData *data, const QPoint &at, QTextCursor moved = QTextCursor());

    // A picture that floats on the page the cursor is on, at its top-left
    // margin (one undo step); false when the bytes are no readable picture.
    // Picture files dropped on a page float there where they were dropped.
    bool insertPagePicture(const QByteArray &data);

    // The choice text at a position of a text: its visible text becomes the
    // alternative (one undo step); its alternatives stay.
    static bool chooseAlternative(QTextDocument *text, int beginMarker, const QString &alternative);

    // Pages of all sections, and the page (from 0) the cursor is on.
    int pageCount() const;
    int currentPage() const;
    // Where a page (from 0) lies in the scene, in twips.
    QRectF pageRect(int page) const;
    // For the rulers: the paper of the page the cursor is on, in viewport
    // pixels, and screen pixels per twip at the current zoom.
    QRectF currentPageRect() const;
    qreal scale() const { return transform().m11(); }

signals:
    // About to offer the alternatives of a choice text at that global position.
    void choiceMenuAboutToShow(QMenu *menu);
    void cursorPositionChanged();
    void modificationChanged(bool modified);
    void activeTextChanged();
    // The mouse moved over a position of a text (nullptr and -1: over none).
    void hovered(KVTextDocument *text, int position);
    // The zoom or the arrangement of the sheets changed.
    void viewChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void keyPressEvent(QKeyEvent *event) override;
    // A click on a check box toggles it; a press on a choice text offers its
    // alternatives 100 ms later, once the click itself is handled.
    void mousePressEvent(QMouseEvent *event) override;
    // A press in the selection starts dragging it once the mouse moves.
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The pages of one section as they are shown.
    struct Sheet
    {
        QList<KVSectionPage> pages;
        QList<QRectF> rects; // in the scene, twips
        int headerPage = 0; // where the header and footer being edited are
        int footerPage = 0;
    };

    void arrange();
    void arrangeSection(int index, qreal left, qreal &top);
    void applyZoom();
    void paintPage(QPainter *painter, const Sheet &sheet, int page, bool firstOfDocument) const;
    // The default printer, asked once when the first page is painted.
    struct Printer
    {
        KVPrinterMargins margins;
        QString name;
    };
    const Printer &printer() const;
    // Floating pictures: items for the sections' pictures, placed on their
    // pages; every change is a step in the active text's undo history.
    void showPictures();
    void placePictures();
    void setPictures(int section, const QList<KVPagePicture> &pictures);
    void changePictures(int section, const QList<KVPagePicture> &pictures);
    void pictureShaped(KVPictureItem *item);
    bool removeSelectedPicture();
    bool insertPagePicture(const QByteArray &data, const QPointF &at);
    // The section and its page (counted within it) nearest to a point of the scene.
    std::pair<int, int> pageAt(const QPointF &point, int section = -1) const;
    KVPagedTextItem *itemFor(KVTextDocument *text) const;
    KVPagedTextItem *addText(KVTextDocument *text, qreal width);
    void textFocused(QGraphicsTextItem *item);
    // The text and the position in it under a point of the viewport; -1 for none.
    std::pair<KVTextDocument *, int> positionAt(const QPoint &point, Qt::HitTestAccuracy accuracy = Qt::ExactHit) const;
    bool inSelection(KVTextDocument *text, int position) const;
    void dragSelection();
    bool acceptsDrop(const QMimeData *data) const;
    void offerAlternatives();
    void updateModified();
    void showEditingMarks();
    // The choice text under the mouse turns red.
    void hoverChoice(KVTextDocument *text, int position);
    KVTextDocument *shownHeader(int section) const;
    KVTextDocument *shownFooter(int section) const;

    KVDocument *m_document = nullptr;
    KVTextDocument *m_active = nullptr;
    QList<KVPagedTextItem *> m_items;
    QList<KVPictureItem *> m_pictures;
    mutable std::optional<Printer> m_printer;
    QList<Sheet> m_sheets;
    QHash<int, std::pair<KVPageRange, KVPageRange>> m_shownRanges;
    ZoomMode m_zoomMode = ZoomMode::PageWidth;
    int m_zoom = 100;
    bool m_readOnly = false;
    bool m_modifiedBeyondTexts = false;
    bool m_lastModified = false;
    bool m_arranging = false;
    // The choice text pressed last: its text and begin marker, and where.
    QTextDocument *m_choiceText = nullptr;
    int m_choiceBegin = -1;
    QPoint m_choiceAt;
    // A press in the selection that may become a drag, and the selection being dragged.
    std::optional<QPoint> m_dragFrom;
    QTextCursor m_dragged;
    KVEditingMarks m_marks;
    KVTextDocument *m_hoveredText = nullptr;
};
