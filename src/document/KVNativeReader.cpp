/*
 * Reads the native XML into a KVDocument, replacing its content. read clears the document,
 * requires a kvdocument root and dispatches settings, variables, styles, pictures and sections,
 * skipping any other element. Each body, header and footer is filled by text(), which opens one
 * edit block and descends through container, paragraph and table; table calls container again for
 * every cell, down to kMaxTableDepth. m_pictureNames maps the picture names the file declares to
 * the names the picture store returns, so it only helps elements after the pictures element.
 * Numeric attributes are clamped to a range, and absent or non-numeric ones keep a default.
 */
#include "document/KVNativeFormat.h"

#include "document/KVDocument.h"
#include "document/KVFields.h"
#include "document/KVFormatAttributes.h"
#include "document/KVListStyle.h"
#include "document/KVTextFieldValue.h"
#include "document/KVTwips.h"

#include <QHash>
#include <QTextCursor>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <QXmlStreamReader>

namespace {

// A table nested more deeply than this is skipped with everything inside it.
constexpr int kMaxTableDepth = 8;
// Upper bound for a table's columns attribute.
constexpr int kMaxColumns = 64;

using KVFormatAttributes::readLength;

// A missing or unknown kind is read as a data field.
KVFieldKind kindFrom(QStringView name)
{
    if (name == QLatin1String("form"))
        return KVFieldKind::Form;
    if (name == QLatin1String("choice"))
        return KVFieldKind::Choice;
    return KVFieldKind::Data;
}

// A missing or unknown range means all pages; the value is returned as int and cast back by the
// caller.
int rangeFrom(QStringView name)
{
    if (name == QLatin1String("first"))
        return int(KVPageRange::FirstPage);
    if (name == QLatin1String("other"))
        return int(KVPageRange::OtherPages);
    return int(KVPageRange::AllPages);
}

// A missing or non-numeric attribute yields fallback, which is not clamped; a number is clamped,
// so colspan 5 with 3 columns left gives 3. joinList relies on this, passing 0 as a fallback
// outside its range to mean "no list".
int boundedInt(const QXmlStreamAttributes &attributes, const QString &name, int low, int high, int fallback)
{
    bool ok = false;
    const int value = attributes.value(name).toInt(&ok);
    return ok ? qBound(low, value, high) : fallback;
}

// Text runs never hold paragraph breaks or object characters; a file that
// has them gets line breaks and loses the stray objects.
QString runText(QString text)
{
    // CRLF is replaced first so that it becomes one line separator; the loop below would otherwise
    // turn "a\r\nb" into two.
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    for (QChar &ch : text) {
        if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r') || ch == QChar::ParagraphSeparator)
            ch = QChar::LineSeparator;
    }
    // Objects come only from their own elements (fields, text fields, images), never from run
    // text.
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

class Reader
{
public:
    Reader(const QByteArray &data, KVDocument &document)
        : m_xml(data)
        , m_document(document)
    {
    }

    bool read(QString *error)
    {
        // Cleared first: whatever fails later, the document holds only what this file supplied up
        // to that point.
        m_document.clear();
        if (!m_xml.readNextStartElement() || m_xml.name() != QLatin1String("kvdocument")) {
            if (error)
                *error = QStringLiteral("Kein Dokument im eigenen Format");
            return false;
        }
        // The first section element fills section 0 of the cleared document; every later one
        // appends a new section whose page setup section() then replaces.
        int sections = 0;
        while (m_xml.readNextStartElement()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("settings"))
                settings();
            else if (name == QLatin1String("variables"))
                variables();
            else if (name == QLatin1String("styles"))
                styles();
            else if (name == QLatin1String("pictures"))
                pictures();
            else if (name == QLatin1String("section"))
                section(sections++ == 0 ? m_document.section(0) : m_document.appendSection(KVPageSetup()));
            else
                m_xml.skipCurrentElement();
        }
        // readNextStartElement stops all loops on a parse error; the error is only reported here,
        // after the partial content is already in the document.
        if (m_xml.hasError()) {
            if (error)
                *error = m_xml.errorString();
            return false;
        }
        return true;
    }

private:
    void settings()
    {
        const QXmlStreamAttributes a = m_xml.attributes();
        QFont font = m_document.defaultFont();
        if (a.hasAttribute(QStringLiteral("font")))
            font.setFamily(a.value(QStringLiteral("font")).toString());
        bool ok = false;
        const double size = a.value(QStringLiteral("size")).toDouble(&ok);
        // A size outside 1 to 1638 points is ignored and the default font keeps its size.
        if (ok && size >= 1 && size <= 1638)
            font.setPointSizeF(size);
        m_document.setDefaultFont(font);
        // Missing or non-numeric default-tab keeps the document's current tab stop; other values
        // are clamped to 1 to 14400.
        m_document.setDefaultTabStop(boundedInt(a, QStringLiteral("default-tab"), 1, 14400, m_document.defaultTabStop()));
        // Widow and orphan control is on unless the attribute is exactly "0", so a file without it
        // gets it switched on.
        m_document.setWidowOrphanControl(a.value(QStringLiteral("widow-orphan-control")) != QLatin1String("0"));
        m_xml.skipCurrentElement();
    }

    void variables()
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("variable")) {
                m_xml.skipCurrentElement();
                continue;
            }
            const QString name = m_xml.attributes().value(QStringLiteral("name")).toString();
            // Only the variable's own text is kept; child elements are skipped.
            m_document.WriteDocumentVariable(name, m_xml.readElementText(QXmlStreamReader::SkipChildElements));
        }
    }

    void styles()
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("style")) {
                const QXmlStreamAttributes a = m_xml.attributes();
                KVStyle style;
                style.name = a.value(QStringLiteral("name")).toString();
                // Any kind other than "character", including a missing one, makes a paragraph
                // style.
                style.kind = a.value(QStringLiteral("kind")) == QLatin1String("character") ? KVStyleKind::Character
                                                                                        : KVStyleKind::Paragraph;
                if (style.kind == KVStyleKind::Paragraph)
                    style.blockFormat = KVFormatAttributes::readBlock(a);
                style.charFormat = KVFormatAttributes::readChar(a);
                // A style without a name is dropped.
                if (!style.name.isEmpty())
                    m_document.setStyle(style);
            }
            // Consumes the rest of the element, for style and unknown elements alike.
            m_xml.skipCurrentElement();
        }
    }

    void pictures()
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("picture")) {
                m_xml.skipCurrentElement();
                continue;
            }
            const QString declared = m_xml.attributes().value(QStringLiteral("name")).toString();
            const QByteArray data = QByteArray::fromBase64(m_xml.readElementText(QXmlStreamReader::SkipChildElements).toLatin1());
            // The name follows the bytes; a file whose names do not match keeps working.
            const QString actual = m_document.pictures().add(data);
            // A mapping is stored only when the store returns a non-empty name that differs from
            // the declared one.
            if (!actual.isEmpty() && actual != declared)
                m_pictureNames.insert(declared, actual);
        }
    }

    // Names with no mapping pass through unchanged.
    QString pictureName(const QString &declared) const { return m_pictureNames.value(declared, declared); }

    void section(KVSection &section)
    {
        const QXmlStreamAttributes a = m_xml.attributes();
        KVPageSetup setup;
        // Each measure is clamped to ±1000000 and keeps the KVPageSetup default when absent; the
        // result goes through sanitized() before it is set.
        const auto number = [&a](const char *name, int fallback) {
            return boundedInt(a, QLatin1String(name), -1000000, 1000000, fallback);
        };
        setup.paperWidth = number("paper-width", setup.paperWidth);
        setup.paperHeight = number("paper-height", setup.paperHeight);
        setup.marginLeft = number("margin-left", setup.marginLeft);
        setup.marginRight = number("margin-right", setup.marginRight);
        setup.marginTop = number("margin-top", setup.marginTop);
        setup.marginBottom = number("margin-bottom", setup.marginBottom);
        setup.headerDistance = number("header-distance", setup.headerDistance);
        setup.footerDistance = number("footer-distance", setup.footerDistance);
        section.setPageSetup(setup.sanitized());

        while (m_xml.readNextStartElement()) {
            const auto name = m_xml.name();
            // Read for every child element but used only by header and footer.
            const int range = rangeFrom(m_xml.attributes().value(QStringLiteral("range")));
            if (name == QLatin1String("body"))
                text(section.body());
            else if (name == QLatin1String("header"))
                text(section.ensureHeader(KVPageRange(range)));
            else if (name == QLatin1String("footer"))
                text(section.ensureFooter(KVPageRange(range)));
            else if (name == QLatin1String("page-picture"))
                pagePicture(section);
            else
                m_xml.skipCurrentElement();
        }
    }

    void pagePicture(KVSection &section)
    {
        const QXmlStreamAttributes a = m_xml.attributes();
        KVPagePicture picture;
        picture.name = pictureName(a.value(QStringLiteral("name")).toString());
        picture.page = boundedInt(a, QStringLiteral("page"), 0, 100000, 0);
        qreal x = 0, y = 0, width = 0, height = 0;
        readLength(a, QStringLiteral("x"), x);
        readLength(a, QStringLiteral("y"), y);
        readLength(a, QStringLiteral("width"), width);
        readLength(a, QStringLiteral("height"), height);
        picture.rect = QRectF(x, y, qMax<qreal>(0, width), qMax<qreal>(0, height));
        section.pagePictures().append(picture);
        m_xml.skipCurrentElement();
    }

    void text(QTextDocument *text)
    {
        // List numbers in the file belong to one text, so a number reused in another header or
        // body starts its own list there.
        m_lists.clear();
        QTextCursor cursor(text);
        // One edit: a cursor that inserts outside one looks up its line after every piece.
        cursor.beginEditBlock();
        container(cursor, 0);
        cursor.endEditBlock();
    }

    // Paragraphs and tables up to the end of the current element. The first
    // paragraph goes into the block the container already has, and so does a
    // paragraph that follows a table.
    void container(QTextCursor &cursor, int depth)
    {
        // For example body p, table, p: the first p fills the initial block, table() leaves the
        // cursor in the empty block after the table, and the last p fills that block instead of
        // adding another.
        bool fresh = true;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("p")) {
                paragraph(cursor, fresh);
                fresh = false;
            } else if (m_xml.name() == QLatin1String("table") && depth < kMaxTableDepth) {
                table(cursor, depth + 1);
                fresh = true;
            } else {
                m_xml.skipCurrentElement();
            }
        }
    }

    void paragraph(QTextCursor &cursor, bool fresh)
    {
        const QXmlStreamAttributes a = m_xml.attributes();
        const QTextCharFormat paragraphChars = KVFormatAttributes::readChar(a);
        if (fresh) {
            // The first paragraph of a container takes over the block that already exists rather
            // than inserting a new one.
            cursor.setBlockFormat(KVFormatAttributes::readBlock(a));
            // In a table cell this format is also the cell's format: merge, never replace.
            cursor.mergeBlockCharFormat(paragraphChars);
        } else {
            cursor.insertBlock(KVFormatAttributes::readBlock(a), paragraphChars);
        }
        joinList(cursor, a);
        // A line break takes the format of the run before it, or the paragraph's character format
        // when it comes first.
        QTextCharFormat last = paragraphChars;
        const QString object(QChar::ObjectReplacementCharacter);
        while (m_xml.readNextStartElement()) {
            const auto name = m_xml.name();
            const QXmlStreamAttributes attributes = m_xml.attributes();
            const QTextCharFormat format = KVFormatAttributes::readChar(attributes);
            if (name == QLatin1String("t")) {
                // readElementText consumes the end tag, so the continue must bypass
                // skipCurrentElement below, which would otherwise skip the next sibling.
                cursor.insertText(runText(m_xml.readElementText(QXmlStreamReader::SkipChildElements)), format);
                last = format;
                continue;
            }
            if (name == QLatin1String("br")) {
                cursor.insertText(QString(QChar::LineSeparator), last);
            } else if (name == QLatin1String("field-begin")) {
                const KVFieldKind kind = kindFrom(attributes.value(QStringLiteral("kind")));
                // A choice field keeps its alternatives in the marker's value, every other kind
                // its name.
                const QString value = attributes.value(kind == KVFieldKind::Choice ? QStringLiteral("alternatives")
                                                                                   : QStringLiteral("name")).toString();
                cursor.insertText(object, KVFields::beginMarkerFormat(format, kind, value));
            } else if (name == QLatin1String("field-end")) {
                cursor.insertText(object, KVFields::endMarkerFormat(format, kindFrom(attributes.value(QStringLiteral("kind")))));
            } else if (name == QLatin1String("text-field")) {
                const QString fieldName = attributes.value(QStringLiteral("name")).toString();
                // A text field named like the check box becomes a check box with its source and
                // state.
                if (fieldName == KVCheckBox::fieldName())
                    cursor.insertText(object, KVFields::checkBoxFormat(format, attributes.value(QStringLiteral("source")).toString(),
                                                                       attributes.value(QStringLiteral("state")).toString()));
                else
                    cursor.insertText(object, KVFields::textFieldFormat(format, fieldName));
            } else if (name == QLatin1String("image")) {
                image(cursor, attributes, format);
            }
            // Consumes any children and the end tag of the element just handled.
            m_xml.skipCurrentElement();
        }
    }

    // The first paragraph of a list number makes the list with its format; later
    // paragraphs of that number join it.
    void joinList(QTextCursor &cursor, const QXmlStreamAttributes &a)
    {
        // A missing or non-numeric list attribute gives 0, and the paragraph stays outside any
        // list.
        const int number = boundedInt(a, QStringLiteral("list"), 1, 1000000, 0);
        const KVListKind kind = KVListStyle::fromName(a.value(QStringLiteral("list-style")));
        if (number == 0 || kind == KVListKind::None)
            return;
        // value() yields nullptr for a number not seen yet in this text.
        if (QTextList *list = m_lists.value(number)) {
            list->add(cursor.block());
            return;
        }
        // Level and start come only from the first paragraph of a list number; later paragraphs'
        // values are ignored.
        const int level = boundedInt(a, QStringLiteral("list-level"), 1, KVListStyle::MaxLevel, 1);
        const int start = boundedInt(a, QStringLiteral("list-start"), 1, 1000000, 1);
        m_lists.insert(number, cursor.createList(KVListStyle::format(kind, level, start)));
    }

    void image(QTextCursor &cursor, const QXmlStreamAttributes &attributes, const QTextCharFormat &format)
    {
        QTextImageFormat image;
        image.merge(format);
        image.setName(pictureName(attributes.value(QStringLiteral("name")).toString()));
        qreal width = 0, height = 0;
        // A missing or non-positive size leaves that dimension unset on the image format.
        if (readLength(attributes, QStringLiteral("width"), width) && width > 0)
            image.setWidth(KVTwips::toQtPixels(width));
        if (readLength(attributes, QStringLiteral("height"), height) && height > 0)
            image.setHeight(KVTwips::toQtPixels(height));
        cursor.insertImage(image);
    }

    void table(QTextCursor &cursor, int depth)
    {
        const QXmlStreamAttributes a = m_xml.attributes();
        const int columns = boundedInt(a, QStringLiteral("columns"), 1, kMaxColumns, 1);
        QTextTableFormat format;
        format.setBorderCollapse(true);
        // Negative lengths become 0, and a missing length is 0; for width that means no fixed
        // table width.
        const auto length = [&a](const QString &name) {
            qreal twips = 0;
            return readLength(a, name, twips) ? KVTwips::toQtPixels(qMax<qreal>(0, twips)) : 0.0;
        };
        if (const qreal width = length(QStringLiteral("width")); width > 0)
            format.setWidth(QTextLength(QTextLength::FixedLength, width));
        format.setBorder(length(QStringLiteral("border")));
        format.setCellPadding(length(QStringLiteral("cell-padding")));
        format.setCellSpacing(length(QStringLiteral("cell-spacing")));

        QList<QTextLength> widths;
        QTextTable *table = nullptr;
        // Per column the last row that a cell spanning down from above covers.
        QList<int> coveredUntil(columns, -1);
        struct Span { int row, column, rows, columns; };
        QList<Span> spans;
        while (m_xml.readNextStartElement()) {
            // Column widths count only before the first row; later column elements are skipped.
            if (m_xml.name() == QLatin1String("column") && !table) {
                qreal width = 0;
                widths.append(readLength(m_xml.attributes(), QStringLiteral("width"), width) && width > 0
                                  ? QTextLength(QTextLength::FixedLength, KVTwips::toQtPixels(width))
                                  : QTextLength());
                m_xml.skipCurrentElement();
                continue;
            }
            if (m_xml.name() != QLatin1String("row")) {
                m_xml.skipCurrentElement();
                continue;
            }
            if (!table) {
                if (!widths.isEmpty()) {
                    // Pads with unconstrained lengths or drops extra entries, so there is exactly
                    // one constraint per column.
                    widths.resize(columns);
                    format.setColumnWidthConstraints(widths);
                }
                // The table starts with one row at the first row element; each later row appends
                // one more.
                table = cursor.insertTable(1, columns, format);
            } else {
                table->appendRows(1);
            }
            const int row = table->rows() - 1;
            const QXmlStreamAttributes rowAttributes = m_xml.attributes();
            qreal rowHeight = 0;
            const bool hasHeight = readLength(rowAttributes, QStringLiteral("height"), rowHeight) && rowHeight > 0;
            const bool exact = rowAttributes.value(QStringLiteral("exact")) == QLatin1String("1");
            int column = 0;
            while (m_xml.readNextStartElement()) {
                while (column < columns && coveredUntil[column] >= row)
                    ++column;
                // A cell with no free column left in its row is skipped with its content.
                if (m_xml.name() != QLatin1String("cell") || column >= columns) {
                    m_xml.skipCurrentElement();
                    continue;
                }
                const QXmlStreamAttributes cellAttributes = m_xml.attributes();
                const int columnSpan = boundedInt(cellAttributes, QStringLiteral("colspan"), 1, columns - column, 1);
                const int rowSpan = boundedInt(cellAttributes, QStringLiteral("rowspan"), 1, 10000, 1);
                for (int c = column; c < column + columnSpan; ++c)
                    coveredUntil[c] = row + rowSpan - 1;
                // Spans are merged only after all rows exist, because the rows a span covers are
                // appended later.
                if (rowSpan > 1 || columnSpan > 1)
                    spans.append(Span{row, column, rowSpan, columnSpan});

                QTextTableCell cell = table->cellAt(row, column);
                QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
                cellFormat.merge(KVFormatAttributes::readChar(cellAttributes));
                KVFormatAttributes::readCell(cellAttributes, cellFormat);
                if (hasHeight) {
                    // The row's height is stored on each cell of the row as a property.
                    cellFormat.setProperty(KVTextProperty::RowHeight, rowHeight);
                    if (exact)
                        cellFormat.setProperty(KVTextProperty::RowHeightExact, true);
                }
                cell.setFormat(cellFormat);
                QTextCursor cellCursor = cell.firstCursorPosition();
                // depth is passed unchanged; container adds one when it meets a nested table.
                container(cellCursor, depth);
                column += columnSpan;
            }
        }
        if (!table)
            return;
        for (const Span &span : spans)
            table->mergeCells(span.row, span.column, qMin(span.rows, table->rows() - span.row), span.columns);
        // The cursor moves to the block after the table, which container then fills with the next
        // paragraph.
        cursor = table->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
    }

    QXmlStreamReader m_xml;
    KVDocument &m_document;
    QHash<QString, QString> m_pictureNames;
    QHash<int, QTextList *> m_lists; // of the text being read, by their number in the file
};

} // namespace

namespace KVNativeFormat {

bool read(const QByteArray &data, KVDocument &document, QString *error)
{
    return Reader(data, document).read(error);
}

bool recognises(const QByteArray &data)
{
    // Only the first 512 bytes are checked: either the root comes first, or an XML declaration
    // followed by the root within that window.
    const QByteArray head = data.left(512).trimmed();
    return head.startsWith("<kvdocument") || (head.startsWith("<?xml") && head.contains("<kvdocument"));
}

} // namespace KVNativeFormat
