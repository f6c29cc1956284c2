#pragma once
// The printer the system prints to unless told otherwise, as the editor's
// print-area frame needs it. Both answers are empty (zeros, no name) where
// no printer is installed.

#include "document/KVPrintArea.h"

#include <QString>

// The unprintable strips of the default printer, in cm.
KVPrinterMargins PrinterMargins();
QString PrinterName();
