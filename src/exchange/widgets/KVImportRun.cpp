/*
 * Runs an import for a dialog. The dialog's buttons are disabled, the import runs under a wait
 * cursor, and then either a beep and the counts text are shown, or the mapped error message when a
 * TKVExchangeError is thrown. The buttons are enabled again afterwards.
 */
#include "exchange/widgets/KVImportRun.h"

#include "core/KVPrompt.h"
#include "core/KVWaitCursor.h"
#include "exchange/KVExchangeError.h"

#include <QWidget>

void RunImport(std::initializer_list<QWidget *> buttons, const TKVImportRun &run)
{
    for (QWidget *button : buttons)
        button->setEnabled(false);
    try {
        TKVImportCounts counts;
        {
            const TKVWaitCursor cursor;
            counts = run.import();
        }
        KVPrompt().beep();
        KVPrompt().message(run.countsText(counts));
    } catch (const TKVExchangeError &error) {
        // errorText maps the error's message; by default it returns the message unchanged.
        KVPrompt().message(run.errorText(error.Message()), QString(), TKVPromptIcon::Error);
    }
    for (QWidget *button : buttons)
        button->setEnabled(true);
}
