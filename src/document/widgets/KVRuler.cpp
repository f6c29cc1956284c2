/*
 * Draws a ruler along a document editor and lets the mouse change the page and paragraph through
 * it. The horizontal ruler shows the paper width, the left and right margins, and the indents and
 * tab stops of the paragraph at the cursor; the vertical ruler shows only the paper height and the
 * top and bottom margins. markers() reads all positions afresh from the active section's page
 * setup and the cursor's block format. A press picks a marker or starts a new tab stop, each move
 * snaps it to millimetres, and the release writes it back through applyMargin, applyIndent or
 * applyTabs. Editor signals, scroll bars and viewport resizes only trigger a repaint.
 */
#include "document/widgets/KVRuler.h"

#include "document/KVDocument.h"
#include "document/KVTabStop.h"
#include "document/KVTwips.h"
#include "document/fWPSeite.h"
#include "document/widgets/KVDocumentEditor.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace {

constexpr int kThickness = 22;
constexpr int kGrip = 5; // pixels either side of a marker that take hold of it
constexpr int kClickSlack = 3; // a press that moves no further is a click
constexpr int kOffRuler = 12; // a tab stop let go this far off the ruler is removed
// The step every dragged marker snaps to.
constexpr qreal kMillimetre = KVTwips::PerCm / 10;
constexpr qreal kQuarterCm = KVTwips::PerCm / 4;
const QColor kMarginShade(0xb4, 0xb4, 0xb4);

// Sets only the position; every other field keeps KVTabStop's defaults.
KVTabStop leftStop(qreal position)
{
    KVTabStop stop;
    stop.position = position;
    return stop;
}

} // namespace

KVRuler::KVRuler(Qt::Orientation orientation, KVDocumentEditor &editor, QWidget *parent)
    : QWidget(parent)
    , m_orientation(orientation)
    , m_editor(editor)
{
    // Only the thickness is fixed; the length follows the layout.
    if (orientation == Qt::Horizontal)
        setFixedHeight(kThickness);
    else
        setFixedWidth(kThickness);
    // Every connection only repaints, because paintEvent reads the markers afresh each time.
    const auto refresh = [this] { update(); };
    connect(&editor, &KVDocumentEditor::cursorPositionChanged, this, refresh);
    connect(&editor, &KVDocumentEditor::activeTextChanged, this, refresh);
    connect(&editor, &KVDocumentEditor::viewChanged, this, refresh);
    connect(editor.horizontalScrollBar(), &QScrollBar::valueChanged, this, refresh);
    connect(editor.verticalScrollBar(), &QScrollBar::valueChanged, this, refresh);
    // A fixed zoom centres the sheets anew when the window is resized.
    editor.viewport()->installEventFilter(this);
}

QSize KVRuler::sizeHint() const
{
    return m_orientation == Qt::Horizontal ? QSize(200, kThickness) : QSize(kThickness, 200);
}

bool KVRuler::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize)
        update();
    return QWidget::eventFilter(watched, event);
}

// Page edge in ruler coordinates: the viewport origin is mapped through global coordinates into
// this widget, then the current page's offset is added. For example, with the viewport at 22 px,
// the page left at 30 px and a scale of 0.05 px per twip, 1000 twips lands at 22 + 30 + 50 = 102
// px.
qreal KVRuler::toPixels(qreal twips) const
{
    const QRectF page = m_editor.currentPageRect();
    const QPointF viewport = mapFromGlobal(m_editor.viewport()->mapToGlobal(QPointF(0, 0)));
    const qreal edge = m_orientation == Qt::Horizontal ? viewport.x() + page.left() : viewport.y() + page.top();
    return edge + twips * m_editor.scale();
}

qreal KVRuler::toTwips(qreal pixels) const
{
    // The inverse of toPixels, using toPixels(0) as the page edge.
    return (pixels - toPixels(0)) / m_editor.scale();
}

