#pragma once
// The list printer: the page-drawn lists of the print chooser by name, built
// onto a page canvas, written into a PDF file page by page as they are made,
// or painted onto a printer.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPagedPaintDevice;
class TKVPageCanvas;
struct TKVListContext;

using TKVListBuilder = std::function<void(TKVPageCanvas &, const TKVListContext &)>;

struct TKVListDefinition
{
    QString name;     // as the print chooser shows it
    QString jobTitle; // of the print job and the preview
    TKVListBuilder build;
    // Banded lists only: whether the list has records (an empty one is
    // announced, then printed with its title); they print at once unless a
    // preview is wanted.
    std::function<bool(const TKVListContext &)> hasRecords = {};
};

class TKVGmPrint
{
public:
    static const std::vector<TKVListDefinition> &Lists();
    static QStringList ListNames();
    // Null for a name that is no list.
    static const TKVListDefinition *Find(const QString &name);

    // Builds the list onto the canvas; a name that is no list gives one empty
    // page. Throws TKVDbError when the pupils cannot be read.
    static void Build(const QString &name, TKVPageCanvas &canvas, const TKVListContext &context);

    // Builds the list straight into a PDF file; false with the German
    // message in `error` when the file cannot be written or the data read.
    static bool WritePdf(const QString &name, const TKVListContext &context, const QString &fileName,
                         const QString &producer, QString &error, int *pages = nullptr);

    // Writes the pages a canvas holds into a PDF file.
    static bool WriteCanvasPdf(const TKVPageCanvas &canvas, const QString &fileName, const QString &producer,
                               QString &error);

    // Paints the pages from … to (counted from 1) of a canvas that holds all
    // of its pages onto a printer (or another paged device), `copies` times;
    // the device prints from the paper's corner (full page).
    static bool PaintPages(const TKVPageCanvas &canvas, QPagedPaintDevice &device, int from, int to, int copies = 1);
};
