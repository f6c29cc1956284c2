#pragma once
// Shows another user's change of the open table at once (server schools
// announce them): the table is read again and the current record stays
// current, so the lists and windows over it follow. An edit in progress is
// not refreshed under the user: the table is read again after its post or
// cancel, and the post meets the row version as always.

#include <QObject>

class TKVTable;

class TKVOthersChangesRefresh : public QObject
{
    Q_OBJECT
public:
    // Lives as long as the table (its parent).
    explicit TKVOthersChangesRefresh(TKVTable &table);

private:
    void refreshWhenBrowsing();

    TKVTable &m_table;
    bool m_pending = false;
};