qreal KVRuler::along(const QPointF &point) const
{
    return m_orientation == Qt::Horizontal ? point.x() : point.y();
}

qreal KVRuler::across(const QPointF &point) const
{
    return m_orientation == Qt::Horizontal ? point.y() : point.x();
}

qreal KVRuler::thickness() const
{
    return m_orientation == Qt::Horizontal ? height() : width();
}

// Returns default-built Markers when there is no document or active text. All positions are twips
// from the paper's leading edge, except tab positions, which stay relative to the left indent.
KVRuler::Markers KVRuler::markers() const
{
    Markers at;
    const KVDocument *document = m_editor.document();
    if (!document || !m_editor.activeText())
        return at;
    const KVPageSetup setup = document->section(m_editor.activeSection()).pageSetup();
    if (m_orientation == Qt::Vertical) {
        at.paper = setup.paperHeight;
        at.marginStart = setup.marginTop;
        at.marginEnd = setup.paperHeight - setup.marginBottom;
        return at;
    }
    at.paper = setup.paperWidth;
    at.marginStart = setup.marginLeft;
    at.marginEnd = setup.paperWidth - setup.marginRight;
    const QTextBlockFormat format = m_editor.textCursor().blockFormat();
    at.leftIndent = at.marginStart + format.leftMargin();
    // The first-line indent is offset from the left indent, so a negative textIndent gives a
    // hanging first line.
    at.firstIndent = at.leftIndent + format.textIndent();
    at.rightIndent = at.marginEnd - format.rightMargin();
    at.tabs = KVTabStop::of(format);
    return at;
}

// The order of the tests sets the priority: first-line indent in the top third, left then right
// indent in the bottom third, tabs in the lower half, and margins at any depth.
std::optional<KVRuler::Drag> KVRuler::markerAt(const QPointF &point, const Markers &at) const
{
    const qreal position = along(point);
    const qreal depth = across(point);
    const auto near = [&](qreal twips) { return qAbs(toPixels(twips) - position) <= kGrip; };
    if (m_orientation == Qt::Horizontal) {
        // The first-line marker hangs from the top, the others stand on the bottom.
        if (depth < thickness() / 3 && near(at.firstIndent))
            return Drag{Marker::FirstIndent, -1, at.firstIndent};
        if (depth > thickness() * 2 / 3 && near(at.leftIndent))
            return Drag{Marker::LeftIndent, -1, at.leftIndent};
        if (depth > thickness() * 2 / 3 && near(at.rightIndent))
            return Drag{Marker::RightIndent, -1, at.rightIndent};
        // The depth test sits in the loop condition, so a press in the upper half skips all tabs.
        for (int i = 0; depth >= thickness() / 2 && i < at.tabs.size(); ++i) {
            if (near(at.leftIndent + at.tabs[i].position))
                return Drag{Marker::Tab, i, at.leftIndent + at.tabs[i].position};
        }
    }
    if (near(at.marginStart))
        return Drag{Marker::MarginStart, -1, at.marginStart};
    if (near(at.marginEnd))
        return Drag{Marker::MarginEnd, -1, at.marginEnd};
    return std::nullopt;
}

// Each marker keeps to whole millimetres from the edge it is measured from.
qreal KVRuler::measuredFrom(Marker marker, const Markers &at)
{
    // Tab falls through to the left indent, because tab positions are stored relative to it.
    switch (marker) {
    case Marker::MarginStart:
        return 0;
    case Marker::MarginEnd:
        return at.paper;
    case Marker::FirstIndent:
    case Marker::LeftIndent:
        return at.marginStart;
    case Marker::RightIndent:
        return at.marginEnd;
    case Marker::Tab:
        break;
    }
    return at.leftIndent;
}

qreal KVRuler::snapped(const QPointF &point, qreal base) const
{
    // Rounds the distance from base to whole millimetres, so a pointer 2.4 mm past base gives base
    // + 2 × kMillimetre.
    return base + qRound((toTwips(along(point)) - base) / kMillimetre) * kMillimetre;
}

