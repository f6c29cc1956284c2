#include "document/widgets/KVRichTextEditor.h"

#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVLengthScale.h"
#include "document/KVSpellChecker.h"
#include "document/KVSpellHighlighter.h"
#include "document/KVTwips.h"
#include "document/fRechtschreibOptionen.h"
#include "document/fRechtschreibung.h"

#include <QAbstractTextDocumentLayout>
#include <QActionGroup>
#include <QComboBox>
#include <QFontComboBox>
#include <QImage>
#include <QMenu>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>

namespace {

// The editor measures in pixels of 96 dpi, the document in twips.
constexpr double kTwipsPerPixel = 1440.0 / 96.0;
constexpr int kMinZoom = 25;
constexpr int kMaxZoom = 500;
constexpr int kZoomStep = 10;
// Suggestions offered in the context menu; the spelling dialog shows all.
constexpr int kMenuSuggestions = 8;

QAction *formatAction(QToolBar *bar, const QString &text, const QString &tip, bool checkable = true)
{
    QAction *action = bar->addAction(text);
    action->setToolTip(tip);
    action->setCheckable(checkable);
    return action;
}

} // namespace

KVRichTextEditor::KVRichTextEditor(QWidget *parent)
    : QWidget(parent)
    , m_toolBar(new QToolBar(this))
    , m_edit(new QTextEdit(this))
    , m_source(std::make_unique<KVDocument>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_edit);
    m_edit->setAcceptRichText(false); // pasted text takes the formatting at the cursor
    m_edit->setLineWrapMode(QTextEdit::FixedPixelWidth);
    buildToolBar();
    clear();
    m_edit->viewport()->installEventFilter(this);

    connect(m_edit, &QTextEdit::currentCharFormatChanged, this, &KVRichTextEditor::showFormat);
    connect(m_edit, &QTextEdit::cursorPositionChanged, this, &KVRichTextEditor::showAlignment);
    connect(m_edit->document(), &QTextDocument::modificationChanged, this, &KVRichTextEditor::modificationChanged);
}

KVRichTextEditor::~KVRichTextEditor() = default;

void KVRichTextEditor::buildToolBar()
{
    m_font = new QFontComboBox(m_toolBar);
    m_font->setFontFilters(QFontComboBox::ScalableFonts);
    m_toolBar->addWidget(m_font);
    connect(m_font, &QFontComboBox::textActivated, this, [this](const QString &family) {
        QTextCharFormat format;
        format.setFontFamilies(QStringList{family});
        mergeFormat(format);
    });

    m_size = new QComboBox(m_toolBar);
    m_size->setEditable(true);
    for (int size = 6; size <= 96; size += size < 12 ? 1 : size < 28 ? 2 : size < 48 ? 8 : 24)
        m_size->addItem(QString::number(size));
    m_toolBar->addWidget(m_size);
    connect(m_size, &QComboBox::textActivated, this, [this](const QString &text) {
        bool ok = false;
        const double size = text.toDouble(&ok);
        if (!ok || size < 6 || size > 96)
            return;
        QTextCharFormat format;
        format.setFontPointSize(size);
        mergeFormat(format);
    });

    m_bold = formatAction(m_toolBar, QStringLiteral("F"), QStringLiteral("Fett"));
    QFont look = m_bold->font();
    look.setBold(true);
    m_bold->setFont(look);
    connect(m_bold, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
        mergeFormat(format);
    });
    m_italic = formatAction(m_toolBar, QStringLiteral("K"), QStringLiteral("Kursiv"));
    look = m_italic->font();
    look.setItalic(true);
    m_italic->setFont(look);
    connect(m_italic, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontItalic(on);
        mergeFormat(format);
    });
    m_underline = formatAction(m_toolBar, QStringLiteral("U"), QStringLiteral("Unterstrichen"));
    look = m_underline->font();
    look.setUnderline(true);
    m_underline->setFont(look);
    connect(m_underline, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontUnderline(on);
        mergeFormat(format);
    });
    m_superscript = formatAction(m_toolBar, QStringLiteral("x²"), QStringLiteral("Hochgestellt"));
    connect(m_superscript, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat format;
        format.setVerticalAlignment(on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
        mergeFormat(format);
    });

    m_toolBar->addSeparator();
    auto *alignments = new QActionGroup(this);
    const struct { const char *text; const char *tip; Qt::Alignment alignment; } kinds[] = {
        {"links", "Linksbündig", Qt::AlignLeft},
        {"mitte", "Zentriert", Qt::AlignHCenter},
        {"rechts", "Rechtsbündig", Qt::AlignRight},
        {"Block", "Blocksatz", Qt::AlignJustify},
    };
    for (const auto &kind : kinds) {
        QAction *action = formatAction(m_toolBar, QString::fromUtf8(kind.text), QString::fromUtf8(kind.tip));
        alignments->addAction(action);
        m_alignments.append(action);
        const Qt::Alignment alignment = kind.alignment;
        connect(action, &QAction::triggered, this, [this, alignment] { m_edit->setAlignment(alignment); });
    }

    m_toolBar->addSeparator();
    connect(formatAction(m_toolBar, QStringLiteral("+"), QStringLiteral("Vergrößern"), false), &QAction::triggered, this,
            [this] { setZoom(m_zoom + kZoomStep); });
    connect(formatAction(m_toolBar, QStringLiteral("−"), QStringLiteral("Verkleinern"), false), &QAction::triggered, this,
            [this] { setZoom(m_zoom - kZoomStep); });
    QAction *undo = formatAction(m_toolBar, QStringLiteral("↶"), QStringLiteral("Rückgängig"), false);
    undo->setEnabled(false);
    connect(undo, &QAction::triggered, m_edit, &QTextEdit::undo);
    connect(m_edit, &QTextEdit::undoAvailable, undo, &QAction::setEnabled);
}

