#pragma once
// How an import dialog runs its import: the dialog's buttons disabled and the
// hourglass shown while it runs, then a beep and the counts message, or the
// German error; the buttons come back in either case.

#include "exchange/KVImportCounts.h"

#include <QString>

#include <functional>
#include <initializer_list>

class QWidget;

struct TKVImportRun
{
    std::function<TKVImportCounts()> import;
    std::function<QString(const TKVImportCounts &)> countsText;
    // The error as the user reads it; by default the error's own message.
    std::function<QString(const QString &)> errorText = [](const QString &message) { return message; };
};

void RunImport(std::initializer_list<QWidget *> buttons, const TKVImportRun &run);
