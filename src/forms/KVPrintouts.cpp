/*
 * Keeps a table from names to callbacks in a function-local static, created on first use so that
 * registering works whenever start-up code runs. Registering a name again replaces the earlier
 * callback.
 */
#include "forms/KVPrintouts.h"

#include <QHash>

namespace {

QHash<QString, TKVPrintout> &printouts()
{
    static QHash<QString, TKVPrintout> registered;
    return registered;
}

} // namespace

void RegisterPrintout(const QString &name, TKVPrintout printout)
{
    printouts().insert(name, std::move(printout));
}

bool HasPrintout(const QString &name)
{
    return printouts().contains(name);
}

bool RunPrintout(const QString &name, bool previewWanted)
{
    // value() gives an empty std::function for an unknown name, and the check turns that into
    // false.
    const TKVPrintout printout = printouts().value(name);
    if (!printout)
        return false;
    printout(previewWanted);
    return true;
}