void KVRuler::mousePressEvent(QMouseEvent *event)
{
    // Clearing first means a rejected press never leaves an earlier drag behind.
    m_drag.reset();
    if (event->button() != Qt::LeftButton || !m_editor.document() || !m_editor.activeText() || m_editor.isReadOnly())
        return;
    const Markers at = markers();
    // Kept so mouseMoveEvent can measure the slack against it.
    m_pressedAt = event->position();
    m_drag = markerAt(m_pressedAt, at);
    // A press on the bar between the margins sets a new left tab stop.
    const qreal position = toTwips(along(m_pressedAt));
    if (!m_drag && m_orientation == Qt::Horizontal && position > at.marginStart && position < at.marginEnd)
        m_drag = Drag{Marker::Tab, -1, snapped(m_pressedAt, at.leftIndent), true};
    update();
}

void KVRuler::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_drag)
        return;
    const QPointF point = event->position();
    // Once past the slack, the drag stays moved even if the pointer comes back.
    if ((point - m_pressedAt).manhattanLength() > kClickSlack)
        m_drag->moved = true;
    if (!m_drag->moved)
        return;
    // The markers are re-read on each move, so the snapping base follows the current format.
    m_drag->position = snapped(point, measuredFrom(m_drag->marker, markers()));
    update();
}

void KVRuler::mouseReleaseEvent(QMouseEvent *event)
{
    // The drag is cleared before it is applied, so the repaint shows the stored format.
    const std::optional<Drag> drag = std::exchange(m_drag, std::nullopt);
    update();
    if (!drag || !drag->moved || event->button() != Qt::LeftButton)
        return;
    const qreal depth = across(event->position());
    // A release more than kOffRuler past either side of the ruler's thickness counts as off the
    // ruler.
    apply(*drag, depth < -kOffRuler || depth > thickness() + kOffRuler);
}

void KVRuler::apply(const Drag &drag, bool offRuler)
{
    switch (drag.marker) {
    case Marker::MarginStart:
    case Marker::MarginEnd:
        applyMargin(drag.marker, drag.position);
        break;
    case Marker::FirstIndent:
    case Marker::LeftIndent:
    case Marker::RightIndent:
        applyIndent(drag.marker, drag.position);
        break;
    case Marker::Tab: {
        const Markers at = markers();
        QList<KVTabStop> tabs = at.tabs;
        // Converted to a whole number of twips relative to the left indent, and never negative.
        const qreal position = qMax(0.0, qRound(drag.position - at.leftIndent) * 1.0);
        if (drag.tab >= 0)
            tabs.removeAt(drag.tab);
        // A moved stop keeps its other fields and only gets the new position; dropped off the
        // ruler, it is only removed.
        if (drag.tab >= 0 && !offRuler) {
            KVTabStop moved = at.tabs[drag.tab];
            moved.position = position;
            tabs.append(moved);
        } else if (drag.tab < 0 && !offRuler) {
            tabs.append(leftStop(position));
        }
        // A stop that lands on another replaces it.
        for (int i = 0; i + 1 < tabs.size(); ++i) {
            if (qAbs(tabs[i].position - position) < 1)
                tabs.removeAt(i--);
        }
        applyTabs(tabs);
        break;
    }
    }
}

void KVRuler::applyMargin(Marker marker, qreal position)
{
    // The end margins are stored as distances from the far paper edge: an end marker at 10000 on
    // paper 11906 wide gives marginRight 1906.
    KVPageSetup setup = m_editor.document()->section(m_editor.activeSection()).pageSetup();
    const int twips = qRound(position);
    if (m_orientation == Qt::Horizontal && marker == Marker::MarginStart)
        setup.marginLeft = twips;
    else if (m_orientation == Qt::Horizontal)
        setup.marginRight = setup.paperWidth - twips;
    else if (marker == Marker::MarginStart)
        setup.marginTop = twips;
    else
        setup.marginBottom = setup.paperHeight - twips;
    TfrmWPSeite::Apply(m_editor, setup);
}

