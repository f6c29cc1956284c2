#pragma once
// The lists and statistics the print chooser offers by name. Each area adds
// its printouts at start; the chooser shows an entry without one disabled.

#include <QString>

#include <functional>

// previewWanted: show the printout's preview first (the chooser's double
// click) instead of printing straight away; printouts with a preview window
// of their own may ignore it.
using TKVPrintout = std::function<void(bool previewWanted)>;

void RegisterPrintout(const QString &name, TKVPrintout printout);
bool HasPrintout(const QString &name);
// False when no printout of that name is registered.
bool RunPrintout(const QString &name, bool previewWanted);
