/*
 * Converts a KVDocument into an RTF byte stream. KVRtfFormat::write builds one RtfWriter per call,
 * and RtfWriter::write walks every section's headers, footers and body. Paragraphs, tables, fields
 * and pictures become RTF text, and on the way the writer fills its font, colour and list tables.
 * Those tables are written ahead of the content, so the content has to be built first. escape,
 * quoted and number are shared helpers that turn text and lengths into RTF tokens.
 */
#include "document/KVRtfFormat.h"

#include "core/KVCodePage.h"
#include "document/KVDocument.h"
#include "document/KVRowHeights.h"
#include "document/KVRtfLists.h"
#include "document/KVTabStop.h"
#include "document/KVTextProperty.h"
#include "document/KVTwips.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>

#include <cmath>

namespace {

// How far a list paragraph's first line hangs out, for the marker and its tab.
constexpr double kMarkerHang = 360;

// Rounds to the nearest whole number, with halves going away from zero (2.5 gives 3, -2.5 gives
// -3), because RTF control words take only integers.
QByteArray number(double value)
{
    return QByteArray::number(qint64(std::lround(value)));
}

QByteArray escape(const QString &text)
{
    QByteArray out;
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('{') || ch == QLatin1Char('}')) {
            out += '\\';
            out += char(code);
        } else if (ch == QLatin1Char('\t')) {
            out += "\\tab ";
        } else if (ch == QChar::LineSeparator) {
            out += "\\line ";
        } else if (code == 0xA0) {
            out += "\\~";
        } else if (code < 0x20) {
            continue;
        } else if (code < 0x80) {
            out += char(code);
        } else if (const QByteArray ansi = EncodeText(QString(ch)); ansi != "?") {
            out += "\\'" + QByteArray::number(uchar(ansi.at(0)), 16).rightJustified(2, '0');
        } else {
            out += "\\u" + QByteArray::number(qint16(code)) + '?';
        }
    }
    return out;
}

// Doubles each quote before escaping, so a"b becomes "a""b" as a field argument.
QByteArray quoted(const QString &argument)
{
    QString doubled = argument;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return '"' + escape(doubled) + '"';
}

// Writes one document in a single pass. The font, colour and list tables grow lazily while content
// is produced, and are emitted only after the content is done.
class RtfWriter
{
public:
    explicit RtfWriter(const KVDocument &document)
        : m_document(document)
    {
        // Font 0 is the default family, which matches \deff0 in the header.
        m_fonts.append(document.defaultFont().family());
    }

    // Content is built first because building it fills m_fonts, m_colors and the list members that
    // the header tables below are made from. Section 0 supplies the document-level page setup, so
    // at least one section is expected.
    QByteArray write()
    {
        QByteArray content;
        for (int i = 0; i < m_document.sectionCount(); ++i)
            content += section(m_document.section(i), i == 0);
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab" + QByteArray::number(m_document.defaultTabStop()) + "\r\n";
        out += "{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i)
            out += "{\\f" + QByteArray::number(i) + "\\fnil " + escape(m_fonts[i]) + ";}";
        // The empty first entry in the colour table is the automatic colour, which is why color()
        // returns 1-based indices.
        out += "}\r\n{\\colortbl;";
        for (const QRgb color : m_colors)
            out += "\\red" + QByteArray::number(qRed(color)) + "\\green" + QByteArray::number(qGreen(color)) + "\\blue"
                   + QByteArray::number(qBlue(color)) + ';';
        out += "}\r\n" + listTables();
        const auto &variables = m_document.documentVariables();
        for (auto it = variables.cbegin(); it != variables.cend(); ++it)
            out += "{\\*\\docvar {" + escape(it.key()) + "}{" + escape(it.value()) + "}}\r\n";
        out += pageSetup(m_document.section(0).pageSetup(), false);
        out += "\r\n" + content + "}\r\n";
        return out;
    }

private:
    // Writes paper size, margins and header/footer distances with either the document-level or the
    // section-level control words. sectionLevel, as 0 or 1, picks the row of names.
    static QByteArray pageSetup(const KVPageSetup &setup, bool sectionLevel)
    {
        const char *names[2][6] = {{"\\paperw", "\\paperh", "\\margl", "\\margr", "\\margt", "\\margb"},
                                   {"\\pgwsxn", "\\pghsxn", "\\marglsxn", "\\margrsxn", "\\margtsxn", "\\margbsxn"}};
        const int values[6] = {setup.paperWidth, setup.paperHeight, setup.marginLeft,
                               setup.marginRight, setup.marginTop, setup.marginBottom};
        QByteArray out;
        for (int i = 0; i < 6; ++i)
            out += names[sectionLevel][i] + QByteArray::number(values[i]);
        out += "\\headery" + QByteArray::number(setup.headerDistance) + "\\footery" + QByteArray::number(setup.footerDistance);
        if (setup.isLandscape())
            out += sectionLevel ? "\\lndscpsxn" : "\\landscape";
        return out;
    }

