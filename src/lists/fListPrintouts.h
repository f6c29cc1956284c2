#pragma once
// The lists of the print chooser: each is built with the hourglass and shown
// in the list preview, from which the user prints. The banded lists print at
// once through the print dialog unless the chooser asked for a preview.

#include <QString>

class QWidget;

// Builds the list `name` for the school year of the main window and shows it;
// a list that cannot be read is reported.
void PrintList(const QString &name, QWidget *parent = nullptr, bool previewWanted = true);

// Offers every list to the print chooser and installs the painter of the
// charts; called once at start.
void RegisterListPrintouts();
