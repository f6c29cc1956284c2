#include "lists/KVGroupLoop.h"

#include "core/db/KVStatement.h"
#include "lists/KVListQuery.h"
#include "lists/KVPageCanvas.h"

void TKVGroupLoop::Run(TKVPageCanvas &canvas, TKVStatement &query) const
{
    bool started = false;
    QString group;
    int slot = 0;
    int number = 0;
    while (query.Step()) {
        const QString key = ColumnText(query, groupColumn);
        const bool newGroup = !started || key != group;
        if (newGroup || slot == rowsPerPage) {
            if (started)
                canvas.NewPage();
            if (newGroup)
                number = 0;
            group = key;
            frame(group);
            slot = 0;
            started = true;
        }
        row(++slot, ++number, query);
    }
    if (!started)
        frame(QString());
}
