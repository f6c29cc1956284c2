#include "lists/fKVGmPreview.h"

#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/KVWaitCursor.h"
#include "core/widgets/KVProgramIcon.h"
#include "forms/fSTextReportPrint.h"
#include "lists/KVDefaultPrinter.h"
#include "lists/KVPageCanvas.h"
#include "lists/TKVGmPrint.h"
#include "lists/widgets/KVPageView.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

constexpr int kThumbnailWidth = 96;

QImage pageImage(const TKVCanvasPage &page, double pixelsPerCm)
{
    QImage image((page.paper * pixelsPerCm).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintCanvasPage(painter, page, pixelsPerCm);
    return image;
}

} // namespace

const QList<int> TfrmKVGmPreview::ZoomSteps{7, 10, 14, 20, 30, 45, 60, 80, 120, 170, 250, 350, 500, 650, 800};

TfrmKVGmPreview::TfrmKVGmPreview(const TKVPageCanvas &canvas, const QString &jobTitle, const QString &caption,
                                 QWidget *parent)
    : QDialog(parent)
    , m_canvas(canvas)
    , m_jobTitle(jobTitle)
{
    setObjectName(QStringLiteral("frmKVGmPreview"));
    setWindowTitle(caption);
    setWindowIcon(ProgramIcon());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setMinimumSize(350, 150);

    lwThumbnails = new QListWidget(this);
    lwThumbnails->setObjectName(QStringLiteral("lwThumbnails"));
    lwThumbnails->setViewMode(QListView::IconMode);
    lwThumbnails->setFlow(QListView::TopToBottom);
    lwThumbnails->setWrapping(false);
    lwThumbnails->setMovement(QListView::Static);
    lwThumbnails->setIconSize(QSize(kThumbnailWidth, kThumbnailWidth * 3 / 2));
    lwThumbnails->setFixedWidth(kThumbnailWidth + 40);
    pvSeite = new TKVPageView;
    saSeite = new QScrollArea(this);
    saSeite->setObjectName(QStringLiteral("saSeite"));
    saSeite->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    saSeite->setBackgroundRole(QPalette::Dark);
    saSeite->setWidget(pvSeite);
    auto *status = new QStatusBar(this);
    lbPanel1 = new QLabel(status);
    lbPanel1->setObjectName(QStringLiteral("lbPanel1"));
    lbPanel2 = new QLabel(QStringLiteral(" ") + jobTitle, status);
    lbPanel2->setObjectName(QStringLiteral("lbPanel2"));
    status->addWidget(lbPanel1);
    status->addWidget(lbPanel2, 1);

    auto *pages = new QHBoxLayout;
    pages->addWidget(lwThumbnails);
    pages->addWidget(saSeite, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeTopPanel());
    layout->addLayout(pages, 1);
    layout->addWidget(status);

    fillThumbnails();
    const bool several = m_canvas.PageCount() > 1;
    lwThumbnails->setVisible(several);
    btVorherige->setEnabled(several);
    btNaechste->setEnabled(several);
    connect(lwThumbnails, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            ShowPage(row + 1);
    });
    connect(pvSeite, &TKVPageView::zoomInClicked, this, [this] { stepZoom(+1); });
    connect(pvSeite, &TKVPageView::zoomOutClicked, this, [this] { stepZoom(-1); });
    ShowPage(1);
    resize(1000, 760);
    setWindowState(Qt::WindowMaximized);
}

QWidget *TfrmKVGmPreview::makeTopPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnTop"));
    panel->setContextMenuPolicy(Qt::CustomContextMenu);
    const auto button = [panel](const char *name, const QString &caption, auto slot) {
        auto *result = new QPushButton(caption, panel);
        result->setObjectName(QLatin1String(name));
        result->setAutoDefault(false);
        QObject::connect(result, &QPushButton::clicked, panel, slot);
        return result;
    };
    btVorherige = button("btVorherige", QStringLiteral("vorherige Seite"), [this] { ShowPage(m_page - 1); });
    btNaechste = button("btNaechste", QStringLiteral("nächste Seite"), [this] { ShowPage(m_page + 1); });
    auto *btDrucken = button("btDrucken", QStringLiteral("Drucken"), [this] { Print(); });
    auto *btPdf = button("btPdf", QStringLiteral("PDF"), [this] { SavePdf(); });
    auto *btSchliessen = button("btSchliessen", QStringLiteral("Schließen"), [this] { reject(); });
    btSchliessen->setToolTip(QStringLiteral("Druckvorschau schließen (ESC)"));
    auto *btZoom100 = button("btZoom100", QStringLiteral("Zoom 100%"), [this] { SetZoom(100); });
    auto *btZoomBreite = button("btZoomBreite", QStringLiteral("Zoom Seitenbreite"), [this] { ZoomToPageWidth(); });
    auto *btZoomSeite = button("btZoomSeite", QStringLiteral("Zoom ganze Seite"), [this] { ZoomWholePage(); });

    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(5, 4, 5, 4);
    for (QPushButton *left : {btVorherige, btNaechste, btDrucken, btPdf, btSchliessen})
        layout->addWidget(left);
    layout->addStretch();
    // The zoom buttons stand right, 2 pixels apart.
    auto *zoom = new QHBoxLayout;
    zoom->setSpacing(2);
    for (QPushButton *right : {btZoom100, btZoomBreite, btZoomSeite})
        zoom->addWidget(right);
    layout->addLayout(zoom);

    auto *menu = new QMenu(panel);
    menu->addAction(QStringLiteral("Kalenderblatt in Zwischenablage kopieren"), this,
                    &TfrmKVGmPreview::CopyPageToClipboard);
    connect(panel, &QWidget::customContextMenuRequested, menu,
            [panel, menu](const QPoint &at) { menu->popup(panel->mapToGlobal(at)); });
    return panel;
}