    // Records the body width before writing any text, because table() uses it for tables without a
    // fixed width. \sect appears only between sections, never before the first.
    QByteArray section(const KVSection &section, bool first)
    {
        m_bodyWidth = section.pageSetup().bodyWidth();
        QByteArray out = first ? QByteArray() : QByteArray("\\sect");
        out += "\\sectd" + pageSetup(section.pageSetup(), true);
        // \titlepg tells readers that the first page has its own header or footer.
        if (section.header(KVPageRange::FirstPage) || section.footer(KVPageRange::FirstPage))
            out += "\\titlepg";
        out += "\r\n";
        const auto range = [&](const char *destination, QTextDocument *text) {
            if (text)
                out += QByteArray("{\\") + destination + ' ' + this->text(text) + "}\r\n";
        };
        range("headerf", section.header(KVPageRange::FirstPage));
        // A header for other pages takes precedence; otherwise the all-pages header serves every
        // page that has no first-page header.
        range("header", section.header(KVPageRange::OtherPages) ? section.header(KVPageRange::OtherPages)
                                                                : section.header(KVPageRange::AllPages));
        range("footerf", section.footer(KVPageRange::FirstPage));
        range("footer", section.footer(KVPageRange::OtherPages) ? section.footer(KVPageRange::OtherPages)
                                                                : section.footer(KVPageRange::AllPages));
        return out + text(section.body());
    }

    // The paragraphs of a text, each ended by \par; tables end their own rows.
    QByteArray text(QTextDocument *text)
    {
        // The field count is per text, so a header's unclosed field can't close braces in the
        // body.
        m_openFields = 0;
        QByteArray out;
        for (auto it = text->rootFrame()->begin(); !it.atEnd(); ++it) {
            if (auto *table = qobject_cast<QTextTable *>(it.currentFrame()))
                out += this->table(table);
            else if (QTextFrame *frame = it.currentFrame())
                out += blocks(frame->begin(), false, "\\par\r\n") + "\\par\r\n";
            else
                out += paragraph(it.currentBlock(), false) + "\\par\r\n";
        }
        // Closes each field whose FieldBegin had no FieldEnd. Each one left both its \field and
        // \fldrslt groups open, hence two braces.
        for (; m_openFields > 0; --m_openFields)
            out += "}}";
        return out;
    }

    // Blocks of a frame, tables flattened, separated by the separator.
    QByteArray blocks(QTextFrame::iterator it, bool inTable, const QByteArray &separator)
    {
        QList<QTextBlock> list;
        collectBlocks(it, list);
        QByteArray out;
        for (int i = 0; i < list.size(); ++i) {
            if (i > 0)
                out += separator;
            out += paragraph(list[i], inTable);
        }
        return out;
    }

