#include "document/KVNativeFormat.h"

#include "document/KVDocument.h"
#include "document/KVFields.h"
#include "document/KVFormatAttributes.h"
#include "document/KVListStyle.h"
#include "document/KVRowHeights.h"
#include "document/KVTextProperty.h"
#include "document/KVTwips.h"

#include <QTextBlock>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <QXmlStreamWriter>

namespace {

using KVFormatAttributes::number;

const char *kRangeNames[] = {"all", "first", "other"};

QString kindName(int kind)
{
    switch (KVFieldKind(kind)) {
    case KVFieldKind::Form:
        return QStringLiteral("form");
    case KVFieldKind::Choice:
        return QStringLiteral("choice");
    case KVFieldKind::Data:
        break;
    }
    return QStringLiteral("data");
}

class Writer
{
public:
    explicit Writer(QByteArray *out)
        : m_xml(out)
    {
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(1);
    }

    void document(const KVDocument &document)
    {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QStringLiteral("kvdocument"));
        m_xml.writeAttribute(QStringLiteral("version"), QString::number(KVNativeFormat::Version));
        settings(document);
        variables(document);
        styles(document);
        pictures(document);
        for (int i = 0; i < document.sectionCount(); ++i)
            section(document.section(i));
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

    bool failed() const { return m_xml.hasError(); }

private:
    void settings(const KVDocument &document)
    {
        m_xml.writeStartElement(QStringLiteral("settings"));
        m_xml.writeAttribute(QStringLiteral("font"), document.defaultFont().family());
        m_xml.writeAttribute(QStringLiteral("size"), number(document.defaultFont().pointSizeF()));
        m_xml.writeAttribute(QStringLiteral("default-tab"), QString::number(document.defaultTabStop()));
        m_xml.writeAttribute(QStringLiteral("widow-orphan-control"), document.widowOrphanControl() ? QStringLiteral("1") : QStringLiteral("0"));
        m_xml.writeEndElement();
    }