bool KVRichTextEditor::setContent(const QString &stored)
{
    bool readable = true;
    m_source = KVDocumentIO::fromText(stored, &readable);
    if (!readable)
        m_source = KVDocumentIO::fromText(QString());
    if (m_defaultTabStop > 0)
        m_source->setDefaultTabStop(m_defaultTabStop);
    QTextDocument *text = m_edit->document();
    text->clear();
    text->setDefaultFont(m_source->defaultFont());
    for (const QString &name : m_source->pictures().names())
        text->addResource(QTextDocument::ImageResource, QUrl(name), m_source->pictures().image(name));
    QTextCursor cursor(text);
    cursor.insertFragment(QTextDocumentFragment(m_source->body()));
    QTextCursor first(text);
    first.setBlockFormat(m_source->body()->firstBlock().blockFormat());
    KVLengthScale::scale(*text, 1.0 / kTwipsPerPixel);
    applyLayoutResolution();
    text->clearUndoRedoStacks();
    text->setModified(false);
    m_edit->moveCursor(QTextCursor::Start);
    // The edit announces only changes of the format; a new text may start with the same.
    showFormat(m_edit->currentCharFormat());
    showAlignment();
    return readable;
}

QString KVRichTextEditor::content() const
{
    QTextDocument copy;
    QTextCursor(&copy).insertFragment(QTextDocumentFragment(m_edit->document()));
    QTextCursor(&copy).setBlockFormat(m_edit->document()->firstBlock().blockFormat());
    KVLengthScale::scale(copy, kTwipsPerPixel);

    KVDocument document;
    document.setDefaultFont(m_source->defaultFont());
    document.setDefaultTabStop(m_source->defaultTabStop());
    document.pictures() = m_source->pictures();
    document.body()->copyFrom(copy);
    return KVDocumentIO::toText(document);
}

void KVRichTextEditor::clear()
{
    setContent(QString());
}

void KVRichTextEditor::insertText(const QString &text)
{
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QString(QChar::ParagraphSeparator));
    normalized.replace(QLatin1Char('\r'), QChar::ParagraphSeparator);
    normalized.replace(QLatin1Char('\n'), QChar::LineSeparator);
    m_edit->textCursor().insertText(normalized);
    m_edit->ensureCursorVisible();
}

bool KVRichTextEditor::isModified() const
{
    return m_edit->document()->isModified();
}

void KVRichTextEditor::setModified(bool modified)
{
    m_edit->document()->setModified(modified);
}