    // Recurses into every nested frame, tables included, so a table inside a cell comes out as
    // plain paragraphs in document order.
    static void collectBlocks(QTextFrame::iterator it, QList<QTextBlock> &list)
    {
        for (; !it.atEnd(); ++it) {
            if (QTextFrame *frame = it.currentFrame())
                collectBlocks(frame->begin(), list);
            else
                list.append(it.currentBlock());
        }
    }

    // Writes each row as \trowd, the cell definitions with their right edges, then the cell
    // contents. Columns with a fixed width constraint keep it; the rest share the table width
    // equally. For example, a 9000-twip body with three automatic columns gives \cellx3000,
    // \cellx6000 and \cellx9000.
    QByteArray table(QTextTable *table)
    {
        const QTextTableFormat format = table->format();
        const bool fixedWidth = format.width().type() == QTextLength::FixedLength;
        // A table without a fixed width spans the current section's body width.
        const double tableWidth = fixedWidth ? KVTwips::fromQtPixels(format.width().rawValue()) : double(m_bodyWidth);
        QList<double> widths;
        QList<bool> fixed;
        const QList<QTextLength> constraints = format.columnWidthConstraints();
        for (int column = 0; column < table->columns(); ++column) {
            fixed.append(column < constraints.size() && constraints[column].type() == QTextLength::FixedLength);
            widths.append(fixed.last() ? KVTwips::fromQtPixels(constraints[column].rawValue()) : tableWidth / table->columns());
        }
        QByteArray out;
        for (int row = 0; row < table->rows(); ++row) {
            out += "\\trowd\\trgaph" + number(KVTwips::fromQtPixels(format.cellPadding()));
            if (fixedWidth)
                out += "\\trftsWidth3\\trwWidth" + number(tableWidth);
            // The row height comes from the first cell that starts in this row and declares one;
            // break keeps it to a single \trrh. A negative value means an exact height.
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                if (cell.row() == row && cell.column() == column && cell.format().hasProperty(KVTextProperty::RowHeight)) {
                    const double height = cell.format().doubleProperty(KVTextProperty::RowHeight);
                    out += "\\trrh" + number(cell.format().boolProperty(KVTextProperty::RowHeightExact) ? -height : height);
                    break;
                }
            }
            // \cellx takes a right edge, not a width, so widths are summed across the row.
            double right = 0;
            for (int column = 0; column < table->columns(); ++column) {
                out += cellProperties(table->cellAt(row, column), row, column, format.cellPadding());
                // A column without a width of its own is marked, so it stays automatic when read.
                out += fixed[column] ? "\\clftsWidth3\\clwWidth" + number(widths[column]) : QByteArray("\\clftsWidth1");
                right += widths[column];
                out += "\\cellx" + number(right);
            }
            out += "\r\n";
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                // A position covered by a span still needs its own \cell, so it gets an empty
                // in-table paragraph instead of repeating the spanning cell's text.
                if (cell.row() == row && cell.column() == column)
                    out += blocks(cell.begin(), true, "\\par\r\n");
                else
                    out += "\\pard\\intbl";
                out += "\\cell\r\n";
            }
            out += "\\row\r\n";
        }
        return out;
    }

    // cellAt on a covered position returns the spanning cell, whose origin differs from (row,
    // column). The origin gets the "first merged" flags, and a covered position is marked as
    // horizontally merged if the origin is in the same row, otherwise as vertically merged.
    QByteArray cellProperties(const QTextTableCell &cell, int row, int column, qreal tablePadding)
    {
        QByteArray out;
        if (cell.row() == row && cell.column() == column) {
            if (cell.columnSpan() > 1)
                out += "\\clmgf";
            if (cell.rowSpan() > 1)
                out += "\\clvmgf";
        } else {
            out += cell.row() == row ? "\\clmrg" : "\\clvmrg";
        }
        const QTextTableCellFormat format = KVRowHeights::declaredFormat(cell.format().toTableCellFormat(), tablePadding);
        if (format.verticalAlignment() == QTextCharFormat::AlignMiddle)
            out += "\\clvertalc";
        else if (format.verticalAlignment() == QTextCharFormat::AlignBottom)
            out += "\\clvertalb";
        const struct { int width; int brush; const char *name; } borders[] = {
            {QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderBrush, "\\clbrdrt"},
            {QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderBrush, "\\clbrdrl"},
            {QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderBrush, "\\clbrdrb"},
            {QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderBrush, "\\clbrdrr"},
        };
        for (const auto &border : borders) {
            // Only borders with a positive width are written, and the width is capped at 255
            // twips.
            const double width = KVTwips::fromQtPixels(format.doubleProperty(border.width));
            if (width <= 0)
                continue;
            out += QByteArray(border.name) + "\\brdrs\\brdrw" + number(qMin(width, 255.0));
            if (format.hasProperty(border.brush))
                out += "\\brdrcf" + QByteArray::number(color(format.brushProperty(border.brush).color()));
        }
        // Word, and every reader that follows it, takes \clpadl for the top
        // and \clpadt for the left padding.
        const struct { int property; const char *name; } paddings[] = {
            {QTextFormat::TableCellLeftPadding, "t"}, {QTextFormat::TableCellTopPadding, "l"},
            {QTextFormat::TableCellRightPadding, "r"}, {QTextFormat::TableCellBottomPadding, "b"},
        };
        // The \clpadf unit 3 tells readers the padding is in twips.
        for (const auto &padding : paddings)
            if (format.hasProperty(padding.property))
                out += QByteArray("\\clpad") + padding.name + number(KVTwips::fromQtPixels(format.doubleProperty(padding.property)))
                       + "\\clpadf" + padding.name + '3';
        // Colours are stored as indices into the colour table that color() builds.
        if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
            out += "\\clcbpat" + QByteArray::number(color(format.background().color()));
        return out;
    }

    // Each paragraph starts with \pard\plain, which resets paragraph and character formatting so
    // nothing carries over from the previous paragraph. Left alignment therefore needs no word of
    // its own.
    QByteArray paragraph(const QTextBlock &block, bool inTable)
    {
        const QTextBlockFormat format = block.blockFormat();
        QByteArray out = "\\pard\\plain";
        if (inTable)
            out += "\\intbl";
        // Word's list paragraphs carry the list's indent in their own, with the marker hanging in front.
        double left = format.leftMargin();
        // Left and first-line indents are already twips; only the vertical spacing is converted
        // below.
        double first = format.textIndent();
        const QString marker = KVListStyle::markerText(block);
        if (!marker.isEmpty()) {
            // levelOf is 1-based, while \ilvl counts from 0.
            const int level = KVListStyle::levelOf(block.textList()->format());
            out += "\\ls" + QByteArray::number(listNumber(block.textList())) + "\\ilvl" + QByteArray::number(level - 1);
            left += KVListStyle::levelIndent(level, block.document());
            // With no first-line indent of its own, the marker hangs by kMarkerHang. If
            // levelIndent gives 720, for instance, the paragraph gets \li720\fi-360 and the marker
            // starts at 360.
            if (first == 0)
                first = -kMarkerHang;
        }
        switch (format.alignment() & Qt::AlignHorizontal_Mask) {
        case Qt::AlignHCenter:
            out += "\\qc";
            break;
        case Qt::AlignRight:
            out += "\\qr";
            break;
        case Qt::AlignJustify:
            out += "\\qj";
            break;
        default:
            break;
        }
        // Indents are twips in the format, spacing Qt pixels (see KVTwips).
        const struct { double value; const char *name; } lengths[] = {
            {left, "\\li"}, {format.rightMargin(), "\\ri"}, {first, "\\fi"},
            {KVTwips::fromQtPixels(format.topMargin()), "\\sb"}, {KVTwips::fromQtPixels(format.bottomMargin()), "\\sa"},
        };
        // Zero lengths are left out, since \pard already sets them to zero.
        for (const auto &length : lengths) {
            if (length.value != 0)
                out += length.name + number(length.value);
        }
        switch (format.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            // RTF counts proportional spacing in 240ths of a line, so 100% gives \sl240 and 150%
            // gives \sl360.
            out += "\\sl" + number(240 * format.lineHeight() / 100) + "\\slmult1";
            break;
        case QTextBlockFormat::FixedHeight:
            // A negative \sl means exactly this height; a positive one, as in the next case, means
            // at least this height.
            out += "\\sl-" + number(KVTwips::fromQtPixels(format.lineHeight())) + "\\slmult0";
            break;
        case QTextBlockFormat::MinimumHeight:
            out += "\\sl" + number(KVTwips::fromQtPixels(format.lineHeight())) + "\\slmult0";
            break;
        default:
            break;
        }
        // The leader and alignment words must precede the \tx they apply to. Left tabs need no
        // alignment word.
        for (const KVTabStop &tab : KVTabStop::of(format)) {
            if (tab.leader != KVTabLeader::None)
                out += QByteArray("\\") + KVRtfFormat::TabLeaderWords[int(tab.leader)];
            if (tab.type == QTextOption::RightTab)
                out += "\\tqr";
            else if (tab.type == QTextOption::CenterTab)
                out += "\\tqc";
            else if (tab.type == QTextOption::DelimiterTab)
                out += "\\tqdec";
            out += "\\tx" + number(tab.position);
        }
        if (format.boolProperty(KVTextProperty::KeepWithNext))
            out += "\\keepn";
        if (format.boolProperty(KVTextProperty::KeepTogether))
            out += "\\keep";
        if (format.boolProperty(KVTextProperty::PageBreakBefore))
            out += "\\pagebb";
        if (format.doubleProperty(KVTextProperty::BorderBottom) > 0)
            out += "\\brdrb\\brdrs\\brdrw" + number(qMin(format.doubleProperty(KVTextProperty::BorderBottom), 255.0));
        if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
            out += "\\cbpat" + QByteArray::number(color(format.background().color()));
        // The block's own character format sets the paragraph-mark formatting, before any run.
        out += characterProperties(block.charFormat()) + ' ';
        // The marker as text for readers that know no lists; Word skips it.
        if (!marker.isEmpty())
            out += "{\\pntext\\pard\\plain" + characterProperties(block.charFormat()) + ' ' + escape(marker) + "\\tab}";
        // Runs come after the marker text, each one in its own group.
        for (auto it = block.begin(); !it.atEnd(); ++it)
            out += fragment(it.fragment());
        return out;
    }

    // Looks up the font family in m_fonts and appends it if new, so the font table ends up holding
    // every family that was used. Size and family fall back to the document's default font. \fs is
    // in half points, so 10.5 pt gives \fs21.
    QByteArray characterProperties(const QTextCharFormat &format)
    {
        const QStringList families = format.fontFamilies().toStringList();
        const QString family = families.isEmpty() ? m_document.defaultFont().family() : families.first();
        int font = int(m_fonts.indexOf(family));
        if (font < 0) {
            font = int(m_fonts.size());
            m_fonts.append(family);
        }
        const double size = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                           : m_document.defaultFont().pointSizeF();
        QByteArray out = "\\f" + QByteArray::number(font) + "\\fs" + number(size * 2);
        if (format.fontWeight() >= QFont::DemiBold)
            out += "\\b";
        if (format.fontItalic())
            out += "\\i";
        if (format.underlineStyle() != QTextCharFormat::NoUnderline)
            out += "\\ul";
        if (format.fontStrikeOut())
            out += "\\strike";
        if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            out += "\\super";
        else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
            out += "\\sub";
        if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
            out += "\\cf" + QByteArray::number(color(format.foreground().color()));
        if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
            out += "\\chcbpat" + QByteArray::number(color(format.background().color()));
        return out;
    }

    // An object fragment holds one object character per position, so object() is written once for
    // each.
    QByteArray fragment(const QTextFragment &fragment)
    {
        const QTextCharFormat format = fragment.charFormat();
        if (format.objectType() == QTextFormat::NoObject)
            return '{' + characterProperties(format) + ' ' + escape(fragment.text()) + '}';
        QByteArray out;
        for (int i = 0; i < fragment.length(); ++i)
            out += object(format);
        return out;
    }

    QByteArray object(const QTextCharFormat &format)
    {
        const QByteArray properties = characterProperties(format);
        switch (format.objectType()) {
        // Opens a field and leaves the \field and \fldrslt groups open for the text that follows.
        // A matching FieldEnd, or the end of text(), closes them.
        case KVTextObjectType::FieldBegin: {
            QByteArray instruction;
            switch (KVFieldKind(format.intProperty(KVTextProperty::FieldKind))) {
            case KVFieldKind::Data:
                instruction = "MERGEFIELD " + quoted(format.stringProperty(KVTextProperty::FieldName));
                break;
            case KVFieldKind::Form:
                instruction = "FORMTEXT " + quoted(format.stringProperty(KVTextProperty::FieldName));
                break;
            case KVFieldKind::Choice:
                instruction = "HYPERLINK " + quoted(format.stringProperty(KVTextProperty::ChoiceAlternatives));
                break;
            }
            ++m_openFields;
            return "{\\field{\\*\\fldinst " + instruction + "}{\\fldrslt " + properties + ' ';
        }
        case KVTextObjectType::FieldEnd:
            // A FieldEnd with no field open writes nothing, which keeps the braces balanced.
            if (m_openFields == 0)
                return QByteArray();
            --m_openFields;
            return "}}";
        // A text field is written whole, with a result of just a space; the check box state and
        // source are added as quoted arguments when a state is present.
        case KVTextObjectType::TextField: {
            QByteArray instruction = escape(format.stringProperty(KVTextProperty::TextFieldName));
            if (format.hasProperty(KVTextProperty::CheckBoxState))
                instruction += ' ' + quoted(format.stringProperty(KVTextProperty::CheckBoxState)) + ' '
                               + quoted(format.stringProperty(KVTextProperty::CheckBoxSource));
            return "{\\field{\\*\\fldinst " + instruction + "}{\\fldrslt " + properties + " }}";
        }
        case QTextFormat::ImageObject:
            return picture(format.toImageFormat());
        // Other object types are left out of the output.
        default:
            return QByteArray();
        }
    }

    // Data that already starts with the JPEG or PNG signature is written as stored. Anything else
    // is re-encoded from the decoded image as PNG. A picture that can't be decoded writes nothing.
    QByteArray picture(const QTextImageFormat &format)
    {
        QByteArray data = m_document.pictures().data(format.name());
        const QImage image = m_document.pictures().image(format.name());
        if (image.isNull())
            return QByteArray();
        QByteArray kind = "\\jpegblip";
        if (!data.startsWith("\xFF\xD8")) {
            kind = "\\pngblip";
            if (!data.startsWith("\x89PNG")) {
                data.clear();
                QBuffer buffer(&data);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "PNG");
            }
        }
        // The display size in twips comes from the format's size when positive, otherwise from the
        // image's pixel size; \picw and \pich keep the pixel size.
        const double width = KVTwips::fromQtPixels(format.width() > 0 ? format.width() : image.width());
        const double height = KVTwips::fromQtPixels(format.height() > 0 ? format.height() : image.height());
        QByteArray out = "{\\pict" + kind + "\\picw" + QByteArray::number(image.width()) + "\\pich"
                         + QByteArray::number(image.height()) + "\\picwgoal" + number(width) + "\\pichgoal"
                         + number(height) + "\r\n";
        const QByteArray hex = data.toHex();
        // Hex is split into lines of 128 characters, that is 64 bytes each.
        for (qsizetype i = 0; i < hex.size(); i += 128)
            out += hex.mid(i, 128) + "\r\n";
        return out + '}';
    }

    // Every list of the document becomes a Word list with one override of the same number.
    int listNumber(const QTextList *list)
    {
        int index = int(m_lists.indexOf(list));
        if (index < 0) {
            index = int(m_lists.size());
            m_lists.append(list);
            m_listFormats.append(list->format());
        }
        return index + 1;
    }

    QByteArray listTables() const
    {
        // When no paragraph is in a list, both tables are omitted entirely.
        if (m_listFormats.isEmpty())
            return QByteArray();
        QByteArray lists = "{\\*\\listtable";
        QByteArray overrides = "{\\*\\listoverridetable";
        // List i gets id i + 1 for both its \list and its \listoverride, matching what listNumber
        // returned.
        for (int i = 0; i < m_listFormats.size(); ++i) {
            const QByteArray id = QByteArray::number(i + 1);
            lists += "\r\n{\\list\\listtemplateid" + id;
            // A Qt list has one level; every level of the Word list looks like it.
            for (int level = 0; level < KVListStyle::MaxLevel; ++level)
                lists += listLevel(m_listFormats[i], level);
            lists += "{\\listname ;}\\listid" + id + '}';
            overrides += "{\\listoverride\\listid" + id + "\\listoverridecount0\\ls" + id + '}';
        }
        return lists + "}\r\n" + overrides + "}\r\n";
    }

    // \leveltext starts with its own length byte. A bullet level is length 1 followed by the
    // bullet. A numbered level is length 2, a placeholder for this level's number, then "." or
    // ")", and \levelnumbers points to that placeholder at position 1. For level 0 this gives
    // "1.".
    QByteArray listLevel(const QTextListFormat &format, int level) const
    {
        const KVListKind kind = KVListStyle::kindOf(format);
        const QByteArray numberFormat = QByteArray::number(KVRtfLists::numberFormat(kind));
        QByteArray text = "\\'01" + escape(QString(KVListStyle::bullet(kind)));
        QByteArray numbers;
        if (KVListStyle::isNumbered(kind)) {
            text = "\\'02\\'0" + QByteArray::number(level) + (kind == KVListKind::DecimalParen ? ")" : ".");
            numbers = "\\'01";
        }
        // levelIndent counts levels from 1, so level + 1 matches the indent paragraph() adds for
        // the same \ilvl.
        const QByteArray indent = number(KVListStyle::levelIndent(level + 1, m_document.body()));
        return "{\\listlevel\\levelnfc" + numberFormat + "\\levelnfcn" + numberFormat + "\\leveljc0\\leveljcn0\\levelfollow0"
               + "\\levelstartat" + QByteArray::number(KVListStyle::startOf(format)) + "{\\leveltext" + text
               + ";}{\\levelnumbers" + numbers + ";}\\fi-" + number(kMarkerHang) + "\\li" + indent + "\\lin" + indent + '}';
    }

    // Colours are matched by their rgb() value, and the 1-based index skips the automatic colour
    // at entry 0. Only red, green and blue are written to the table.
    int color(const QColor &color)
    {
        int index = int(m_colors.indexOf(color.rgb()));
        if (index < 0) {
            index = int(m_colors.size());
            m_colors.append(color.rgb());
        }
        return index + 1; // 0 is the automatic colour
    }

    const KVDocument &m_document;
    QStringList m_fonts;
    QList<QRgb> m_colors;
    QList<const QTextList *> m_lists;
    QList<QTextListFormat> m_listFormats;
    // Set by section() and read by table() for tables without a fixed width.
    int m_bodyWidth = 0;
    // The number of fields whose FieldBegin has been written but not yet closed.
    int m_openFields = 0;
};

} // namespace

namespace KVRtfFormat {

QByteArray write(const KVDocument &document)
{
    // A fresh writer per call, so the font, colour and list tables start empty each time.
    return RtfWriter(document).write();
}

bool recognises(const QByteArray &data)
{
    // Leading whitespace is tolerated because the data is trimmed before the check.
    return data.trimmed().startsWith("{\\rtf");
}

} // namespace KVRtfFormat
