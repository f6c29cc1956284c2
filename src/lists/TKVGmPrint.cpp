#include "lists/TKVGmPrint.h"

#include "core/db/KVDbError.h"
#include "document/KVPdfExport.h"
#include "lists/KVBandedLists.h"
#include "lists/KVClassGradeLists.h"
#include "lists/KVPageCanvas.h"
#include "lists/KVPupilSheets.h"
#include "lists/KVRecommendationLists.h"
#include "lists/KVStatisticsPrintouts.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {

constexpr double kTwipsPerCm = 1440 / 2.54;

QPageLayout layoutOf(const TKVCanvasPage &page)
{
    const bool landscape = page.paper.width() > page.paper.height();
    const QSizeF portrait = landscape ? page.paper.transposed() : page.paper;
    return QPageLayout(QPageSize(portrait * 10, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

bool addPdfPage(KVPdfExport &pdf, const TKVCanvasPage &page)
{
    return pdf.addPage(page.paper * kTwipsPerCm,
                       [&page](QPainter &painter) { PaintCanvasPage(painter, page, kTwipsPerCm); });
}

} // namespace

const std::vector<TKVListDefinition> &TKVGmPrint::Lists()
{
    // In the order of the print chooser's groups "Listen", "Statistik" and "Zusatz".
    static const std::vector<TKVListDefinition> lists{
        {QStringLiteral("Terminliste Elterngespräche"), QStringLiteral("Terminliste Elterngespräche"),
         BuildAppointmentList, HasAppointments},
        {QStringLiteral("Laufbahnempfehlungen nach Klassen"), QStringLiteral("Laufbahnempfehlungen nach Klassen"),
         BuildRecommendationsByClass},
        {QStringLiteral("Laufbahnempfehlungen nach Schulformen"),
         QStringLiteral("Laufbahnempfehlungen nach Schulformen"), BuildRecommendationsBySchoolForm},
        {QStringLiteral("Schüler ohne Schulanmeldung"), QStringLiteral("Schüler ohne Schulanmeldung"),
         BuildUnregisteredList, HasUnregistered},
        {QStringLiteral("Erhebungsbogen nach Anlage 5"), QStringLiteral("Erhebungsbogen nach Anlage 5"),
         BuildTransitionSurvey},
        {QStringLiteral("Schülerzahlen nach Schulformen"), QStringLiteral("Schülerzahlen nach Schulformen"),
         BuildPupilNumbers},
        {QStringLiteral("Übergangsdiagramme"), QStringLiteral("Übergangsdiagramme"), BuildTransitionCharts},
        {QStringLiteral("Schülerbogen für Konferenz"), QStringLiteral("Schülerbogen für Konferenz"),
         BuildConferenceSheets},
        {QStringLiteral("Zensurenliste GS (Leerformular)"), QStringLiteral("Zensurenliste GS"), BuildGradeList},
        {QStringLiteral("Schülerbeobachtungsbogen"), QStringLiteral("Schülerbeobachtungsbogen"),
         BuildObservationSheets},
        {QStringLiteral("allgemeine Organisationsliste"), QStringLiteral("allgemeine Organisationsliste"),
         BuildOrganisationList},
    };
    return lists;
}

QStringList TKVGmPrint::ListNames()
{
    QStringList names;
    for (const TKVListDefinition &list : Lists())
        names << list.name;
    return names;
}

const TKVListDefinition *TKVGmPrint::Find(const QString &name)
{
    for (const TKVListDefinition &list : Lists())
        if (list.name == name)
            return &list;
    return nullptr;
}

void TKVGmPrint::Build(const QString &name, TKVPageCanvas &canvas, const TKVListContext &context)
{
    canvas.SetPaper(TKVPageCanvas::A4);
    if (const TKVListDefinition *list = Find(name))
        list->build(canvas, context);
    if (canvas.PageCount() == 0)
        canvas.NewPage();
}

bool TKVGmPrint::WritePdf(const QString &name, const TKVListContext &context, const QString &fileName,
                          const QString &producer, QString &error, int *pages)
{
    KVPdfExport pdf(fileName, producer);
    TKVPageCanvas canvas;
    canvas.SetPageSink([&pdf](const TKVCanvasPage &page) { return addPdfPage(pdf, page); });
    try {
        Build(name, canvas, context);
    } catch (const TKVDbError &dbError) {
        error = dbError.Message();
        return false;
    }
    if (!canvas.Finish() || !pdf.finish()) {
        error = pdf.errorString();
        return false;
    }
    if (pages)
        *pages = pdf.pageCount();
    return true;
}

bool TKVGmPrint::WriteCanvasPdf(const TKVPageCanvas &canvas, const QString &fileName, const QString &producer,
                                QString &error)
{
    KVPdfExport pdf(fileName, producer);
    for (const TKVCanvasPage &page : canvas.Pages())
        if (!addPdfPage(pdf, page))
            break;
    if (!pdf.finish()) {
        error = pdf.errorString();
        return false;
    }
    return true;
}

bool TKVGmPrint::PaintPages(const TKVPageCanvas &canvas, QPagedPaintDevice &device, int from, int to, int copies)
{
    const auto &pages = canvas.Pages();
    from = std::max(from, 1);
    to = std::min(to, int(pages.size()));
    if (from > to)
        return false;
    device.setPageLayout(layoutOf(pages[size_t(from - 1)]));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int page = from; page <= to; ++page) {
            const TKVCanvasPage &current = pages[size_t(page - 1)];
            if (!first) {
                device.setPageLayout(layoutOf(current));
                if (!device.newPage())
                    return false;
            }
            first = false;
            PaintCanvasPage(painter, current, device.logicalDpiX() / 2.54);
        }
    }
    return painter.end();
}
