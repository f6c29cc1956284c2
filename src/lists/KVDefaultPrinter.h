#pragma once
// The banded lists make the printer chosen in their print dialog the
// system's default printer, so that the next list goes there too. Only
// Windows has a default printer that programs set; elsewhere the dialog's
// choice holds for the one job and nothing changes.

#include <QString>

// False when nothing changed: another system, or no printer of that name.
bool MakeDefaultPrinter(const QString &printerName);