void KVRuler::applyIndent(Marker marker, qreal position)
{
    const Markers at = markers();
    // Absolute positions from the paper edge, as markers() gives them.
    qreal left = at.leftIndent, first = at.firstIndent, right = at.rightIndent;
    if (marker == Marker::LeftIndent)
        left = position; // the first line stays where it is
    else if (marker == Marker::FirstIndent)
        first = position;
    else
        right = position;
    // No indent may leave the text less than a centimetre.
    if (right - qMax(left, first) < KVTwips::PerCm)
        return;
    // Converted back to the format's measures: the left margin from the page margin, the first
    // line from the left indent, and the right margin from the page's right margin.
    QTextBlockFormat change;
    change.setLeftMargin(qRound(left - at.marginStart));
    change.setTextIndent(qRound(first - left));
    change.setRightMargin(qRound(at.marginEnd - right));
    QTextCursor cursor = m_editor.textCursor();
    const QTextBlockFormat current = cursor.blockFormat();
    // A drag that ends where the format already is changes nothing.
    if (current.leftMargin() == change.leftMargin() && current.textIndent() == change.textIndent()
        && current.rightMargin() == change.rightMargin())
        return;
    cursor.mergeBlockFormat(change); // one undo step for all selected paragraphs
    m_editor.setTextCursor(cursor);
}

void KVRuler::applyTabs(const QList<KVTabStop> &tabs)
{
    QTextCursor cursor = m_editor.textCursor();
    // Skips merging when the list is unchanged, as applyIndent does for indents.
    if (KVTabStop::of(cursor.blockFormat()) == tabs)
        return;
    QTextBlockFormat change;
    KVTabStop::set(change, tabs);
    cursor.mergeBlockFormat(change);
    m_editor.setTextCursor(cursor);
}

void KVRuler::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!m_editor.document() || !m_editor.activeText())
        return;
    Markers at = markers();
    // A press that has not moved shows the stored positions.
    if (m_drag && m_drag->moved) {
        // The marker being dragged is shown where it would go.
        const qreal position = m_drag->position;
        switch (m_drag->marker) {
        case Marker::MarginStart:
            at.marginStart = position;
            break;
        case Marker::MarginEnd:
            at.marginEnd = position;
            break;
        case Marker::FirstIndent:
            at.firstIndent = position;
            break;
        case Marker::LeftIndent:
            at.leftIndent = position;
            break;
        case Marker::RightIndent:
            at.rightIndent = position;
            break;
        case Marker::Tab:
            if (m_drag->tab >= 0)
                at.tabs[m_drag->tab].position = position - at.leftIndent;
            else
                at.tabs.append(leftStop(position - at.leftIndent));
            break;
        }
    }
    paintScale(painter, at);
    // The vertical ruler has neither indents nor tabs to show.
    if (m_orientation == Qt::Horizontal)
        paintMarkers(painter, at);
}

