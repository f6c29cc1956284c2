/*
 * Holds a document's sections, styles, variables, pictures and defaults, and keeps every text of
 * every section in step with the default font and tab stop. Sections are owned through unique
 * pointers and built against this document. clone and appendSections take the other document's
 * pictures before they copy its sections. Styles are stored without field or object properties,
 * applied through cursors, and reapplied by restyle to each place that carries their name. Showing
 * or hiding field markers redoes every text's layout, because the render state is read while
 * laying out.
 */
#include "document/KVDocument.h"

#include "document/KVFields.h"
#include "document/KVTwips.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextImageFormat>

KVDocument::KVDocument()
{
    // The constructor goes through clear, so a new document starts with one section, the default
    // font, tab stop and widow control.
    clear();
}

KVDocument::~KVDocument() = default;

std::unique_ptr<KVDocument> KVDocument::clone() const
{
    auto copy = std::make_unique<KVDocument>();
    // Defaults first: the texts created below take them on.
    copy->m_defaultFont = m_defaultFont;
    copy->m_defaultTabStop = m_defaultTabStop;
    copy->m_widowOrphanControl = m_widowOrphanControl;
    copy->m_variables = m_variables;
    copy->m_styles = m_styles;
    copy->m_pictures = m_pictures;
    copy->m_fileName = m_fileName;
    copy->m_renderState = m_renderState;
    // make_unique ran the constructor, which made one empty section; it is dropped so the copy
    // holds exactly the source's sections.
    copy->m_sections.clear();
    copy->appendSections(*this);
    return copy;
}

void KVDocument::clear()
{
    // The program's forms are set in Arial 11 pt; new texts take these defaults.
    m_defaultFont = QFont(QStringLiteral("Arial"));
    m_defaultFont.setPointSizeF(11);
    // 720 twips are half an inch at 1440 twips per inch.
    m_defaultTabStop = 720;
    m_widowOrphanControl = true;
    m_sections.clear();
    // clear leaves exactly one section, the one body() and section(0) read.
    m_sections.push_back(std::make_unique<KVSection>(*this));
    m_variables.clear();
    m_styles.clear();
    m_pictures.clear();
}

KVSection &KVDocument::appendSection(const KVPageSetup &setup)
{
    m_sections.push_back(std::make_unique<KVSection>(*this));
    m_sections.back()->setPageSetup(setup);
    return *m_sections.back();
}

void KVDocument::takePictures(const KVDocument &other)
{
    // Each of the other store's pictures is copied under its own name.
    for (const QString &name : other.m_pictures.names())
        m_pictures.copyFrom(other.m_pictures, name);
}

void KVDocument::appendSections(const KVDocument &other)
{
    takePictures(other);
    for (int i = 0; i < other.sectionCount(); ++i)
        appendSection(KVPageSetup()).copyFrom(other.section(i));
}

QList<KVTextDocument *> KVDocument::texts() const
{
    QList<KVTextDocument *> list;
    for (const auto &section : m_sections)
        list += section->texts();
    return list;
}

void KVDocument::WriteDocumentVariable(const QString &name, const QString &value)
{
    // A variable is never stored empty, so writing empty text and never writing at all both read
    // back as empty text.
    if (value.isEmpty())
        m_variables.remove(name);
    else
        m_variables.insert(name, value);
}

void KVDocument::setDefaultFont(const QFont &font)
{
    m_defaultFont = font;
    // Both font and tab stop are reapplied to every existing text of every section.
    for (KVTextDocument *text : texts())
        applyDefaults(*text);
}

void KVDocument::setDefaultTabStop(int twips)
{
    // Clamped to at least 1 twip: 0 or a negative value gives a tab stop of 1 twip.
    m_defaultTabStop = qMax(1, twips);
    for (KVTextDocument *text : texts())
        applyDefaults(*text);
}

void KVDocument::applyDefaults(KVTextDocument &text) const
{
    text.setDefaultFont(m_defaultFont);
    QTextOption option = text.defaultTextOption();
    // The document keeps twips; Qt's text option takes pixels, converted by KVTwips.
    option.setTabStopDistance(KVTwips::toQtPixels(m_defaultTabStop));
    text.setDefaultTextOption(option);
}

const KVStyle *KVDocument::style(const QString &name) const
{
    // Linear search by exact name; setStyle keeps names unique, so at most one matches.
    for (const KVStyle &style : m_styles)
        if (style.name == name)
            return &style;
    return nullptr;
}

