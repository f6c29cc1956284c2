#include "lists/fListPrintouts.h"

#include "core/KVPrompt.h"
#include "core/KVWaitCursor.h"
#include "core/db/KVDbError.h"
#include "forms/KVPrintouts.h"
#include "forms/fSTextReportPrint.h"
#include "lists/KVListContext.h"
#include "lists/KVPageCanvas.h"
#include "lists/TKVGmPrint.h"
#include "lists/fKVGmPreview.h"
#include "lists/widgets/KVTransitionChart.h"
#include "model/Data.h"
#include "model/KVAktuell.h"
#include "model/kvSchule.h"

#include <QApplication>
#include <QPrinter>

namespace {

void printAtOnce(const TKVPageCanvas &canvas, const QString &jobTitle, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobTitle);
    printer.setFullPage(true);
    if (!ChoosePrinter(printer, parent))
        return;
    const TKVWaitCursor wait;
    const int copies = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
    if (!TKVGmPrint::PaintPages(canvas, printer, 1, canvas.PageCount(), copies))
        KVPrompt().message(QStringLiteral("Die Liste konnte nicht gedruckt werden."), QString(), TKVPromptIcon::Error);
}

} // namespace

void PrintList(const QString &name, QWidget *parent, bool previewWanted)
{
    const TKVListDefinition *list = TKVGmPrint::Find(name);
    const TKVListContext context{dmData().Database(), KVAktuell().Schuljahr, KVSchule(), &dmData().tbDaten()};
    const bool banded = list && list->hasRecords;
    TKVPageCanvas canvas;
    try {
        if (banded && !list->hasRecords(context))
            KVPrompt().message(QStringLiteral("Keine Datensätze für Schuljahr ") + context.schoolYear
                               + QStringLiteral(" vorhanden"));
        const TKVWaitCursor wait;
        TKVGmPrint::Build(name, canvas, context);
    } catch (const TKVDbError &error) {
        KVPrompt().message(error.Message(), QString(), TKVPromptIcon::Error);
        return;
    }
    const QString jobTitle = list ? list->jobTitle : name;
    if (banded && !previewWanted) {
        printAtOnce(canvas, jobTitle, parent);
        return;
    }
    QApplication::processEvents();
    TfrmKVGmPreview preview(canvas, jobTitle,
                            banded ? QStringLiteral(" Druckvorschau") : QStringLiteral("Druckvorschau"), parent);
    preview.SetKeepsChosenPrinter(banded);
    preview.exec();
}

void RegisterListPrintouts()
{
    SetChartPainter(PaintTransitionChart);
    for (const TKVListDefinition &list : TKVGmPrint::Lists()) {
        const QString name = list.name;
        RegisterPrintout(name, [name](bool previewWanted) {
            PrintList(name, QApplication::activeWindow(), previewWanted);
        });
    }
}