// Paper white between the margins, shaded in them; a mark every quarter
// centimetre and the centimetres counted from the margin outwards.
void KVRuler::paintScale(QPainter &painter, const Markers &at)
{
    const qreal depth = thickness();
    const auto span = [&](qreal from, qreal to) {
        const qreal a = toPixels(from), b = toPixels(to);
        // Inset 3 pixels on each side across the ruler.
        return m_orientation == Qt::Horizontal ? QRectF(a, 3, b - a, depth - 6) : QRectF(3, a, depth - 6, b - a);
    };
    painter.fillRect(span(0, at.paper), kMarginShade);
    painter.fillRect(span(at.marginStart, at.marginEnd), Qt::white);

    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const qreal cm = KVTwips::PerCm * m_editor.scale();
    // Labels every whole centimetre at 14 px per cm or more, every second one at 7 px or more, and
    // every fifth one below that.
    const int every = cm >= 14 ? 1 : cm >= 7 ? 2 : 5; // numbers that would crowd are left out
    // Quarters are counted from the margin start over the whole paper; a 2 cm margin gives first =
    // -8, so numbers count outwards on both sides.
    const int first = int(std::ceil(-at.marginStart / kQuarterCm));
    const int last = int(std::floor((at.paper - at.marginStart) / kQuarterCm));
    for (int quarter = first; quarter <= last; ++quarter) {
        const qreal p = toPixels(at.marginStart + quarter * kQuarterCm);
        const int whole = qAbs(quarter) / 4;
        QRectF mark;
        // A labelled centimetre replaces its tick; the margin itself (whole 0) keeps a tick.
        if (quarter % 4 == 0 && whole % every == 0 && whole > 0) {
            const QRectF box = m_orientation == Qt::Horizontal ? QRectF(p - 10, 0, 20, depth)
                                                                : QRectF(0, p - 10, depth, 20);
            painter.drawText(box, Qt::AlignCenter, QString::number(whole));
            continue;
        }
        // Ticks are half the depth at whole centimetres, a quarter at half centimetres and an
        // eighth at the other quarters.
        const qreal length = quarter % 4 == 0 ? depth / 2 : quarter % 2 == 0 ? depth / 4 : depth / 8;
        const qreal from = (depth - length) / 2;
        if (m_orientation == Qt::Horizontal)
            painter.drawLine(QPointF(p, from), QPointF(p, from + length));
        else
            painter.drawLine(QPointF(from, p), QPointF(from + length, p));
    }
}

void KVRuler::paintMarkers(QPainter &painter, const Markers &at)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    painter.setBrush(palette().button());
    const qreal depth = thickness();
    // Triangles are 8 px wide and 6 deep, hanging from the top edge or standing on the bottom one.
    const auto triangle = [&](qreal twips, bool down) {
        const qreal x = toPixels(twips);
        QPainterPath path;
        if (down) {
            path.moveTo(x - 4, 0);
            path.lineTo(x + 4, 0);
            path.lineTo(x, 6);
        } else {
            path.moveTo(x - 4, depth);
            path.lineTo(x + 4, depth);
            path.lineTo(x, depth - 6);
        }
        path.closeSubpath();
        painter.drawPath(path);
    };
    triangle(at.firstIndent, true);
    triangle(at.leftIndent, false);
    triangle(at.rightIndent, false);

    // Left └, right ┘, centred ┴, decimal ┴ with a point.
    painter.setPen(QPen(Qt::black, 1.5));
    const qreal foot = depth - 8;
    for (const KVTabStop &tab : at.tabs) {
        const qreal x = toPixels(at.leftIndent + tab.position);
        painter.drawLine(QPointF(x, foot - 6), QPointF(x, foot));
        // Left stops extend only right, right stops only left, and all other types both ways.
        const qreal from = tab.type == QTextOption::LeftTab ? x : x - 4;
        const qreal to = tab.type == QTextOption::RightTab ? x : x + 4;
        painter.drawLine(QPointF(from, foot), QPointF(to, foot));
        if (tab.type == QTextOption::DelimiterTab)
            painter.drawPoint(QPointF(x + 3, foot - 3));
    }
}

QGridLayout *KVRuler::surround(KVDocumentEditor &editor)
{
    // The rulers become children of the editor's parent; the grid leaves cell 0,0 empty and has no
    // parent, so the caller installs it.
    auto *horizontal = new KVRuler(Qt::Horizontal, editor, editor.parentWidget());
    horizontal->setObjectName(QStringLiteral("LinealHorizontal"));
    auto *vertical = new KVRuler(Qt::Vertical, editor, editor.parentWidget());
    vertical->setObjectName(QStringLiteral("LinealVertikal"));
    auto *grid = new QGridLayout;
    grid->setSpacing(0);
    grid->addWidget(horizontal, 0, 1);
    grid->addWidget(vertical, 1, 0);
    grid->addWidget(&editor, 1, 1);
    return grid;
}
