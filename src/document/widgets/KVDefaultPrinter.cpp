#include "document/widgets/KVDefaultPrinter.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

KVPrinterMargins PrinterMargins()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return {};
    const QPrinter printer(info, QPrinter::HighResolution);
    if (!printer.isValid())
        return {};
    // The printer's minimum margins are the strips it cannot print on.
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    const QMarginsF strips = layout.minimumMargins();
    return {strips.left() / 10, strips.right() / 10, strips.top() / 10, strips.bottom() / 10};
}

QString PrinterName()
{
    return QPrinterInfo::defaultPrinter().printerName();
}
