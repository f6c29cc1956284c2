#include "model/KVOthersChangesRefresh.h"

#include "core/db/KVDbError.h"
#include "core/db/KVTable.h"

TKVOthersChangesRefresh::TKVOthersChangesRefresh(TKVTable &table)
    : QObject(&table)
    , m_table(table)
{
    connect(&table, &TKVTable::changedByAnotherUser, this, [this] {
        m_pending = true;
        refreshWhenBrowsing();
    });
    connect(&table, &TKVTable::stateChanged, this, &TKVOthersChangesRefresh::refreshWhenBrowsing);
}

void TKVOthersChangesRefresh::refreshWhenBrowsing()
{
    if (!m_pending || m_table.State() != TKVTableState::Browse)
        return;
    try {
        m_table.Refresh();
        m_pending = false;
    } catch (const TKVDbError &) {
        // Nobody asked for it; the user meets the failure at the next step of their own.
    }
}