// A style taken from the text beside a field or picture would turn the text
// it is given to into objects; it keeps only the formatting.
void KVDocument::setStyle(const KVStyle &style)
{
    KVStyle plain = style;
    // plainFormat drops the object, image and field properties, so applying the style cannot turn
    // text into markers, pictures or text fields.
    plain.charFormat = KVFields::plainFormat(style.charFormat);
    // Without ObjectIndex, styled paragraphs are not joined to the text object, a list for
    // instance, the source paragraph belonged to.
    plain.blockFormat.clearProperty(QTextFormat::ObjectIndex);
    for (KVStyle &existing : m_styles) {
        // A style of the same name is overwritten in place and keeps its position in the list.
        if (existing.name == plain.name) {
            existing = plain;
            return;
        }
    }
    m_styles.append(plain);
}

bool KVDocument::applyStyle(QTextCursor &cursor, const QString &name) const
{
    const KVStyle *found = style(name);
    if (!found)
        return false;
    QTextCharFormat charFormat = found->charFormat;
    // A character style merges only into the selected characters and tags them with its name,
    // which restyle looks for.
    if (found->kind == KVStyleKind::Character) {
        charFormat.setProperty(KVTextProperty::CharacterStyle, name);
        cursor.mergeCharFormat(charFormat);
        return true;
    }
    QTextBlockFormat blockFormat = found->blockFormat;
    // The name stored in the block format is what restyle finds paragraphs by.
    blockFormat.setProperty(KVTextProperty::ParagraphStyle, name);
    cursor.mergeBlockFormat(blockFormat);
    // A paragraph style formats the whole paragraphs it touches.
    QTextCursor paragraphs(cursor.document());
    paragraphs.setPosition(cursor.document()->findBlock(cursor.selectionStart()).position());
    const QTextBlock last = cursor.document()->findBlock(cursor.selectionEnd());
    // A block's length includes its separator, hence the -1: a last block at 10 with length 6 ends
    // the selection at 15.
    paragraphs.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    paragraphs.mergeCharFormat(charFormat);
    // mergeBlockCharFormat also sets the paragraph's own character format, so an empty paragraph's
    // mark takes the style's characters too.
    paragraphs.mergeBlockCharFormat(charFormat);
    return true;
}

bool KVDocument::insertPicture(QTextCursor &cursor, const QByteArray &data, const QSizeF &size)
{
    // The store names the picture; an empty name means it refused the data, and nothing is
    // inserted.
    const QString name = m_pictures.add(data);
    if (name.isEmpty())
        return false;
    QTextImageFormat format;
    format.setName(name);
    // An empty size leaves width and height unset, so the picture shows at its own size.
    if (!size.isEmpty()) {
        format.setWidth(KVTwips::toQtPixels(size.width()));
        format.setHeight(KVTwips::toQtPixels(size.height()));
    }
    cursor.insertImage(format);
    return true;
}

void KVDocument::replaceFirstPageHeader(const KVDocument &letterhead)
{
    takePictures(letterhead);
    // Only the first section's first-page header is replaced, created if absent; the letterhead's
    // pictures come over first.
    section(0).ensureHeader(KVPageRange::FirstPage)->copyFrom(*letterhead.body());
}

// The places are gathered first: formatting them joins and splits fragments.
void KVDocument::restyle(const QString &name)
{
    const KVStyle *found = style(name);
    if (!found)
        return;
    const bool paragraph = found->kind == KVStyleKind::Paragraph;
    for (KVTextDocument *text : texts()) {
        QList<std::pair<int, int>> places;
        for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
            if (paragraph) {
                if (block.blockFormat().stringProperty(KVTextProperty::ParagraphStyle) == name)
                    places.append({block.position(), block.position()});
                continue;
            }
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                // Each fragment carrying the character style is recorded with its start and end.
                if (fragment.charFormat().stringProperty(KVTextProperty::CharacterStyle) == name)
                    places.append({fragment.position(), fragment.position() + fragment.length()});
            }
        }
        QTextCursor edit(text);
        // One edit block per text, so all places of that text undo together.
        edit.beginEditBlock();
        for (const auto &[from, to] : std::as_const(places)) {
            QTextCursor cursor(text);
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            applyStyle(cursor, name);
        }
        edit.endEditBlock();
    }
}

int KVDocument::wordCount() const
{
    // Runs of whitespace and object replacement characters (fields, pictures) separate words;
    // SkipEmptyParts drops empty pieces at the ends. Example: "a", U+FFFC, "b c" counts 3.
    static const QRegularExpression separators(QStringLiteral("[\\s\\x{FFFC}]+"));
    int count = 0;
    // Only bodies are counted, not headers or footers.
    for (const auto &section : m_sections)
        count += int(section->body()->toPlainText().split(separators, Qt::SkipEmptyParts).size());
    return count;
}

void KVDocument::setFieldMarkersVisible(bool visible)
{
    // Unchanged value: the layouts are kept.
    if (m_renderState.fieldMarkersVisible == visible)
        return;
    m_renderState.fieldMarkersVisible = visible;
    // Shown markers take room in the line.
    for (KVTextDocument *text : texts())
        text->invalidateLayout();
}
