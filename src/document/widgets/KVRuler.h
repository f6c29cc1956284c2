#pragma once
// A ruler in centimetres beside the page editor, counted from the text's
// left (or top) margin, with the margins of the page the cursor is on shaded.
// It follows the editor's zoom and scrolling and asks the editor where the
// page lies, so it works with however the editor arranges its pages.
//
// Across: the left and right margins of the section, the first-line, left
// and right indents and the tab stops of the current paragraph. Down: the top
// and bottom margins. Dragging a marker changes it when the mouse is let go,
// as one step: margins like the page-setup dialog, indents and tab stops for
// the selected paragraphs (one undo step). A click on the bar sets a left tab
// stop; a tab stop dragged off the ruler is removed.

#include "document/KVTabStop.h"

#include <QList>
#include <QWidget>

#include <optional>

class KVDocumentEditor;
class QGridLayout;

class KVRuler : public QWidget
{
    Q_OBJECT

public:
    KVRuler(Qt::Orientation orientation, KVDocumentEditor &editor, QWidget *parent = nullptr);
    // The editor with a ruler above and one to its left, for the editor's window.
    static QGridLayout *surround(KVDocumentEditor &editor);

    Qt::Orientation orientation() const { return m_orientation; }
    // A length from the paper's left (top) edge as a pixel of the ruler, and back.
    qreal toPixels(qreal twips) const;
    qreal toTwips(qreal pixels) const;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Marker { MarginStart, MarginEnd, FirstIndent, LeftIndent, RightIndent, Tab };
    struct Drag
    {
        Marker marker;
        int tab = -1; // index into the paragraph's tab stops
        qreal position = 0; // twips from the paper edge, while dragging
        bool moved = false; // letting go changes the document (a click on the bar does too)
    };
    // Where the markers stand, in twips from the paper's left (top) edge.
    struct Markers
    {
        qreal paper = 0;
        qreal marginStart = 0, marginEnd = 0;
        qreal firstIndent = 0, leftIndent = 0, rightIndent = 0;
        QList<KVTabStop> tabs; // positions from the left indent
    };

    Markers markers() const;
    qreal along(const QPointF &point) const;
    qreal across(const QPointF &point) const;
    qreal thickness() const;
    std::optional<Drag> markerAt(const QPointF &point, const Markers &at) const;
    static qreal measuredFrom(Marker marker, const Markers &at);
    // A position of the mouse in twips from the paper edge, to the next millimetre from base.
    qreal snapped(const QPointF &point, qreal base) const;
    void apply(const Drag &drag, bool offRuler);
    void applyMargin(Marker marker, qreal position);
    void applyIndent(Marker marker, qreal position);
    void applyTabs(const QList<KVTabStop> &tabs);
    void paintScale(QPainter &painter, const Markers &at);
    void paintMarkers(QPainter &painter, const Markers &at);

    Qt::Orientation m_orientation;
    KVDocumentEditor &m_editor;
    std::optional<Drag> m_drag;
    QPointF m_pressedAt;
};