    void variables(const KVDocument &document)
    {
        if (document.documentVariables().isEmpty())
            return;
        m_xml.writeStartElement(QStringLiteral("variables"));
        for (auto it = document.documentVariables().cbegin(); it != document.documentVariables().cend(); ++it) {
            m_xml.writeStartElement(QStringLiteral("variable"));
            m_xml.writeAttribute(QStringLiteral("name"), it.key());
            m_xml.writeCharacters(it.value());
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    void styles(const KVDocument &document)
    {
        if (document.styles().isEmpty())
            return;
        m_xml.writeStartElement(QStringLiteral("styles"));
        for (const KVStyle &style : document.styles()) {
            m_xml.writeStartElement(QStringLiteral("style"));
            m_xml.writeAttribute(QStringLiteral("name"), style.name);
            const bool paragraph = style.kind == KVStyleKind::Paragraph;
            m_xml.writeAttribute(QStringLiteral("kind"), paragraph ? QStringLiteral("paragraph") : QStringLiteral("character"));
            if (paragraph)
                KVFormatAttributes::writeBlock(m_xml, style.blockFormat);
            KVFormatAttributes::writeChar(m_xml, style.charFormat);
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    void pictures(const KVDocument &document)
    {
        const QStringList names = document.pictures().names();
        if (names.isEmpty())
            return;
        m_xml.writeStartElement(QStringLiteral("pictures"));
        for (const QString &name : names) {
            m_xml.writeStartElement(QStringLiteral("picture"));
            m_xml.writeAttribute(QStringLiteral("name"), name);
            m_xml.writeCharacters(QString::fromLatin1(document.pictures().data(name).toBase64()));
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    void section(const KVSection &section)
    {
        const KVPageSetup setup = section.pageSetup();
        m_xml.writeStartElement(QStringLiteral("section"));
        m_xml.writeAttribute(QStringLiteral("paper-width"), QString::number(setup.paperWidth));
        m_xml.writeAttribute(QStringLiteral("paper-height"), QString::number(setup.paperHeight));
        m_xml.writeAttribute(QStringLiteral("margin-left"), QString::number(setup.marginLeft));
        m_xml.writeAttribute(QStringLiteral("margin-right"), QString::number(setup.marginRight));
        m_xml.writeAttribute(QStringLiteral("margin-top"), QString::number(setup.marginTop));
        m_xml.writeAttribute(QStringLiteral("margin-bottom"), QString::number(setup.marginBottom));
        m_xml.writeAttribute(QStringLiteral("header-distance"), QString::number(setup.headerDistance));
        m_xml.writeAttribute(QStringLiteral("footer-distance"), QString::number(setup.footerDistance));
        for (int range = 0; range < 3; ++range) {
            if (QTextDocument *header = section.header(KVPageRange(range)))
                text(QStringLiteral("header"), header, kRangeNames[range]);
        }
        text(QStringLiteral("body"), section.body(), nullptr);
        for (int range = 0; range < 3; ++range) {
            if (QTextDocument *footer = section.footer(KVPageRange(range)))
                text(QStringLiteral("footer"), footer, kRangeNames[range]);
        }
        for (const KVPagePicture &picture : section.pagePictures()) {
            m_xml.writeStartElement(QStringLiteral("page-picture"));
            m_xml.writeAttribute(QStringLiteral("name"), picture.name);
            m_xml.writeAttribute(QStringLiteral("page"), QString::number(picture.page));
            m_xml.writeAttribute(QStringLiteral("x"), number(picture.rect.x()));
            m_xml.writeAttribute(QStringLiteral("y"), number(picture.rect.y()));
            m_xml.writeAttribute(QStringLiteral("width"), number(picture.rect.width()));
            m_xml.writeAttribute(QStringLiteral("height"), number(picture.rect.height()));
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    void text(const QString &element, QTextDocument *text, const char *range)
    {
        m_xml.writeStartElement(element);
        if (range)
            m_xml.writeAttribute(QStringLiteral("range"), QLatin1String(range));
        m_listNumbers.clear();
        frame(text->rootFrame()->begin());
        m_xml.writeEndElement();
    }

    void frame(QTextFrame::iterator it)
    {
        for (; !it.atEnd(); ++it) {
            if (QTextFrame *child = it.currentFrame()) {
                if (auto *table = qobject_cast<QTextTable *>(child))
                    this->table(table);
                else
                    frame(child->begin()); // plain frames (from HTML) are flattened
            } else {
                paragraph(it.currentBlock());
            }
        }
    }

    void paragraph(const QTextBlock &block)
    {
        m_xml.writeStartElement(QStringLiteral("p"));
        KVFormatAttributes::writeBlock(m_xml, block.blockFormat());
        listMembership(block);
        KVFormatAttributes::writeChar(m_xml, block.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it)
            fragment(it.fragment());
        m_xml.writeEndElement();
    }

    // Each paragraph of a list names the list (numbered per text) and repeats
    // its format, so that a paragraph reads on its own.
    void listMembership(const QTextBlock &block)
    {
        const QTextList *list = block.textList();
        const QTextListFormat format = list ? list->format() : QTextListFormat();
        const KVListKind kind = KVListStyle::kindOf(format);
        if (kind == KVListKind::None)
            return;
        auto number = m_listNumbers.constFind(list);
        if (number == m_listNumbers.constEnd())
            number = m_listNumbers.insert(list, int(m_listNumbers.size()) + 1);
        m_xml.writeAttribute(QStringLiteral("list"), QString::number(*number));
        m_xml.writeAttribute(QStringLiteral("list-style"), KVListStyle::name(kind));
        m_xml.writeAttribute(QStringLiteral("list-level"), QString::number(KVListStyle::levelOf(format)));
        if (KVListStyle::startOf(format) != 1)
            m_xml.writeAttribute(QStringLiteral("list-start"), QString::number(KVListStyle::startOf(format)));
    }

    void fragment(const QTextFragment &fragment)
    {
        const QTextCharFormat format = fragment.charFormat();
        const QString text = fragment.text();
        if (format.objectType() != QTextFormat::NoObject) {
            for (int i = 0; i < text.size(); ++i)
                object(format);
            return;
        }
        const QStringList lines = text.split(QChar::LineSeparator);
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                m_xml.writeEmptyElement(QStringLiteral("br"));
            if (lines[i].isEmpty())
                continue;
            m_xml.writeStartElement(QStringLiteral("t"));
            KVFormatAttributes::writeChar(m_xml, format);
            m_xml.writeCharacters(lines[i]);
            m_xml.writeEndElement();
        }
    }

    void object(const QTextCharFormat &format)
    {
        switch (format.objectType()) {
        case KVTextObjectType::FieldBegin: {
            const int kind = format.intProperty(KVTextProperty::FieldKind);
            m_xml.writeEmptyElement(QStringLiteral("field-begin"));
            m_xml.writeAttribute(QStringLiteral("kind"), kindName(kind));
            if (KVFieldKind(kind) == KVFieldKind::Choice)
                m_xml.writeAttribute(QStringLiteral("alternatives"), format.stringProperty(KVTextProperty::ChoiceAlternatives));
            else
                m_xml.writeAttribute(QStringLiteral("name"), format.stringProperty(KVTextProperty::FieldName));
            break;
        }
        case KVTextObjectType::FieldEnd:
            m_xml.writeEmptyElement(QStringLiteral("field-end"));
            m_xml.writeAttribute(QStringLiteral("kind"), kindName(format.intProperty(KVTextProperty::FieldKind)));
            break;
        case KVTextObjectType::TextField:
            m_xml.writeEmptyElement(QStringLiteral("text-field"));
            m_xml.writeAttribute(QStringLiteral("name"), format.stringProperty(KVTextProperty::TextFieldName));
            if (format.hasProperty(KVTextProperty::CheckBoxState)) {
                m_xml.writeAttribute(QStringLiteral("source"), format.stringProperty(KVTextProperty::CheckBoxSource));
                m_xml.writeAttribute(QStringLiteral("state"), format.stringProperty(KVTextProperty::CheckBoxState));
            }
            break;
        case QTextFormat::ImageObject: {
            const QTextImageFormat image = format.toImageFormat();
            m_xml.writeEmptyElement(QStringLiteral("image"));
            m_xml.writeAttribute(QStringLiteral("name"), image.name());
            if (image.hasProperty(QTextFormat::ImageWidth))
                m_xml.writeAttribute(QStringLiteral("width"), number(KVTwips::fromQtPixels(image.width())));
            if (image.hasProperty(QTextFormat::ImageHeight))
                m_xml.writeAttribute(QStringLiteral("height"), number(KVTwips::fromQtPixels(image.height())));
            break;
        }
        default:
            return; // objects of other programs are not kept
        }
        KVFormatAttributes::writeChar(m_xml, KVFields::plainFormat(format));
    }

    // The row height is kept on the cells that start in the row.
    static QTextTableCell firstCellOfRow(QTextTable *table, int row)
    {
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.row() == row)
                return cell;
        }
        return table->cellAt(row, 0);
    }

    void table(QTextTable *table)
    {
        const QTextTableFormat format = table->format();
        m_xml.writeStartElement(QStringLiteral("table"));
        m_xml.writeAttribute(QStringLiteral("columns"), QString::number(table->columns()));
        if (format.width().type() == QTextLength::FixedLength)
            m_xml.writeAttribute(QStringLiteral("width"), number(KVTwips::fromQtPixels(format.width().rawValue())));
        m_xml.writeAttribute(QStringLiteral("border"), number(KVTwips::fromQtPixels(format.border())));
        m_xml.writeAttribute(QStringLiteral("cell-padding"), number(KVTwips::fromQtPixels(format.cellPadding())));
        m_xml.writeAttribute(QStringLiteral("cell-spacing"), number(KVTwips::fromQtPixels(format.cellSpacing())));
        const auto widths = format.columnWidthConstraints();
        for (const QTextLength &width : widths) {
            m_xml.writeEmptyElement(QStringLiteral("column"));
            if (width.type() == QTextLength::FixedLength)
                m_xml.writeAttribute(QStringLiteral("width"), number(KVTwips::fromQtPixels(width.rawValue())));
        }
        for (int row = 0; row < table->rows(); ++row) {
            m_xml.writeStartElement(QStringLiteral("row"));
            const QTextTableCellFormat first = firstCellOfRow(table, row).format().toTableCellFormat();
            if (first.hasProperty(KVTextProperty::RowHeight)) {
                m_xml.writeAttribute(QStringLiteral("height"), number(first.doubleProperty(KVTextProperty::RowHeight)));
                if (first.boolProperty(KVTextProperty::RowHeightExact))
                    m_xml.writeAttribute(QStringLiteral("exact"), QStringLiteral("1"));
            }
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                if (cell.row() == row && cell.column() == column)
                    this->cell(cell, format.cellPadding());
            }
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    void cell(const QTextTableCell &cell, qreal tablePadding)
    {
        // Padding the layout added to reach a row height is not part of the file.
        const QTextTableCellFormat format = KVRowHeights::declaredFormat(cell.format().toTableCellFormat(), tablePadding);
        m_xml.writeStartElement(QStringLiteral("cell"));
        if (cell.columnSpan() > 1)
            m_xml.writeAttribute(QStringLiteral("colspan"), QString::number(cell.columnSpan()));
        if (cell.rowSpan() > 1)
            m_xml.writeAttribute(QStringLiteral("rowspan"), QString::number(cell.rowSpan()));
        KVFormatAttributes::writeChar(m_xml, format);
        KVFormatAttributes::writeCell(m_xml, format);
        frame(cell.begin());
        m_xml.writeEndElement();
    }

    QXmlStreamWriter m_xml;
    QHash<const QTextList *, int> m_listNumbers;
};

} // namespace

namespace KVNativeFormat {

QByteArray write(const KVDocument &document)
{
    QByteArray out;
    Writer writer(&out);
    writer.document(document);
    return writer.failed() ? QByteArray() : out;
}

} // namespace KVNativeFormat
