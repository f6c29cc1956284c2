#pragma once
// Every write runs inside one of these: the changes count only after Commit,
// and leaving the scope without it (an exception) takes them back. Inside an
// outer transaction it becomes a savepoint, so a bulk change can wrap many
// single writes and still be undone as a whole.
//
// The outer transaction takes the write lock at its start, so that what it
// reads stays valid until it commits.

class TKVDatabase;

class TKVTransaction
{
public:
    explicit TKVTransaction(const TKVDatabase &db);
    ~TKVTransaction();
    TKVTransaction(const TKVTransaction &) = delete;
    TKVTransaction &operator=(const TKVTransaction &) = delete;

    void Commit();

private:
    const TKVDatabase &m_db;
    bool m_nested = false;
    bool m_done = false;
};
