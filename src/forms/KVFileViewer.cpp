/*
 * Opens a file either with an opener installed through InstallFileOpener or, when none is
 * installed, with the desktop's default application for a local file URL.
 */
#include "forms/KVFileViewer.h"

#include <QDesktopServices>
#include <QUrl>

#include <utility>

namespace {

TKVFileOpener &installed()
{
    // Starts empty, so OpenInViewer falls back to QDesktopServices until an opener is installed.
    static TKVFileOpener opener;
    return opener;
}

} // namespace

void OpenInViewer(const QString &fileName)
{
    if (installed())
        installed()(fileName);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

TKVFileOpener InstallFileOpener(TKVFileOpener opener)
{
    // Returns the previous opener so that a caller can put it back afterwards.
    return std::exchange(installed(), std::move(opener));
}