void KVRichTextEditor::setZoom(int percent)
{
    if (m_zoomToWidth)
        setZoomToWidth(false);
    m_zoom = qBound(kMinZoom, percent, kMaxZoom);
    applyLayoutResolution();
}

void KVRichTextEditor::setZoomToWidth(bool on)
{
    m_zoomToWidth = on;
    // A scroll bar that came and went with the text's height would change
    // the width, and so the zoom, back and forth.
    m_edit->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    m_edit->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    if (on)
        fitZoomToWidth();
}

bool KVRichTextEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit->viewport() && event->type() == QEvent::Resize && m_zoomToWidth)
        fitZoomToWidth();
    return QWidget::eventFilter(watched, event);
}

// The wrapping width plus the document's margins fill the visible width.
void KVRichTextEditor::fitZoomToWidth()
{
    const double margins = 2 * m_edit->document()->documentMargin();
    const double textPixels = m_textWidth / kTwipsPerPixel;
    const int fitting = int((m_edit->viewport()->width() - margins) * 100.0 / textPixels);
    const int zoom = qBound(kMinZoom, fitting, kMaxZoom);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    applyLayoutResolution();
}

void KVRichTextEditor::setTextWidth(int twips)
{
    m_textWidth = qMax(567, twips);
    if (m_zoomToWidth)
        fitZoomToWidth();
    applyLayoutResolution();
}

void KVRichTextEditor::setReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
    m_toolBar->setEnabled(!readOnly);
}

void KVRichTextEditor::setDefaultTabStop(int twips)
{
    m_defaultTabStop = twips;
    m_source->setDefaultTabStop(twips);
    applyLayoutResolution();
}

void KVRichTextEditor::setParagraphMarksVisible(bool visible)
{
    QTextDocument *text = m_edit->document();
    QTextOption option = text->defaultTextOption();
    option.setFlags(visible ? option.flags() | QTextOption::ShowLineAndParagraphSeparators
                            : option.flags() & ~QTextOption::ShowLineAndParagraphSeparators);
    text->setDefaultTextOption(option);
}

// Zooming lays the text out for a resolution of 96 dpi times the zoom: fonts,
// tables and pictures grow with it, and so do the wrapping width and the tab stops.
void KVRichTextEditor::applyLayoutResolution()
{
    const double dpi = 96.0 * m_zoom / 100.0;
    auto device = std::make_unique<QImage>(1, 1, QImage::Format_Mono);
    device->setDotsPerMeterX(qRound(dpi / 0.0254));
    device->setDotsPerMeterY(qRound(dpi / 0.0254));
    QTextDocument *text = m_edit->document();
    text->documentLayout()->setPaintDevice(device.get());
    m_layoutDevice = std::move(device);
    QTextOption option = text->defaultTextOption();
    option.setTabStopDistance(KVTwips::toDevice(m_source->defaultTabStop(), dpi));
    text->setDefaultTextOption(option);
    m_edit->setLineWrapColumnOrWidth(qRound(KVTwips::toDevice(m_textWidth, dpi)));
    text->markContentsDirty(0, text->characterCount());
}

void KVRichTextEditor::setSpellChecker(KVSpellChecker *checker)
{
    delete m_highlighter.data(); // takes its marks with it
    disconnect(m_edit, &QWidget::customContextMenuRequested, this, nullptr);
    m_spellChecker = checker;
    if (!checker) {
        m_edit->setContextMenuPolicy(Qt::DefaultContextMenu);
        return;
    }
    m_highlighter = new KVSpellHighlighter(m_edit->document(), checker);
    m_edit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_edit, &QWidget::customContextMenuRequested, this, &KVRichTextEditor::showContextMenu);
}

KVSpellChecker *KVRichTextEditor::spellChecker() const
{
    return m_spellChecker;
}