void TfrmKVGmPreview::fillThumbnails()
{
    const auto &pages = m_canvas.Pages();
    if (pages.size() < 2)
        return;
    for (size_t i = 0; i < pages.size(); ++i) {
        const double scale = kThumbnailWidth / std::max(pages[i].paper.width(), pages[i].paper.height() / 1.5);
        auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(pageImage(pages[i], scale))),
                                         QStringLiteral("Seite %1").arg(i + 1), lwThumbnails);
        item->setTextAlignment(Qt::AlignHCenter);
    }
}

void TfrmKVGmPreview::ShowPage(int page)
{
    const int count = int(m_canvas.Pages().size());
    if (count == 0 || page < 1 || page > count)
        return;
    m_page = page;
    pvSeite->setPage(&m_canvas.Pages()[size_t(page - 1)]);
    if (lwThumbnails->currentRow() != page - 1) {
        const QSignalBlocker blocker(lwThumbnails);
        lwThumbnails->setCurrentRow(page - 1);
    }
    lbPanel1->setText(QStringLiteral("Seite %1 von %2").arg(page).arg(count));
}

double TfrmKVGmPreview::Zoom() const
{
    return pvSeite->zoom();
}

void TfrmKVGmPreview::SetZoom(double percent)
{
    pvSeite->setZoom(percent);
}

void TfrmKVGmPreview::ZoomToPageWidth()
{
    if (m_canvas.Pages().empty())
        return;
    const double width = saSeite->viewport()->width() - saSeite->verticalScrollBar()->sizeHint().width() - 8;
    const double pageWidth = m_canvas.Pages()[size_t(m_page - 1)].paper.width() * pvSeite->pixelsPerCm(100);
    SetZoom(std::max(1.0, 100 * width / pageWidth));
}

void TfrmKVGmPreview::ZoomWholePage()
{
    if (m_canvas.Pages().empty())
        return;
    const QSizeF paper = m_canvas.Pages()[size_t(m_page - 1)].paper * pvSeite->pixelsPerCm(100);
    const QSize room = saSeite->viewport()->size() - QSize(8, 8);
    SetZoom(std::max(1.0, 100 * std::min(room.width() / paper.width(), room.height() / paper.height())));
}

void TfrmKVGmPreview::stepZoom(int direction)
{
    const double zoom = Zoom();
    if (direction > 0) {
        for (const int step : ZoomSteps)
            if (step > zoom + 0.5)
                return SetZoom(step);
    } else {
        for (auto step = ZoomSteps.crbegin(); step != ZoomSteps.crend(); ++step)
            if (*step < zoom - 0.5)
                return SetZoom(*step);
    }
}

void TfrmKVGmPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // At the first showing the scroll area learns its new size only after
    // this event: measured now, the page would come out as a thumbnail.
    QMetaObject::invokeMethod(this, &TfrmKVGmPreview::ZoomToPageWidth, Qt::QueuedConnection);
}

void TfrmKVGmPreview::CopyPageToClipboard()
{
    if (m_canvas.Pages().empty())
        return;
    QApplication::clipboard()->setImage(
        pageImage(m_canvas.Pages()[size_t(m_page - 1)], logicalDpiX() / 2.54));
}

void TfrmKVGmPreview::Print()
{
    const int count = int(m_canvas.Pages().size());
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_jobTitle);
    printer.setFullPage(true);
    printer.setFromTo(1, count);
    const QString defaultPrinter = QPrinterInfo::defaultPrinterName();
    if (!ChoosePrinter(printer, this, true))
        return;
    const TKVWaitCursor wait;
    if (m_keepsChosenPrinter && printer.printerName() != defaultPrinter)
        MakeDefaultPrinter(printer.printerName());
    const bool range = printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0;
    // A printer that makes the copies itself gets the pages once.
    const int copies = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
    if (!TKVGmPrint::PaintPages(m_canvas, printer, range ? printer.fromPage() : 1, range ? printer.toPage() : count,
                                copies))
        KVPrompt().message(QStringLiteral("Die Liste konnte nicht gedruckt werden."), QString(), TKVPromptIcon::Error);
}

void TfrmKVGmPreview::SavePdf()
{
    QString fileName = KVPrompt().saveOutputFileName(QStringLiteral("Dokument speichern unter..."),
                                                     m_jobTitle + QStringLiteral(".pdf"), QStringLiteral("PDF-Datei (*.pdf)"));
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".pdf");
    QString error;
    if (!TKVGmPrint::WriteCanvasPdf(m_canvas, fileName, KVProg().ProductName, error))
        KVPrompt().message(error, QString(), TKVPromptIcon::Error);
}
