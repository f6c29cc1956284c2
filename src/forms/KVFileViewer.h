#pragma once
// Opens a file the program has just written (a PDF) in the system's viewer.
// Tests install an opener of their own, so that no viewer starts.

#include <QString>

#include <functional>

using TKVFileOpener = std::function<void(const QString &fileName)>;

void OpenInViewer(const QString &fileName);
// Installs an opener and returns the previous one; an empty one restores the system's viewer.
TKVFileOpener InstallFileOpener(TKVFileOpener opener);