// The position is in the coordinates of the edit's viewport.
void KVRichTextEditor::showContextMenu(const QPoint &position)
{
    QMenu menu(this);
    addSpellingEntries(menu, position);
    addEditEntries(menu);
    menu.addSeparator();
    const bool editable = !m_edit->isReadOnly() && m_spellChecker;
    menu.addAction(QStringLiteral("Rechtschreibprüfung..."), this, [this] {
        if (m_spellChecker)
            TfrmRechtschreibung::Run(m_edit, *m_spellChecker, this);
    })->setEnabled(editable);
    menu.addAction(QStringLiteral("Rechtschreibprüfung Einstellungen..."), this, [this] {
        if (m_spellChecker)
            TfrmRechtschreibOptionen(*m_spellChecker, this).exec();
    })->setEnabled(m_spellChecker);
    menu.exec(m_edit->viewport()->mapToGlobal(position));
}

// A misspelt word under the mouse: its suggestions, then adding and ignoring it.
void KVRichTextEditor::addSpellingEntries(QMenu &menu, const QPoint &position)
{
    if (!m_spellChecker || m_edit->isReadOnly())
        return;
    const QTextCursor at = m_edit->cursorForPosition(position);
    const QTextBlock block = at.block();
    const int offset = at.positionInBlock();
    for (const KVSpellRange &range : m_spellChecker->misspelt(block.text())) {
        if (offset < range.start || offset > range.start + range.length)
            continue;
        QTextCursor word(m_edit->document());
        word.setPosition(block.position() + range.start);
        word.setPosition(block.position() + range.start + range.length, QTextCursor::KeepAnchor);
        const QString text = word.selectedText();
        const QStringList suggestions = m_spellChecker->suggestions(text).mid(0, kMenuSuggestions);
        for (const QString &suggestion : suggestions)
            menu.addAction(suggestion, this, [word, suggestion]() mutable { word.insertText(suggestion); });
        if (suggestions.isEmpty())
            menu.addAction(QStringLiteral("(keine Vorschläge)"))->setEnabled(false);
        menu.addSeparator();
        menu.addAction(QStringLiteral("Zum Wörterbuch hinzufügen"), this,
                       [this, text] { m_spellChecker->addToUserWords(text); });
        menu.addAction(QStringLiteral("Ignorieren"), this, [this, text] { m_spellChecker->ignoreForSession(text); });
        menu.addSeparator();
        return;
    }
}

// Each of these marks the text as changed, whatever it did to it.
void KVRichTextEditor::addEditEntries(QMenu &menu)
{
    const bool editable = !m_edit->isReadOnly();
    const bool selection = m_edit->textCursor().hasSelection();
    const auto entry = [this, &menu](const QString &text, void (QTextEdit::*command)(), bool enabled) {
        // std::invoke rather than `m_edit->*command`: GCC 12's vptr check misreads the latter in a lambda.
        menu.addAction(text, this, [this, command] {
            std::invoke(command, m_edit);
            setModified(true);
        })->setEnabled(enabled);
    };
    entry(QStringLiteral("Rückgängig"), &QTextEdit::undo, editable && m_edit->document()->isUndoAvailable());
    entry(QStringLiteral("Ausschneiden"), &QTextEdit::cut, editable && selection);
    entry(QStringLiteral("Kopieren"), &QTextEdit::copy, selection);
    entry(QStringLiteral("Einfügen"), &QTextEdit::paste, editable && m_edit->canPaste());
    entry(QStringLiteral("Alles Markieren"), &QTextEdit::selectAll, true);
}

void KVRichTextEditor::mergeFormat(const QTextCharFormat &format)
{
    QTextCursor cursor = m_edit->textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    m_edit->mergeCurrentCharFormat(format);
    m_edit->setFocus();
}

void KVRichTextEditor::showFormat(const QTextCharFormat &format)
{
    const QFont font = format.font().resolve(m_edit->document()->defaultFont());
    m_font->setCurrentFont(font);
    m_size->setEditText(QString::number(font.pointSizeF()));
    m_bold->setChecked(font.bold());
    m_italic->setChecked(font.italic());
    m_underline->setChecked(font.underline());
    m_superscript->setChecked(format.verticalAlignment() == QTextCharFormat::AlignSuperScript);
}

void KVRichTextEditor::showAlignment()
{
    const Qt::Alignment alignment = m_edit->alignment() & Qt::AlignHorizontal_Mask;
    const Qt::Alignment kinds[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    for (int i = 0; i < 4; ++i)
        m_alignments[i]->setChecked(alignment == kinds[i] || (i == 0 && alignment == Qt::AlignLeading));
}
