#include "textmodules/KVTBListReport.h"

#include "core/KVOutputGuard.h"
#include "textmodules/KVTBListModel.h"
#include "textmodules/KVTextbau.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

namespace {

// Hundredths of a millimetre on an A4 sheet.
constexpr double kUnitsPerInch = 2540.0;
constexpr double kPageWidth = 21000;
constexpr double kPageHeight = 29700;
constexpr double kLeft = 1500;
constexpr double kRight = kPageWidth - 1000;
constexpr double kTop = 1000;
constexpr double kBottom = kPageHeight - 1000;
constexpr double kHeaderHeight = 1000;
constexpr double kCaptionHeight = 700;
constexpr double kFooterHeight = 700;
constexpr double kBodyTop = kTop + kHeaderHeight + kCaptionHeight + 100;
constexpr double kBodyBottom = kBottom - kFooterHeight;
constexpr double kPadding = 100;

// The columns: code (centred), text (growing with its height), area, level.
constexpr double kCodeX = kLeft;
constexpr double kCodeWidth = 2500;
constexpr double kTextX = kCodeX + kCodeWidth;
constexpr double kTextWidth = 13500;
constexpr double kAreaX = kTextX + kTextWidth;
constexpr double kAreaWidth = 2000;
constexpr double kLevelX = kAreaX + kAreaWidth;
constexpr double kLevelWidth = 500;

QFont reportFont(double points, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(qRound(points * kUnitsPerInch / 72.0));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

const QFont &bodyFont()
{
    static const QFont font = reportFont(10);
    return font;
}

QString pdfMetadata()
{
    // Qt before 6.9 has no author in the document information; the XMP
    // metadata carry it (dc:creator) together with the creating program.
    return QStringLiteral(
        "<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
        "    xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
        "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Textbausteine</rdf:li></rdf:Alt></dc:title>\n"
        "   <dc:creator><rdf:Seq><rdf:li>KVS</rdf:li></rdf:Seq></dc:creator>\n"
        "   <xmp:CreatorTool>KVS Textbausteine</xmp:CreatorTool>\n"
        "  </rdf:Description>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end=\"w\"?>");
}

} // namespace

struct TKVTBListReport::Row
{
    QTextLayout text;
    std::vector<double> lineTops;
    std::vector<double> lineHeights;
};

std::vector<TKVTextbaustein> ModulesForList(const TKVTextbausteine &collection, const QString &area, int level)
{
    std::vector<TKVTextbaustein> modules;
    for (int i = 0; i < collection.Count(); ++i)
        if (PassesFilter(collection.Module(i), area, level))
            modules.push_back(collection.Module(i));
    return modules;
}

TKVTBListReport::TKVTBListReport(std::vector<TKVTextbaustein> modules, const QString &area,
                                 const QString &productName)
    : m_modules(std::move(modules))
    , m_area(area)
    , m_productName(productName)
{
    layOut();
}

TKVTBListReport::~TKVTBListReport() = default;

void TKVTBListReport::layOut()
{
    const double lineHeight = QFontMetricsF(bodyFont()).height();
    Page page{1, {}};
    double y = kBodyTop;
    const auto startPage = [&] {
        const int number = page.number + 1;
        m_pages.push_back(std::move(page));
        page = Page{number, {}};
        y = kBodyTop;
    };

    for (const TKVTextbaustein &module : m_modules) {
        auto row = std::make_unique<Row>();
        QString text = module.Text;
        text.replace(QStringLiteral("\r\n"), QChar(QChar::LineSeparator)).replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
        row->text.setText(text);
        row->text.setFont(bodyFont());
        row->text.beginLayout();
        double top = 0;
        for (QTextLine line = row->text.createLine(); line.isValid(); line = row->text.createLine()) {
            line.setLineWidth(kTextWidth - 2 * kPadding);
            line.setPosition(QPointF(0, top));
            row->lineTops.push_back(top);
            row->lineHeights.push_back(line.height());
            top += line.height();
        }
        row->text.endLayout();

        const int rowIndex = int(m_rows.size());
        const int lineCount = int(row->lineTops.size());
        const double rowHeight = std::max(top, lineHeight) + 2 * kPadding;
        m_rows.push_back(std::move(row));
        // A row that fits on a page is kept together; a longer one goes on over the next pages.
        if (y + rowHeight > kBodyBottom && !page.fragments.empty())
            startPage();
        if (y + rowHeight <= kBodyBottom) {
            page.fragments.push_back({rowIndex, 0, lineCount, y, rowHeight});
            y += rowHeight;
            continue;
        }
        // Taller than a page: as many lines on each page as there is room for.
        const std::vector<double> &heights = m_rows.back()->lineHeights;
        int first = 0;
        while (first < lineCount) {
            double height = 2 * kPadding;
            int count = 0;
            while (first + count < lineCount && y + height + heights[first + count] <= kBodyBottom)
                height += heights[first + count++];
            if (count == 0 && !page.fragments.empty()) {
                startPage();
                continue;
            }
            if (count == 0) // a single line higher than the page is cut at its foot
                height += heights[first + count++];
            page.fragments.push_back({rowIndex, first, count, y, height});
            y += height;
            first += count;
            if (first < lineCount)
                startPage();
        }
    }
    m_pages.push_back(std::move(page));
}

void TKVTBListReport::DeletePage(int index)
{
    if (index >= 0 && index < PageCount())
        m_pages.erase(m_pages.begin() + index);
}

void TKVTBListReport::paintPage(QPainter &painter, const Page &page) const
{
    const QPen rule(Qt::black, 15);
    const QPen thinRule(QColor(0xA0, 0xA0, 0xA0), 8);

    painter.setFont(reportFont(14, true));
    const QRectF header(kLeft, kTop, kRight - kLeft, kHeaderHeight - 100);
    painter.drawText(header, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Textbausteine  ") + m_area);
    painter.setFont(reportFont(10));
    painter.drawText(header, Qt::AlignRight | Qt::AlignBottom, m_productName);

    painter.setFont(reportFont(10, true));
    const double captionTop = kTop + kHeaderHeight;
    const auto caption = [&](double x, double width, Qt::Alignment alignment, const QString &text) {
        painter.drawText(QRectF(x + kPadding, captionTop, width - 2 * kPadding, kCaptionHeight), alignment | Qt::AlignVCenter, text);
    };
    caption(kCodeX, kCodeWidth, Qt::AlignHCenter, QStringLiteral("Kürzel"));
    caption(kTextX, kTextWidth, Qt::AlignLeft, QStringLiteral("Text"));
    caption(kAreaX, kAreaWidth + kLevelWidth, Qt::AlignLeft, QStringLiteral("Fachbereich"));
    painter.setPen(rule);
    painter.drawLine(QPointF(kLeft, captionTop + kCaptionHeight), QPointF(kRight, captionTop + kCaptionHeight));

    painter.setFont(bodyFont());
    for (const Fragment &fragment : page.fragments) {
        const Row &row = *m_rows[fragment.row];
        const TKVTextbaustein &module = m_modules[fragment.row];
        painter.setPen(Qt::black);
        if (fragment.firstLine == 0) {
            const double firstLineHeight = row.lineHeights.empty() ? QFontMetricsF(bodyFont()).height() : row.lineHeights[0];
            const auto cell = [&](double x, double width, Qt::Alignment alignment, const QString &text) {
                painter.drawText(QRectF(x, fragment.top + kPadding, width, firstLineHeight), alignment | Qt::AlignVCenter, text);
            };
            cell(kCodeX, kCodeWidth, Qt::AlignHCenter, module.Code);
            cell(kAreaX + kPadding, kAreaWidth - kPadding, Qt::AlignLeft, module.Area);
            cell(kLevelX, kLevelWidth, Qt::AlignLeft, module.Level == 0 ? QString() : QString::number(module.Level));
        }
        const double firstTop = fragment.lineCount > 0 ? row.lineTops[fragment.firstLine] : 0;
        for (int line = fragment.firstLine; line < fragment.firstLine + fragment.lineCount; ++line)
            row.text.lineAt(line).draw(&painter, QPointF(kTextX + kPadding, fragment.top + kPadding - firstTop));
        painter.setPen(thinRule);
        const double bottom = fragment.top + fragment.height;
        painter.drawLine(QPointF(kLeft, bottom), QPointF(kRight, bottom));
    }

    painter.setPen(Qt::black);
    painter.setFont(reportFont(9));
    painter.drawText(QRectF(kLeft, kBottom - kFooterHeight, kRight - kLeft, kFooterHeight), Qt::AlignHCenter | Qt::AlignBottom,
                     QStringLiteral("Seite ") + QString::number(page.number));
}

void TKVTBListReport::Print(QPagedPaintDevice &device) const
{
    QPainter painter(&device);
    painter.scale(device.logicalDpiX() / kUnitsPerInch, device.logicalDpiY() / kUnitsPerInch);
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        if (i > 0)
            device.newPage();
        paintPage(painter, m_pages[i]);
    }
}

bool TKVTBListReport::WritePdf(const QString &fileName) const
{
    TKVOutputFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        writer.setTitle(QStringLiteral("Textbausteine"));
        writer.setCreator(QStringLiteral("KVS Textbausteine"));
#if QT_VERSION >= QT_VERSION_CHECK(6, 9, 0)
        writer.setAuthor(QStringLiteral("KVS"));
#endif
        writer.setDocumentXmpMetadata(pdfMetadata().toUtf8());
        Print(writer);
    }
    return file.commit();
}
